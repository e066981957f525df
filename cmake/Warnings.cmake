# Shared warning flags; determinism forbids fused multiply-add contraction and fast math.
function(vorble_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
  if(VORBLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
