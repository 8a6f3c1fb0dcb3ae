# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(Threads REQUIRED)

# GoogleTest and GoogleMock from Debian's source package, built with whatever compiler this build
# uses, so the mingw-w64 build gets Windows test binaries too.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  message(FATAL_ERROR "GoogleTest sources not found in /usr/src/googletest: run scripts/setup")
endif()
include(GoogleTest)

# nlohmann-json is header only; the cross build sees it through a folder of its own so that the
# host's other headers stay out of the Windows include path.
set(PELLARY_JSON_INCLUDE "${CMAKE_BINARY_DIR}/_deps/json-include")
file(MAKE_DIRECTORY "${PELLARY_JSON_INCLUDE}")
if(NOT EXISTS "${PELLARY_JSON_INCLUDE}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${PELLARY_JSON_INCLUDE}/nlohmann" SYMBOLIC)
endif()
add_library(pellary_json INTERFACE)
target_include_directories(pellary_json SYSTEM INTERFACE "${PELLARY_JSON_INCLUDE}")
target_compile_definitions(pellary_json INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)

if(PELLARY_BACKEND STREQUAL "gtk")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
endif()

if(PELLARY_BENCH AND NOT WIN32)
  find_package(benchmark QUIET)
endif()
