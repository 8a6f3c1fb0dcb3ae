# pellary_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...]): one GoogleTest executable whose
# cases CTest discovers at test time (under Wine for the Windows build).
function(pellary_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main pellary_warnings)
  target_compile_definitions(${name} PRIVATE
    PELLARY_WPT_DIR="${PELLARY_WPT_DIR}" PELLARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # Parameterised cases keep the names gtest gives them (index or case name); the values show in
  # the output of a failing case.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES ${props})
endfunction()
