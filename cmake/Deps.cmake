# Every external library the engine uses, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(MINIUPNPC IMPORTED_TARGET miniupnpc)

add_library(vorble_deps INTERFACE)
target_link_libraries(vorble_deps INTERFACE
  SDL2::SDL2 PkgConfig::SDL2_TTF PkgConfig::SDL2_IMAGE PkgConfig::OPENAL
  PkgConfig::ENET PkgConfig::CURL nlohmann_json::nlohmann_json Threads::Threads)
if(MINIUPNPC_FOUND)
  target_link_libraries(vorble_deps INTERFACE PkgConfig::MINIUPNPC)
else()
  find_path(MINIUPNPC_INCLUDE miniupnpc/miniupnpc.h REQUIRED)
  find_library(MINIUPNPC_LIB miniupnpc REQUIRED)
  target_include_directories(vorble_deps INTERFACE ${MINIUPNPC_INCLUDE})
  target_link_libraries(vorble_deps INTERFACE ${MINIUPNPC_LIB})
endif()
