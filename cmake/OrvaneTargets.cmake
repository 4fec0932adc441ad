# Warnings and sanitizer flags for the project's own code (not JUCE).
function(orvane_target_options target)
  # No contraction into fused multiply-adds: the vector kernels must give the
  # scalar code's bits on every instruction set.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -ffp-contract=off)
  if(ORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=undefined,float-cast-overflow
      -fno-omit-frame-pointer
      # Instrumented code compiles about half as fast at -O2 -g; -O1 with
      # line tables keeps useful stacks and halves the tree's build time.
      -O1 -g1)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow)
    # The checks' static data holds some 800 000 pointers a position-
    # independent program relocates at every start: 40 % of the page faults
    # of a test process that does nothing.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -no-pie)
    endif()
  endif()
  if(ORVANE_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(ORVANE_TSAN)
    # scripts/tsan.sh: the project's threads and atomics instrumented; JUCE is
    # built as in the normal tree (its pthread calls are still intercepted),
    # so its objects come from the compile cache.
    target_compile_options(${target} PRIVATE -fsanitize=thread -O1 -g1)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# orvane_sanitizer_full_speed(<target>): in the ASan tree this target compiles
# at -O2, as in the normal tree. The sanitizer tests spend most of their time
# in the DSP's and the test kit's per-sample loops: at -O2 the tests took a
# tenth to a fifth less CPU time on two cores, and these targets an eighth
# more to compile. The checks are the same at either level.
function(orvane_sanitizer_full_speed target)
  if(ORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -O2)
  endif()
endfunction()

# The JUCE a target links, chosen by the target that is finally built: the
# plug-ins (ORVANE_JUCE_FLAVOUR "plugin") bring their own JUCE, every other
# program links orvane_juce. The libraries themselves compile against
# orvane_juce's headers and settings either way.
set(ORVANE_JUCE_LINK
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:ORVANE_JUCE_FLAVOUR>,plugin>,orvane_juce_plugin_deps,orvane_juce>")

# orvane_add_library(<name> SOURCES ... DEPS ...): one static library per source folder.
function(orvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ORVANE_JUCE_LINK})
  orvane_target_options(${name})
  orvane_batch_library_sources(${name})
  set_property(TARGET ${name} PROPERTY ORVANE_PRODUCT_LIBRARY ON)
endfunction()

# orvane_batch_library_sources(<target>): a library's sources compile in
# batches too: most of a source's cost is the headers it shares with its
# neighbours (in batches of 8 the product's own code took 8.5 instead of 21
# core-minutes to compile in the normal tree). As in the tests,
# each source keeps its file-local names its own (a namespace named after the
# file, or a name no other source of the library uses); a source that cannot
# share a batch says why with SKIP_UNITY_BUILD_INCLUSION.
set(ORVANE_LIBRARY_BATCH_SIZE 8 CACHE STRING "Sources per batch in the product's libraries")
function(orvane_batch_library_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_LIBRARY_BATCH_SIZE})
  # A batched source counts as a header to GCC, which then warns of every
  # class with a member whose type sits in a file's anonymous namespace.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# orvane_discover_suites(<target> [DISPLAY] [JACK] [SERVER_ARGS "args"] [PREFIX p]
#                        [EXCLUDE filter | ONLY filter] [LOCKS lock...]
#                        [PROPERTIES ...]):
# the one way a test program's tests reach ctest. One ctest test per
# GoogleTest suite, listed when ctest starts (like gtest_discover_tests in
# PRE_TEST mode); a suite's tests share one process: a test process of the
# sanitizer tree spends 0.1-0.7 s starting and setting up before its first
# test, more than most tests take.
# - DISPLAY: every suite's process runs on an X server of its own
#   (scripts/with-display.sh), so it owns the focus, the pointer and the
#   keyboard; SERVER_ARGS are extra Xvfb arguments (e.g. "-extension GLX").
#   Any program that opens a window takes it.
# - EXCLUDE names a gtest filter whose tests are left out (registered
#   elsewhere or not meant for this tree); ONLY registers just those tests.
# - JACK: each suite's process runs JACK servers, one at a time, with a
#   /dev/shm of its own (scripts/with-own-shm.sh: JACK's clients of one name
#   on two servers would meet there), and takes one of the
#   ORVANE_JACK_SERVERS the tests may run at once.
# - LOCKS: ctest runs no two tests holding one of these at once; a test
#   that must not overlap another for a reason outside its process names
#   the reason.
# - PROPERTIES are more ctest properties (TIMEOUT defaults to 600 s); a
#   test that needs the machine's cores to itself runs alone (RUN_SERIAL TRUE).
# A suite listed in tests/SuiteCosts.txt gets its COST from there, so the
# long suites start first (see orvane_write_suite_tests).
# A run whose tests passed but some skipped ends with the status
# ORVANE_SKIPPED_RUN_STATUS (tests/support/RunStatus.h), which ctest reports
# as skipped; a parameterised case named by its index instead of its row is
# reported by a failing "<program>.ParameterisedCasesAreNamed" test.
set(ORVANE_SUITE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/OrvaneSuiteTests.cmake")
set(ORVANE_SUITE_COSTS "${PROJECT_SOURCE_DIR}/tests/SuiteCosts.txt")
set(ORVANE_WITH_DISPLAY "${PROJECT_SOURCE_DIR}/scripts/with-display.sh")
set(ORVANE_WITH_OWN_SHM "${PROJECT_SOURCE_DIR}/scripts/with-own-shm.sh")
set(ORVANE_SKIPPED_RUN_STATUS 77)
# A /dev/shm holds at most 8 JACK servers; where a test program cannot have
# one of its own, it shares the machine's with its users and every other
# test run (a test's server that finds none free starts again under another
# name for a while, see JackDummyServer): the tests run at most these many at
# once, counted by ctest's resource allocation (RESOURCE_GROUPS "jackd"), and
# leave the others to the user's own server and to another run.
set(ORVANE_JACK_SERVERS 6 CACHE STRING "JACK servers the tests may run at once (a machine holds at most 8)")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/CTestResources.json" CONTENT
     "{ \"version\": { \"major\": 1, \"minor\": 0 },\n  \"local\": [ { \"jackd\": [ { \"id\": \"0\", \"slots\": ${ORVANE_JACK_SERVERS} } ] } ] }\n")
set(CTEST_RESOURCE_SPEC_FILE "${CMAKE_BINARY_DIR}/CTestResources.json")
function(orvane_discover_suites target)
  cmake_parse_arguments(ARG "DISPLAY;JACK" "PREFIX;EXCLUDE;ONLY;SERVER_ARGS" "LOCKS;PROPERTIES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvane_discover_suites(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(launcher "")
  if(ARG_JACK)
    set(launcher "${ORVANE_WITH_OWN_SHM}")
  endif()
  if(ARG_DISPLAY OR ARG_SERVER_ARGS)
    list(APPEND launcher "${ORVANE_WITH_DISPLAY}")
    if(ARG_SERVER_ARGS)
      list(APPEND launcher --server-args "${ARG_SERVER_ARGS}")
    endif()
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${ARG_PREFIX}${target}_suites")
  set(tests_file "${base}_tests.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  set(properties TIMEOUT 600 SKIP_RETURN_CODE ${ORVANE_SKIPPED_RUN_STATUS} ${ARG_PROPERTIES})
  if(ARG_JACK)
    list(APPEND properties RESOURCE_GROUPS jackd:1)
  endif()
  string(CONCAT content
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${ORVANE_SUITE_SCRIPT}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${ORVANE_SUITE_COSTS}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${ORVANE_SUITE_SCRIPT}]==])\n"
    "    orvane_write_suite_tests(\n"
    "      EXECUTABLE [==[${exe}]==]\n"
    "      EMULATOR [==[${emulator}]==]\n"
    "      LAUNCHER [==[${launcher}]==]\n"
    "      WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      PREFIX [==[${ARG_PREFIX}]==]\n"
    "      EXCLUDE [==[${ARG_EXCLUDE}]==]\n"
    "      ONLY [==[${ARG_ONLY}]==]\n"
    "      LOCKS [==[${ARG_LOCKS}]==]\n"
    "      CTEST_FILE [==[${tests_file}]==]\n"
    "      CMAKE [==[${CMAKE_COMMAND}]==]\n"
    "      COSTS [==[${ORVANE_SUITE_COSTS}]==]\n"
    "      PROPERTIES [==[${properties}]==])\n"
    "  endif()\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${ARG_PREFIX}${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# orvane_batch_test_sources(<target>): how a test program's own sources compile.
# Each batch, even an empty one, pays some 15 s to load the precompiled test
# header and instantiate the templates its headers leave pending (63 batches
# in the normal tree made a quarter of its compile). Batches of 16 halved
# that; 32 make 81 instead of 88 and take an eighth less CPU time again (a
# batch of 32 compiles in about 25 s and 1.1 GB), and a test source rebuilt
# alone still takes under a minute.
set(ORVANE_TEST_BATCH_SIZE 32 CACHE STRING "Sources per batch in the test programs")
function(orvane_batch_test_sources target)
  # In batches: a test source's own code is a fraction of what its headers
  # cost. Each source keeps its helpers in a namespace named after the file,
  # so that batched sources never see each other's names.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_TEST_BATCH_SIZE})
  # A batched source counts as a header to GCC, which then warns of every
  # test class whose fixture sits in the file's anonymous namespace.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# orvane_test_code_options(<target>): test code compiles unoptimised, which
# halves its compile time: its own code is checks and set-up, and the
# product's code it drives keeps its level. Every user of a test header and
# the header itself must agree, since GCC refuses a header precompiled with
# optimisation in an unoptimised compile and the other way round.
function(orvane_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# orvane_add_test(<name> SOURCES ... DEPS ... [DISPLAY] [EXCLUDE filter]): one
# GoogleTest executable per folder, registered by orvane_discover_suites. A
# program that links the GUI harness (orvane_gui_test_support) opens windows,
# so its suites get a display of their own without asking.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "DISPLAY" "SERIAL;EXCLUDE" "SOURCES;DEPS" ${ARGN})
  if(ARG_SERIAL)
    message(FATAL_ERROR "orvane_add_test(${name}): SERIAL is gone. Every test process that opens a "
      "window has a display of its own; a test that must not overlap another for a reason outside "
      "its process registers with orvane_discover_suites and a RESOURCE_LOCK.")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  orvane_batch_test_sources(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_test_support GTest::gtest GTest::gmock)
  orvane_target_options(${name})
  orvane_use_test_pch(${name})
  set(display)
  if(ARG_DISPLAY OR "orvane_gui_test_support" IN_LIST ARG_DEPS)
    set(display DISPLAY)
  endif()
  orvane_discover_suites(${name} ${display} EXCLUDE "${ARG_EXCLUDE}")
endfunction()

# orvane_add_bench(<name> SOURCES ... DEPS ...)
function(orvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_bench_support benchmark::benchmark)
  orvane_target_options(${name})
  set_property(GLOBAL APPEND PROPERTY ORVANE_BENCHMARKS ${name})
endfunction()

# orvane_pch_warnings(<target>): every target that makes or uses a precompiled
# header. GCC silently parses the headers again when a header was made with
# other flags; with this it says so.
function(orvane_pch_warnings target)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# The GUI libraries and GUI test programs share one precompiled header of
# JUCE's GUI headers, made once by orvane_gui_framework: parsing those headers
# is most of what a GUI source file costs to compile.
function(orvane_use_gui_pch target)
  if(target STREQUAL "orvane_gui_framework")
    target_precompile_headers(${target} PRIVATE
      <juce_core/juce_core.h>
      <juce_events/juce_events.h>
      <juce_graphics/juce_graphics.h>
      <juce_data_structures/juce_data_structures.h>
      <juce_gui_basics/juce_gui_basics.h>)
    orvane_pch_warnings(${target})
  else()
    orvane_reuse_pic_pch(${target} orvane_gui_framework)
  endif()
endfunction()

# The GUI test programs and their harness take the GUI header with GoogleTest
# and JUCE's audio headers (tests/CMakeLists.txt makes it): every GUI test
# source includes those too, and parsing them was a third of its compile.
function(orvane_use_gui_test_pch target)
  orvane_reuse_pic_pch(${target} orvane_gui_test_pch)
  orvane_test_code_options(${target})
endfunction()

# orvane_reuse_pic_pch(<target> <from>): <target> reuses the header <from>
# precompiled with -fPIC.
function(orvane_reuse_pic_pch target from)
  # Set directly: a test program may already reuse the test header.
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${from})
  add_dependencies(${target} ${from})
  orvane_pch_warnings(${target})
  # A header precompiled with -fPIC is refused by a -fPIE compile;
  # executables take -fPIC too (fine for a position-independent program).
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The test programs share one precompiled header of GoogleTest and JUCE's
# audio headers (tests/CMakeLists.txt makes it): those headers are four
# fifths of what a test source costs to compile. A GUI test program takes the
# GUI test header instead (orvane_use_gui_test_pch after this).
function(orvane_use_test_pch target)
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM orvane_test_pch)
  add_dependencies(${target} orvane_test_pch)
  orvane_pch_warnings(${target})
  orvane_test_code_options(${target})
endfunction()

# orvane_link_product_first(<directory>): every program made in <directory>
# and below links the product's libraries it uses whole, ahead of its own
# objects. Test code compiles unoptimised, so a test source that calls one of
# the product's inline functions (a DSP kernel in a header, say) makes an
# unoptimised copy of it, and the linker keeps the first copy it meets: the
# test program's own objects came first, and the product's code in its tests
# ran as that unoptimised copy, not as the product builds it (the chorus's
# interpolation took two fifths of the master effects' test time).
function(orvane_link_product_first directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      orvane_product_libraries_of(${target} libraries)
      if(libraries)
        list(TRANSFORM libraries REPLACE "^(.+)$" "$<TARGET_FILE:\\1>")
        string(JOIN " " files ${libraries})
        target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${files} -Wl,--no-whole-archive")
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    orvane_link_product_first(${subdirectory})
  endforeach()
endfunction()

# orvane_product_libraries_of(<target> <out>): the product's libraries
# <target> links, directly or through other libraries.
function(orvane_product_libraries_of target out)
  set(seen)
  set(found)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(product ${current} ORVANE_PRODUCT_LIBRARY)
    if(product)
      list(APPEND found ${current})
    endif()
    get_target_property(imported ${current} IMPORTED)
    set(direct)
    if(NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS direct interface)
      # A static library's private dependencies read $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" item "${item}")
      if(item AND NOT item MATCHES "\\$<" AND TARGET ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
