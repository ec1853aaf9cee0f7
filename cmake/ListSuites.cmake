# Run at build time by corvane_suite_tests (SuiteTests.cmake): writes OUTPUT, the CTest file with one
# test per GoogleTest suite of EXECUTABLE. EMULATOR is the command the executable runs under, its
# words apart by "|". A suite's timeout is TIMEOUT_PER_TEST seconds for each of its tests, at least
# five minutes; its cost (CTest's order of start when it has no timings yet) follows its timeout.

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${EXECUTABLE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIRECTORY} TIMEOUT 60
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The listing: a suite per line ("Suite." or "Prefix/Suite/0.", maybe a "# TypeParam" comment), its
# tests below it, indented. Only suites with a test that is not disabled are kept.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    if(suite MATCHES "(^|/)DISABLED_" OR CMAKE_MATCH_1 MATCHES "^DISABLED_")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${suite}" key)
    if(NOT DEFINED count_${key})
      list(APPEND suites "${suite}")
      set(count_${key} 0)
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
  endif()
endforeach()

set(content "# Written by ListSuites.cmake from ${EXECUTABLE} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  math(EXPR timeout "${count_${key}} * ${TIMEOUT_PER_TEST}")
  if(timeout LESS 300)
    set(timeout 300)
  endif()
  set(command "")
  foreach(word IN LISTS emulator ITEMS ${EXECUTABLE} "--gtest_filter=${suite}.*")
    string(APPEND command " [==[${word}]==]")
  endforeach()
  # The cost orders a run without earlier timings: the longest suites (by their tests' allowance)
  # start first, so that they run beside the many short ones instead of after them.
  math(EXPR cost "${timeout} / 10")
  string(APPEND content "add_test([==[${suite}]==]${command})\n"
         "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
         "TIMEOUT ${timeout} COST ${cost})\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
