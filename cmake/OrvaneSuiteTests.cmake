# Run by ctest before the tests (see orvane_discover_suites): lists a test
# program's tests and writes one ctest test per GoogleTest suite, which runs
# the suite's tests in one process (through LAUNCHER, when one is given).
# CMAKE is the cmake program (ctest's scripts do not know it).
# COSTS is the table of long suites (tests/SuiteCosts.txt): each listed test
# gets its seconds as its ctest COST. ctest starts the costliest tests first;
# without costs, in a tree that never ran its tests, it starts them in the
# order they were declared, and a long suite declared late ran on after the
# others had finished while the other cores idled. A COST set here wins over
# the times ctest records itself (Testing/Temporary/CTestCostData.txt);
# scripts/suite-costs.sh rewrites the table from those times. A RUN_SERIAL
# test takes no cost: it runs alone whenever it starts, and the JACK tests
# that run so keep their place after the others.
function(orvane_write_suite_tests)
  cmake_parse_arguments(arg "" "EXECUTABLE;WORKING_DIR;PREFIX;EXCLUDE;ONLY;CTEST_FILE;CMAKE;COSTS"
                        "EMULATOR;LAUNCHER;LOCKS;PROPERTIES" ${ARGN})

  # "name seconds" lines; "#" starts a comment line.
  list(FIND arg_PROPERTIES RUN_SERIAL serial)
  if(arg_COSTS)
    file(STRINGS "${arg_COSTS}" cost_lines REGEX "^[^#]")
    foreach(cost_line IN LISTS cost_lines)
      if(cost_line MATCHES "^([^ ]+) +([0-9.]+)$")
        set("cost_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()

  set(list_filter)
  set(negative)
  if(arg_ONLY)
    set(list_filter "--gtest_filter=${arg_ONLY}")
  elseif(arg_EXCLUDE)
    set(list_filter "--gtest_filter=-${arg_EXCLUDE}")
    set(negative "-${arg_EXCLUDE}")
  endif()
  # Listing opens no window: no display is started for it.
  execute_process(COMMAND ${arg_EMULATOR} "${arg_EXECUTABLE}" --gtest_list_tests ${list_filter}
                  WORKING_DIRECTORY "${arg_WORKING_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${arg_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
  endif()

  set(command)
  foreach(part IN LISTS arg_LAUNCHER arg_EMULATOR ITEMS "${arg_EXECUTABLE}")
    string(APPEND command " [==[${part}]==]")
  endforeach()
  set(properties)
  foreach(part IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${part}]==]")
  endforeach()
  if(arg_LOCKS)
    string(APPEND properties " RESOURCE_LOCK [==[${arg_LOCKS}]==]")
  endif()

  # A suite line is the suite's name and a dot, maybe followed by a comment
  # ("  # TypeParam = ..."); test lines start with two spaces. A suite whose
  # every test is disabled is left out, as gtest would run nothing of it.
  # With ONLY a suite's filter names its listed tests one by one.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(content "")
  set(suite "")
  set(suite_tests "")
  set(unnamed "")
  foreach(line IN LISTS lines ITEMS "<end>")
    if(line MATCHES "^  ([^ ]+)")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_")
        list(APPEND suite_tests "${suite}.${test}")
      endif()
      # A parameterised case called by its index: a failure would not say
      # which row failed.
      if(line MATCHES "# GetParam\\(\\) = " AND test MATCHES "/[0-9]+$")
        list(APPEND unnamed "${suite}.${test}")
      endif()
      continue()
    endif()
    if(suite AND suite_tests AND NOT suite MATCHES "^DISABLED_")
      set(name "${arg_PREFIX}${suite}")
      if(arg_ONLY)
        string(REPLACE ";" ":" filter "${suite_tests}")
      else()
        set(filter "${suite}.*${negative}")
      endif()
      set(cost)
      if(DEFINED "cost_of_${name}" AND serial EQUAL -1)
        set(cost " COST ${cost_of_${name}}")
      endif()
      string(APPEND content
        "add_test([==[${name}]==]${command} [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${arg_WORKING_DIR}]==]${properties}${cost})\n")
    endif()
    set(suite "")
    set(suite_tests "")
    if(line MATCHES "^([^ ]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      if(line MATCHES "# TypeParam = " AND suite MATCHES "/[0-9]+$")
        list(APPEND unnamed "${suite}")
      endif()
    endif()
  endforeach()

  if(unnamed)
    get_filename_component(program "${arg_EXECUTABLE}" NAME)
    list(JOIN unnamed "\n  " names)
    set(message "These parameterised cases are named by their index; give their INSTANTIATE_TEST_SUITE_P \
(or TYPED_TEST_SUITE) a name generator (testsupport::RowName for rows with a name):\n  ${names}")
    set(name "${arg_PREFIX}${program}.ParameterisedCasesAreNamed")
    string(APPEND content
      "add_test([==[${name}]==] [==[${arg_CMAKE}]==] -E echo [==[${message}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WILL_FAIL TRUE)\n")
  endif()
  file(WRITE "${arg_CTEST_FILE}" "${content}")
endfunction()
