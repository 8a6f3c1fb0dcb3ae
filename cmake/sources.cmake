# pellary_platform_sources(<out-var> <glob>...): the files matching the globs, less those that
# belong to the other platform. A file named *_posix.cpp or *_gtk.cpp builds only on Linux, one
# named *_win32.cpp only on Windows; every other file builds everywhere.
function(pellary_platform_sources out)
  file(GLOB files CONFIGURE_DEPENDS ${ARGN})
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_(posix|gtk)\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
