# Checks that the game reads no clock of the system: `cmake -DSOURCE_DIR=<repo> -P cmake/check_game_clock.cmake`.
# Every timer of src/game reads the game's own clock through its context (a fixed-step run counts its steps
# there); the platform's clocks are the engine's to read.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The system's clocks as C++, C, POSIX and SDL offer them.
set(CLOCK_READS
  "system_clock" "steady_clock" "high_resolution_clock" "SDL_GetTicks" "SDL_GetPerformanceCounter"
  "gettimeofday" "clock_gettime" "timespec_get")

set(problems "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/game/*.cpp" "${SOURCE_DIR}/src/game/*.hpp")
list(SORT sources)
foreach(rel IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${rel}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    set(found "")
    foreach(name IN LISTS CLOCK_READS)
      if(code MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
        set(found "${name}")
      endif()
    endforeach()
    # time() and clock() of the C library, called plainly or through std:: (a member or a name of the
    # game's own, such as ctx.clock(), is not one).
    if(NOT found AND code MATCHES "(^|[^A-Za-z0-9_.>:]|std::|[^A-Za-z0-9_]::)(time|clock)[ \t]*\\([ \t]*(nullptr|NULL|0)?[ \t]*\\)")
      set(found "${CMAKE_MATCH_2}()")
    endif()
    if(found)
      string(STRIP "${line}" shown)
      string(APPEND problems "${rel}:${number}: the game reads the system clock (${found}): ${shown}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Clocks read past the game's own:\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "No system clock read by ${count} game files")
