# cmake -D SCRIPT=<OrvaneSuiteTests.cmake> -D SCRATCH=<folder> -P SuiteTestsTest.cmake
# The ctest tests written from a program's test list: one per suite with
# tests to run, each through the launcher with its filter, properties and
# locks, and a failing test naming every parameterised case called by its
# index; a suite in the cost table gets its cost unless it runs alone.
include("${SCRIPT}")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

file(WRITE "${SCRATCH}/all.txt" [==[Plain.
  First
  Second
DISABLED_Off.
  Any
AllOff.
  DISABLED_One
Table/Rows.
  Check/first_row  # GetParam() = 16-byte object <00-01>
  Check/1  # GetParam() = 16-byte object <00-02>
Typed/0.  # TypeParam = int
  Works
Typed/float.  # TypeParam = float
  Works
]==])
file(WRITE "${SCRATCH}/only.txt" [==[Plain.
  First
Table/Rows.
  Check/first_row  # GetParam() = 16-byte object <00-01>
]==])
# A stand-in test program: its list, or the list its filter leaves.
file(WRITE "${SCRATCH}/program" "#!/bin/sh
case \"$2\" in --gtest_filter=Plain.First:*) cat '${SCRATCH}/only.txt' ;; *) cat '${SCRATCH}/all.txt' ;; esac
")
file(CHMOD "${SCRATCH}/program" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(failures "")
function(expect content text)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    set(failures "${failures}\n${CASE}: missing ${text}" PARENT_SCOPE)
  endif()
endfunction()
function(expect_not content text)
  string(FIND "${content}" "${text}" at)
  if(NOT at EQUAL -1)
    set(failures "${failures}\n${CASE}: unexpected ${text}" PARENT_SCOPE)
  endif()
endfunction()
function(write)
  orvane_write_suite_tests(EXECUTABLE "${SCRATCH}/program" WORKING_DIR "${SCRATCH}"
                           CTEST_FILE "${SCRATCH}/tests.cmake" CMAKE "/where/cmake/is" ${ARGN})
  file(READ "${SCRATCH}/tests.cmake" content)
  set(content "${content}" PARENT_SCOPE)
endfunction()

set(CASE "every suite")
write(PREFIX "P." LAUNCHER "launch;--server-args;-x y" LOCKS "one;two" PROPERTIES "TIMEOUT;600;SKIP_RETURN_CODE;77")
set(program "[==[${SCRATCH}/program]==]")
expect("${content}" "add_test([==[P.Plain]==] [==[launch]==] [==[--server-args]==] [==[-x y]==] ${program} [==[--gtest_filter=Plain.*]==])")
expect("${content}" "add_test([==[P.Table/Rows]==] [==[launch]==]")
expect("${content}" "add_test([==[P.Typed/float]==]")
expect("${content}" "[==[TIMEOUT]==] [==[600]==] [==[SKIP_RETURN_CODE]==] [==[77]==] RESOURCE_LOCK [==[one;two]==])")
expect_not("${content}" "DISABLED_Off")
expect_not("${content}" "AllOff")
expect("${content}" "add_test([==[P.program.ParameterisedCasesAreNamed]==] [==[/where/cmake/is]==] -E echo")
expect("${content}" "Table/Rows.Check/1\n  Typed/0")
expect_not("${content}" "\n  Table/Rows.Check/first_row")
expect_not("${content}" "\n  Typed/float")

set(CASE "costs")
file(WRITE "${SCRATCH}/costs.txt" "# Seconds\nP.Plain 12.5\nTyped/float 3\nP.Gone 9.0\n")
write(PREFIX "P." COSTS "${SCRATCH}/costs.txt")
expect("${content}" "set_tests_properties([==[P.Plain]==] PROPERTIES WORKING_DIRECTORY [==[${SCRATCH}]==] COST 12.5)")
expect_not("${content}" "Gone")
string(REGEX MATCHALL "COST" costs "${content}")
list(LENGTH costs count)
if(NOT count EQUAL 1)
  set(failures "${failures}\n${CASE}: ${count} costs instead of the one of P.Plain")
endif()
write(PREFIX "P." COSTS "${SCRATCH}/costs.txt" PROPERTIES "RUN_SERIAL;TRUE")
expect_not("${content}" "COST")

set(CASE "excluded tests")
write(EXCLUDE "Plain.Second")
expect("${content}" "add_test([==[Plain]==] ${program} [==[--gtest_filter=Plain.*-Plain.Second]==])")
expect_not("${content}" "RESOURCE_LOCK")

set(CASE "only these tests")
write(ONLY "Plain.First:Table/Rows.Check/first_row")
expect("${content}" "add_test([==[Plain]==] ${program} [==[--gtest_filter=Plain.First]==])")
expect("${content}" "add_test([==[Table/Rows]==] ${program} [==[--gtest_filter=Table/Rows.Check/first_row]==])")
expect_not("${content}" "Typed")
expect_not("${content}" "ParameterisedCasesAreNamed")

file(REMOVE_RECURSE "${SCRATCH}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
