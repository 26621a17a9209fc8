# Turns a GoogleTest executable's test suites into ctest tests, one process per suite, run as
# `EXE --gtest_filter=Suite.*`. Included by ctest before it runs the tests, whenever the
# executable is newer than the list it wrote last (as gtest_discover_tests' PRE_TEST mode):
#   SUITES_EXE  the test executable       SUITES_FILE  the ctest file to write
#   SUITES_ENV  the tests' environment (NAME=VALUE)
# A suite's cases share its process, so a failure names the case (--output-on-failure shows
# gtest's own lines) and a crash stops only its suite, which fails. Each suite's COST is its
# count of cases, so that ctest starts the largest first.
execute_process(COMMAND "${SUITES_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
get_filename_component(name "${SUITES_EXE}" NAME)
if(NOT result EQUAL 0)
  # A test that fails and says why: the executable cannot even list its tests.
  file(WRITE "${SUITES_FILE}" "add_test([==[${name}_list]==] [==[${SUITES_EXE}]==] --gtest_list_tests)\n")
  return()
endif()
# A suite's line is its name and a dot, each case's line is indented; what follows a # is a
# type or a value and is dropped before anything else, so that only names are left.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "\n  +[^\n]*[^ \n][^\n]*" "+" listing "\n${listing}")
string(REPLACE " " "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([A-Za-z0-9_/]+)\\.(\\+*)$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  string(LENGTH "${CMAKE_MATCH_2}" cases)
  # Only disabled cases: gtest would run none of them.
  if(cases EQUAL 0)
    continue()
  endif()
  string(APPEND content
    "add_test([==[${suite}]==] [==[${SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cases} ENVIRONMENT [==[${SUITES_ENV}]==])\n")
endforeach()
file(WRITE "${SUITES_FILE}" "${content}")
