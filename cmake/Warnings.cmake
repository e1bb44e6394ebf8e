# Warnings for our own targets. Applied per target so that third-party code is untouched.
function(savers_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough)
  if(SAVERS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
