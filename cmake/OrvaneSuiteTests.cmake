# Run by ctest before the tests (see orvane_discover_suites): lists a test
# program's tests and writes one ctest test per GoogleTest suite, which runs
# the suite's tests in one process.
function(orvane_write_suite_tests)
  cmake_parse_arguments(arg "" "EXECUTABLE;EMULATOR;WORKING_DIR;PREFIX;EXCLUDE;CTEST_FILE" "PROPERTIES" ${ARGN})

  set(list_filter)
  set(negative)
  if(arg_EXCLUDE)
    set(list_filter "--gtest_filter=-${arg_EXCLUDE}")
    set(negative "-${arg_EXCLUDE}")
  endif()
  execute_process(COMMAND ${arg_EMULATOR} "${arg_EXECUTABLE}" --gtest_list_tests ${list_filter}
                  WORKING_DIRECTORY "${arg_WORKING_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${arg_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
  endif()

  # A suite line is the suite's name and a dot, maybe followed by a comment
  # ("  # TypeParam = ..."); test lines start with two spaces. A suite whose
  # every test is disabled is left out, as gtest would run nothing of it.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(content "")
  set(suite "")
  set(suite_has_tests FALSE)
  foreach(line IN LISTS lines ITEMS "<end>")
    if(line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        set(suite_has_tests TRUE)
      endif()
      continue()
    endif()
    if(suite AND suite_has_tests AND NOT suite MATCHES "^DISABLED_")
      set(name "${arg_PREFIX}${suite}")
      string(APPEND content
        "add_test([==[${name}]==] ${arg_EMULATOR} [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${negative}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${arg_WORKING_DIR}]==] ${arg_PROPERTIES})\n")
    endif()
    set(suite "")
    set(suite_has_tests FALSE)
    if(line MATCHES "^([^ ]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${arg_CTEST_FILE}" "${content}")
endfunction()
