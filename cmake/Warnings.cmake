# Shared warning flags; determinism forbids fused multiply-add contraction and fast math.
function(vorble_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
  # GCC 12's -Wrestrict reports false positives inside libstdc++'s string code at -O3.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VORBLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
