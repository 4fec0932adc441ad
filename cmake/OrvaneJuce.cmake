# JUCE's settings, listed once for its three flavours: the application's
# (orvane_juce, below), the plug-ins' (OrvanePlugin.cmake) and the VST3 test
# host's (tests/app/plugin, which hosts VST3 instead). The project's libraries
# are compiled once and linked with the first two, so whatever changes what
# JUCE's headers declare is here. Each flavour gives
# JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED (its settings come from the command
# line), what differs only inside JUCE's own sources, and these.
set(ORVANE_JUCE_SHARED_DEFINITIONS
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JUCE_USE_XCURSOR=1
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  # A mapped controller (audio thread) and an OSC value (message thread) may
  # gesture the same parameter at once; JUCE's debug pairing check cannot tell.
  JUCE_DISABLE_AUDIOPROCESSOR_BEGIN_END_GESTURE_CHECKING=1)

# The application's flavour: every program but the plug-ins and the VST3
# test host.
set(ORVANE_JUCE_APP_MODULES
  juce::juce_audio_basics
  juce::juce_audio_devices
  juce::juce_audio_processors
  juce::juce_audio_utils
  juce::juce_core
  juce::juce_data_structures
  juce::juce_events
  juce::juce_graphics
  juce::juce_gui_basics
  juce::juce_gui_extra
  juce::juce_opengl
  juce::juce_recommended_config_flags)
set(ORVANE_JUCE_APP_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_JACK=1
  # The application's JACK ports are Orvane2:out_1 and Orvane2:out_2.
  JUCE_JACK_CLIENT_NAME="Orvane2"
  JUCE_ALSA=1
  ${ORVANE_JUCE_SHARED_DEFINITIONS})

# The application's flavour as usage requirements only: its headers and
# definitions.
add_library(orvane_juce_app_flavour INTERFACE)
target_link_libraries(orvane_juce_app_flavour INTERFACE ${ORVANE_JUCE_APP_MODULES})
target_compile_definitions(orvane_juce_app_flavour INTERFACE ${ORVANE_JUCE_APP_DEFINITIONS})

# Every library and program compiled against JUCE compiles this too: it
# stops the compile where JUCE's own headers came in instead of the patched
# ones (below). It is a usage requirement of whatever brings JUCE's headers:
# the libraries below and JUCE's modules (through juce_core).
set(ORVANE_JUCE_CHECK_SOURCE "${CMAKE_CURRENT_LIST_DIR}/JuceMendedCheck.cpp")
# It compiles on its own, in no batch of a target's sources (UNITY_BUILD): in
# a batch it would change that batch, whose compile every tree would then
# pay again. Source properties belong to a directory, so each directory's is
# set once all are added.
function(orvane_juce_check_outside_batches)
  set(directories "${PROJECT_SOURCE_DIR}")
  set(pending "${PROJECT_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending directory)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    list(APPEND pending ${subdirectories})
  endwhile()
  set_source_files_properties("${ORVANE_JUCE_CHECK_SOURCE}" DIRECTORY ${directories}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL orvane_juce_check_outside_batches)

# orvane_add_juce_library(<name> <module>...): a static library of the
# modules' sources (taken by the loop at the end of this file), compiled in
# the application's flavour. It takes the flavour's headers and definitions
# but not its modules' libraries (a plug-in links no device library); each
# library below names the system libraries its modules need.
function(orvane_add_juce_library name)
  add_library(${name} STATIC)
  target_sources(${name} PUBLIC "${ORVANE_JUCE_CHECK_SOURCE}")
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES)
    set_property(TARGET ${name} APPEND PROPERTY ${property}
      "$<TARGET_PROPERTY:orvane_juce_app_flavour,INTERFACE_${property}>")
  endforeach()
  set_property(TARGET ${name} PROPERTY ORVANE_JUCE_MODULES ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORVANE_JUCE_LIBRARIES ${name})
  # The fuzzing build instruments JUCE too: its XML reader and file iteration
  # are where hostile bytes end up, and libFuzzer needs their coverage.
  if(ORVANE_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(${name} PUBLIC -fsanitize=address)
  endif()
endfunction()

# JUCE is compiled once, in three libraries by who shares them; the
# application, the tests and the benchmarks link all three (orvane_juce).
# Whatever the flavours set differently (the device layer, plug-in hosting,
# the plug-in client's names) changes nothing in the modules of the first
# two: their preprocessed sources are the same in every flavour. So the
# plug-ins link the first two instead of compiling their own, and the VST3
# test host the first, beside its own audio processors (with hosting on).
# - orvane_juce_common: every flavour.
orvane_add_juce_library(orvane_juce_common juce_core juce_events juce_data_structures juce_graphics
                        juce_gui_basics juce_gui_extra juce_audio_basics)
# - orvane_juce_unhosted: the application and the plug-ins (audio processors
#   without plug-in hosting, OpenGL).
orvane_add_juce_library(orvane_juce_unhosted juce_audio_processors juce_opengl)
# - orvane_juce: the application's own (the devices, audio files, utilities).
#   Its definitions are PUBLIC so every target sees JUCE's headers with the
#   same settings.
orvane_add_juce_library(orvane_juce juce_audio_devices juce_audio_formats juce_audio_utils)
target_link_libraries(orvane_juce PRIVATE ${ORVANE_JUCE_APP_MODULES})
target_compile_definitions(orvane_juce PUBLIC ${ORVANE_JUCE_APP_DEFINITIONS})

# Consumers get JUCE's include paths and module definitions without its sources.
target_include_directories(orvane_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:orvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvane_juce INTERFACE
  $<TARGET_PROPERTY:orvane_juce,COMPILE_DEFINITIONS>)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_JUCE_COMMON_DEPS REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ORVANE_JUCE_DEVICE_DEPS REQUIRED IMPORTED_TARGET alsa jack)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(orvane_juce_common PUBLIC
  PkgConfig::ORVANE_JUCE_COMMON_DEPS ZLIB::ZLIB PNG::PNG JPEG::JPEG dl rt pthread)
target_link_libraries(orvane_juce_unhosted PUBLIC orvane_juce_common GL)
target_link_libraries(orvane_juce PUBLIC orvane_juce_unhosted orvane_juce_common PkgConfig::ORVANE_JUCE_DEVICE_DEPS)

# JUCE's faults we mend, one patch per fault in cmake/juce-patches, each a
# diff -u against JUCE as installed that says what goes wrong without it and
# which test shows it. Configuring copies the JUCE files they touch into the
# build tree, applies them there, and compiles the copies instead of JUCE's
# files, for the application's JUCE and the plug-ins' alike. A patch is made
# from a copy of JUCE's file, edited (its lines keep JUCE's CR LF), with
# diff -u --label a/<file> --label b/<file>, <file> relative to the modules
# folder.
set(ORVANE_JUCE_PATCHED_VERSION 7.0.5)
if(NOT JUCE_VERSION VERSION_EQUAL ORVANE_JUCE_PATCHED_VERSION)
  message(FATAL_ERROR "cmake/juce-patches are made for JUCE ${ORVANE_JUCE_PATCHED_VERSION}, and this is JUCE "
    "${JUCE_VERSION} (${JUCE_DIR}): check whether each patch's fault is still there, and remake the patch "
    "against this JUCE or drop it")
endif()
find_program(ORVANE_PATCH patch REQUIRED)
get_target_property(orvane_juce_module_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set(orvane_juce_mended "${CMAKE_BINARY_DIR}/juce_mended")

# Written only when it changes, so a new configure does not rebuild JUCE.
function(orvane_write_if_changed path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

# orvane_apply_juce_patches(<out>): applies every patch, in order, to fresh
# copies of the stock files in juce_patching/, with no fuzz; a patch that
# does not apply stops the configure, named. <out> is the list of the files
# patched, relative to JUCE's modules folder.
function(orvane_apply_juce_patches out)
  file(GLOB patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/juce-patches/*.patch")
  set(patching "${CMAKE_BINARY_DIR}/juce_patching")
  file(REMOVE_RECURSE "${patching}")
  set(patched "")
  foreach(patch IN LISTS patches)
    get_filename_component(name "${patch}" NAME)
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    foreach(target IN LISTS targets)
      string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]+).*$" "\\1" file "${target}")
      if(NOT file IN_LIST patched)
        if(NOT EXISTS "${orvane_juce_module_path}/${file}")
          message(FATAL_ERROR "cmake/juce-patches/${name} patches ${file}, which JUCE (${orvane_juce_module_path}) does not have")
        endif()
        get_filename_component(folder "${patching}/${file}" DIRECTORY)
        file(COPY "${orvane_juce_module_path}/${file}" DESTINATION "${folder}")
        list(APPEND patched "${file}")
      endif()
    endforeach()
    execute_process(
      COMMAND "${ORVANE_PATCH}" -p1 --fuzz=0 --forward --batch --no-backup-if-mismatch --reject-file=-
              --directory "${patching}" --input "${patch}"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cmake/juce-patches/${name} does not apply to JUCE ${JUCE_VERSION} (${orvane_juce_module_path}):\n${output}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
  endforeach()
  set(${out} "${patched}" PARENT_SCOPE)
endfunction()

# orvane_point_juce_includes(<file> <copy> <text> <out_text> <out_points>):
# the text of <copy>, a copy of JUCE's <file> (relative to the modules
# folder), whose #include "..." lines that name a file beside JUCE's own
# point at JUCE's folder instead, or at that file's copy
# (ORVANE_JUCE_COPY_<file>) where there is one; <out_points> says whether
# one does. A header copy names a copy relative to itself: its text must not
# hold the build folder, since GCC knows a #pragma once header met again
# after a precompiled header by its checksum, and ccache hands one clone the
# precompiled header another clone made.
function(orvane_point_juce_includes file copy text out_text out_points)
  get_filename_component(folder "${orvane_juce_module_path}/${file}" DIRECTORY)
  get_filename_component(copy_folder "${copy}" DIRECTORY)
  set(points OFF)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  list(REMOVE_DUPLICATES includes)
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^#include \"(.+)\"$" "\\1" name "${include}")
    cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE path)
    file(RELATIVE_PATH included "${orvane_juce_module_path}" "${path}")
    if(DEFINED ORVANE_JUCE_COPY_${included})
      set(points ON)
      set(path "${ORVANE_JUCE_COPY_${included}}")
      if(copy MATCHES "\\.h$")
        file(RELATIVE_PATH path "${copy_folder}" "${path}")
      endif()
    elseif(NOT EXISTS "${path}")
      continue()   # found through the include directories
    endif()
    string(REPLACE "${include}" "#include \"${path}\"" text "${text}")
  endforeach()
  set(${out_text} "${text}" PARENT_SCOPE)
  set(${out_points} ${points} PARENT_SCOPE)
endfunction()

# orvane_copy_juce_file(<file> <from> <copy> [IF_POINTING]): writes <copy>,
# the text of <from> (JUCE's <file> or its patched copy) with its includes
# pointed; with IF_POINTING only when it includes a copy. Sets
# ORVANE_JUCE_COPY_<file> where written. JUCE's lines end in CR LF, and so
# do the patches' lines; file(READ) gives them, and so the copies, without
# the CR.
function(orvane_copy_juce_file file from copy)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${orvane_juce_module_path}/${file}")
  file(READ "${from}" text)
  orvane_point_juce_includes("${file}" "${copy}" "${text}" text points)
  if("IF_POINTING" IN_LIST ARGN AND NOT points)
    return()
  endif()
  orvane_write_if_changed("${copy}" "${text}")
  set(ORVANE_JUCE_COPY_${file} "${copy}" PARENT_SCOPE)
endfunction()

orvane_apply_juce_patches(orvane_juce_patched_files)

# Each patched file becomes juce_mended/<its name>. The plug-in wrappers'
# copies are compiled by the plug-ins (OrvanePlugin.cmake); the modules'
# files come in through the modules' own headers and sources, below.
set(orvane_juce_patched_modules "")
set(orvane_juce_patched_names "")
foreach(orvane_file IN LISTS orvane_juce_patched_files)
  get_filename_component(orvane_name "${orvane_file}" NAME)
  if(orvane_name IN_LIST orvane_juce_patched_names)
    message(FATAL_ERROR "Two patched JUCE files are named ${orvane_name}: their copies need names of their own")
  endif()
  list(APPEND orvane_juce_patched_names "${orvane_name}")
  orvane_copy_juce_file("${orvane_file}" "${CMAKE_BINARY_DIR}/juce_patching/${orvane_file}"
                        "${orvane_juce_mended}/${orvane_name}")
  string(REGEX MATCH "^[^/]+" orvane_module "${orvane_file}")
  list(APPEND orvane_juce_patched_modules ${orvane_module})
endforeach()
list(REMOVE_DUPLICATES orvane_juce_patched_modules)

# A module whose header includes a patched header is included through a
# copy of that header, juce_mended/include/<module>/<module>.h, whose folder
# comes first in every JUCE module's include directories: so
# <juce_core/juce_core.h> is the copy for JUCE's modules, the plug-ins' and
# test hosts' flavours and our code alike (a translation unit that got both
# would not compile: a patched class would be defined twice), and every
# target compiled against JUCE checks that it sees it (JuceMendedCheck.cpp).
# A module whose source includes a patched file or that header is compiled
# from a copy of its source, juce_mended/<module>.cpp.
set(orvane_juce_header_copies OFF)
foreach(orvane_module IN LISTS orvane_juce_patched_modules)
  set(orvane_module_dir "${orvane_juce_module_path}/${orvane_module}")
  orvane_copy_juce_file(${orvane_module}/${orvane_module}.h "${orvane_module_dir}/${orvane_module}.h"
    "${orvane_juce_mended}/include/${orvane_module}/${orvane_module}.h" IF_POINTING)
  if(DEFINED ORVANE_JUCE_COPY_${orvane_module}/${orvane_module}.h)
    set(orvane_juce_header_copies ON)
  endif()
  if(NOT EXISTS "${orvane_module_dir}/${orvane_module}.cpp")
    continue()
  endif()
  orvane_copy_juce_file(${orvane_module}/${orvane_module}.cpp "${orvane_module_dir}/${orvane_module}.cpp"
    "${orvane_juce_mended}/${orvane_module}.cpp" IF_POINTING)
  if(DEFINED ORVANE_JUCE_COPY_${orvane_module}/${orvane_module}.cpp)
    get_target_property(orvane_sources ${orvane_module} INTERFACE_SOURCES)
    list(FIND orvane_sources "${orvane_module_dir}/${orvane_module}.cpp" orvane_at)
    if(orvane_at EQUAL -1)
      message(FATAL_ERROR "JUCE's ${orvane_module} module no longer lists ${orvane_module}.cpp: check how cmake/OrvaneJuce.cmake compiles its patched copy")
    endif()
    list(REMOVE_AT orvane_sources ${orvane_at})
    list(INSERT orvane_sources ${orvane_at} "${ORVANE_JUCE_COPY_${orvane_module}/${orvane_module}.cpp}")
    set_property(TARGET ${orvane_module} PROPERTY INTERFACE_SOURCES "${orvane_sources}")
  endif()
endforeach()
if(orvane_juce_header_copies)
  file(GLOB orvane_juce_module_folders LIST_DIRECTORIES true RELATIVE "${orvane_juce_module_path}" "${orvane_juce_module_path}/juce_*")
  foreach(orvane_module ${orvane_juce_module_folders})
    if(TARGET ${orvane_module})
      get_target_property(orvane_module_includes ${orvane_module} INTERFACE_INCLUDE_DIRECTORIES)
      if(NOT orvane_module_includes)
        set(orvane_module_includes "")
      endif()
      set_property(TARGET ${orvane_module} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
        "${orvane_juce_mended}/include" ${orvane_module_includes})
    endif()
  endforeach()
endif()

# The check fires where JUCE's own headers slip in: compiled with JUCE's
# folder ahead of the copies (a target whose include directories came in
# the wrong order) it must stop with its message, and with the copies first
# it must compile. Checked again when the check or a header copy changes.
function(orvane_prove_juce_check)
  file(GLOB_RECURSE headers "${orvane_juce_mended}/include/*.h")
  file(GLOB patched_headers "${orvane_juce_mended}/*.h")
  set(key "")
  foreach(input IN LISTS ORVANE_JUCE_CHECK_SOURCE headers patched_headers)
    file(SHA256 "${input}" hash)
    string(APPEND key "${hash}")
  endforeach()
  string(SHA256 key "${orvane_juce_module_path}${key}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_JUCE_CHECK_SOURCE}")
  if(ORVANE_JUCE_CHECK_PROVEN STREQUAL key)
    return()
  endif()
  message(STATUS "Checking that JUCE's own headers cannot slip into a JUCE target")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  foreach(order stock patched)
    if(order STREQUAL "stock")
      set(includes "${orvane_juce_module_path};${orvane_juce_mended}/include")
    else()
      set(includes "${orvane_juce_mended}/include;${orvane_juce_module_path}")
    endif()
    unset(compiles CACHE)
    unset(compiles)
    try_compile(compiles "${CMAKE_BINARY_DIR}/juce_check/${order}" SOURCES "${ORVANE_JUCE_CHECK_SOURCE}"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${includes}"
      COMPILE_DEFINITIONS -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
      CXX_STANDARD 17
      OUTPUT_VARIABLE output)
    if(order STREQUAL "stock" AND (compiles OR NOT output MATCHES "JUCE's own headers instead of the patched ones"))
      message(FATAL_ERROR "cmake/JuceMendedCheck.cpp did not stop a compile against JUCE's own headers:\n${output}")
    elseif(order STREQUAL "patched" AND NOT compiles)
      message(FATAL_ERROR "cmake/JuceMendedCheck.cpp does not compile against the patched JUCE headers:\n${output}")
    endif()
  endforeach()
  unset(compiles CACHE)
  set(ORVANE_JUCE_CHECK_PROVEN "${key}" CACHE INTERNAL "What the JUCE header check was last shown to catch")
endfunction()
orvane_prove_juce_check()

# JUCE's modules compile their sources into every target that links them.
# Here they compile only where the libraries above (and the VST3 test host)
# say: each module's sources, patched copies included, are kept in
# ORVANE_JUCE_SOURCES_<module> and the modules keep only their headers,
# definitions and libraries.
set(ORVANE_JUCE_MODULES_COMPILED_HERE juce_core juce_events juce_data_structures juce_graphics
    juce_gui_basics juce_gui_extra juce_opengl juce_audio_basics juce_audio_formats
    juce_audio_processors juce_audio_devices juce_audio_utils)
foreach(module IN LISTS ORVANE_JUCE_MODULES_COMPILED_HERE)
  get_target_property(sources ${module} INTERFACE_SOURCES)
  set(ORVANE_JUCE_SOURCES_${module} "${sources}")
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()
get_property(orvane_juce_libraries GLOBAL PROPERTY ORVANE_JUCE_LIBRARIES)
foreach(library IN LISTS orvane_juce_libraries)
  get_target_property(modules ${library} ORVANE_JUCE_MODULES)
  foreach(module IN LISTS modules)
    target_sources(${library} PRIVATE ${ORVANE_JUCE_SOURCES_${module}})
  endforeach()
endforeach()
# What a target that links a JUCE module still compiles: the header check.
set_property(TARGET juce_core APPEND PROPERTY INTERFACE_SOURCES "${ORVANE_JUCE_CHECK_SOURCE}")
