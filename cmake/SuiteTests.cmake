# Turns a GoogleTest executable's test suites into ctest tests, one process per suite, run as
# `EXE --gtest_filter=Suite.*`. Included by ctest before it runs the tests, whenever the
# executable is newer than the list it wrote last (as gtest_discover_tests' PRE_TEST mode):
#   SUITES_EXE  the test executable       SUITES_FILE  the ctest file to write
#   SUITES_ENV  the tests' environment (NAME=VALUE)
#   SUITES_BY_CASE  suites each of whose cases is a ctest test of its own, named and run as
#               `EXE --gtest_filter=Suite.Case`: long cases, each on its own (a walk through
#               an example), which run side by side that way instead of one after another
#   SUITES_FIRST  suites that spend most of their time waiting on the real clock, started
#               before every other (the highest COST), so that they wait beside the others'
#               work rather than after it
# A suite's cases share its process, so a failure names the case (--output-on-failure shows
# gtest's own lines) and a crash stops only its suite, which fails. Each suite's COST is its
# count of cases, so that ctest starts the largest first; a case of SUITES_BY_CASE costs
# SUITES_CASE_COST, what one of its long walks weighs against a suite's short cases.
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
string(REGEX REPLACE "[ \t\r]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing};.")
if(NOT DEFINED SUITES_CASE_COST)
  set(SUITES_CASE_COST 1)
endif()
set(content "")
set(suite "")
set(cases "")
# The line "." after the last suite ends it as a suite's line ends the one before.
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]*)\\.$")
    list(LENGTH cases count)
    # A suite without a case is left out: gtest would run none.
    list(FIND SUITES_BY_CASE "${suite}" by_case)
    if(NOT suite STREQUAL "" AND count GREATER 0)
      if(by_case GREATER -1)
        foreach(case IN LISTS cases)
          string(APPEND content
            "add_test([==[${suite}.${case}]==] [==[${SUITES_EXE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
            "set_tests_properties([==[${suite}.${case}]==] PROPERTIES COST ${SUITES_CASE_COST} ENVIRONMENT [==[${SUITES_ENV}]==])\n")
        endforeach()
      else()
        list(FIND SUITES_FIRST "${suite}" first)
        if(first GREATER -1)
          set(count 1000000)
        endif()
        string(APPEND content
          "add_test([==[${suite}]==] [==[${SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${suite}]==] PROPERTIES COST ${count} ENVIRONMENT [==[${SUITES_ENV}]==])\n")
      endif()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(cases "")
  elseif(line MATCHES "^[A-Za-z0-9_/]+$")
    list(APPEND cases "${line}")
  endif()
endforeach()
file(WRITE "${SUITES_FILE}" "${content}")
