# Warnings as errors on the project's own code; third-party targets do not use this.
add_library(pellary_warnings INTERFACE)
target_compile_options(pellary_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives in libstdc++'s own headers at -O2 (PR 105329, 105651).
  target_compile_options(pellary_warnings INTERFACE -Wno-restrict -Wno-stringop-overflow -Wno-maybe-uninitialized)
endif()
