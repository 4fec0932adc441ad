# Warnings and sanitizer flags for the project's own code (not JUCE).
function(orvane_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(ORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=undefined,float-cast-overflow
      -fno-omit-frame-pointer
      # Instrumented code compiles about half as fast at -O2 -g; -O1 with
      # line tables keeps useful stacks and halves the tree's build time.
      -O1 -g1)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow)
  endif()
  if(ORVANE_TSAN)
    # scripts/tsan.sh: the project's threads and atomics instrumented; JUCE is
    # built as in the normal tree (its pthread calls are still intercepted),
    # so its objects come from the compile cache.
    target_compile_options(${target} PRIVATE -fsanitize=thread -O1 -g1)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# orvane_add_library(<name> SOURCES ... DEPS ...): one static library per source folder.
function(orvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} orvane_juce)
  orvane_target_options(${name})
endfunction()

# orvane_add_test(<name> SOURCES ... DEPS ...): one GoogleTest executable per folder.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_test_support GTest::gtest GTest::gmock)
  orvane_target_options(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600)
endfunction()

# orvane_add_bench(<name> SOURCES ... DEPS ...)
function(orvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_bench_support benchmark::benchmark)
  orvane_target_options(${name})
  set_property(GLOBAL APPEND PROPERTY ORVANE_BENCHMARKS ${name})
endfunction()
