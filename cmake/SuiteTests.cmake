# CTest tests by GoogleTest suite: once a test executable is linked, it is asked for its tests
# (--gtest_list_tests) and every suite becomes one CTest test, named after the suite, that runs the
# suite's tests in one process (--gtest_filter=Suite.*). A process per suite instead of a process per
# test: the sanitizers' start-up and a suite's shared set-up (a virtual X server, a demo world) are
# paid once per suite. A single test still runs alone with the executable's --gtest_filter.
#   corvane_suite_tests(target [TIMEOUT_PER_TEST seconds])

set(corvane_list_suites_script ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)

function(corvane_suite_tests target)
  cmake_parse_arguments(arg "" "TIMEOUT_PER_TEST" "" ${ARGN})
  if(NOT arg_TIMEOUT_PER_TEST)
    set(arg_TIMEOUT_PER_TEST 100)
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
  if(NOT emulator)
    set(emulator "")
  endif()
  string(REPLACE ";" "|" emulator_arg "${emulator}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "EMULATOR=${emulator_arg}"
            -D "OUTPUT=${list_file}" -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
            -D "TIMEOUT_PER_TEST=${arg_TIMEOUT_PER_TEST}" -P ${corvane_list_suites_script}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
