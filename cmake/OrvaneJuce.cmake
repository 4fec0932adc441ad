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

# JUCE is compiled once into one static library that the application, the
# tests and the benchmarks link. Its definitions are PUBLIC so every target
# sees JUCE's headers with the same settings.
add_library(orvane_juce STATIC)

target_link_libraries(orvane_juce
  PRIVATE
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

target_compile_definitions(orvane_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_JACK=1
  # The application's JACK ports are Orvane2:out_1 and Orvane2:out_2.
  JUCE_JACK_CLIENT_NAME="Orvane2"
  JUCE_ALSA=1
  ${ORVANE_JUCE_SHARED_DEFINITIONS})

# Consumers get JUCE's include paths and module definitions without its sources.
target_include_directories(orvane_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:orvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvane_juce INTERFACE
  $<TARGET_PROPERTY:orvane_juce,COMPILE_DEFINITIONS>)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_JUCE_DEPS REQUIRED IMPORTED_TARGET alsa freetype2 jack)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(orvane_juce PUBLIC
  PkgConfig::ORVANE_JUCE_DEPS ZLIB::ZLIB PNG::PNG JPEG::JPEG GL dl rt pthread)

# The fuzzing build instruments JUCE too: its XML reader and file iteration
# are where hostile bytes end up, and libFuzzer needs their coverage.
if(ORVANE_FUZZ)
  target_compile_options(orvane_juce PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(orvane_juce PUBLIC -fsanitize=address)
endif()

# JUCE 7.0.5's String, mended in one place. A String made from UTF-8 bytes
# sizes its buffer from the characters the bytes decode to, then copies the
# bytes as they are: bytes that are not valid UTF-8 (an over-long form, a
# stray continuation byte, a sequence cut short) decode to fewer bytes than
# they take, and the copy writes past the end of the buffer. File names are
# such bytes, and they reach String from JUCE's own code (its directory
# iterator, the font scan, dropped files), where no call site of ours can
# check them first. The mended copy sizes the buffer from the bytes it copies.
# juce_core.cpp is compiled as a copy that includes the mended juce_String.cpp
# (and everything else from JUCE's folder), for every target that links
# juce_core: the application's JUCE and the plug-ins' alike.
get_target_property(orvane_juce_core_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set(orvane_juce_core "${orvane_juce_core_modules}/juce_core")
file(READ "${orvane_juce_core}/text/juce_String.cpp" orvane_string_text)
set(orvane_string_sized_by_characters [=[
        auto bytesNeeded = sizeof (CharType) + CharPointerType::getBytesRequiredFor (text);
        auto dest = createUninitialisedBytes (bytesNeeded);
        CharPointerType (dest).writeAll (text);
        return dest;
    }
]=])
set(orvane_string_sized_by_bytes [=[
        auto bytesNeeded = sizeof (CharType) + CharPointerType::getBytesRequiredFor (text);
        auto dest = createUninitialisedBytes (bytesNeeded);
        CharPointerType (dest).writeAll (text);
        return dest;
    }

    // Mended in the Orvane 2 build: a text of the String's own encoding is
    // copied byte for byte, so its buffer holds every byte, whether or not
    // they are valid UTF-8.
    static CharPointerType createFromCharPointer (const CharPointerType text)
    {
        if (text.getAddress() == nullptr || text.isEmpty())
            return CharPointerType (emptyString.text);

        auto numBytes = text.sizeInBytes();
        auto dest = createUninitialisedBytes (numBytes);
        memcpy (dest.getAddress(), text.getAddress(), numBytes);
        return dest;
    }
]=])
string(FIND "${orvane_string_text}" "${orvane_string_sized_by_characters}" orvane_string_at)
if(orvane_string_at EQUAL -1)
  message(FATAL_ERROR "JUCE's String has changed: check whether the UTF-8 mend in cmake/OrvaneJuce.cmake is still needed")
endif()
string(REPLACE "${orvane_string_sized_by_characters}" "${orvane_string_sized_by_bytes}" orvane_string_text "${orvane_string_text}")
# Written only when it changes, so a new configure does not rebuild JUCE.
function(orvane_write_if_changed path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()
set(orvane_string_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_String.cpp")
orvane_write_if_changed("${orvane_string_copy}" "${orvane_string_text}")

file(READ "${orvane_juce_core}/juce_core.cpp" orvane_core_text)
set(orvane_core_string_include "#include \"text/juce_String.cpp\"")
string(FIND "${orvane_core_text}" "${orvane_core_string_include}" orvane_core_at)
if(orvane_core_at EQUAL -1)
  message(FATAL_ERROR "JUCE's juce_core.cpp has changed: check the UTF-8 mend in cmake/OrvaneJuce.cmake")
endif()
string(REPLACE "${orvane_core_string_include}" "#include \"${orvane_string_copy}\"" orvane_core_text "${orvane_core_text}")
string(REPLACE "#include \"juce_" "#include \"${orvane_juce_core}/juce_" orvane_core_text "${orvane_core_text}")
foreach(folder containers files logging maths memory misc native network streams system text threads time unit_tests xml zip javascript)
  string(REPLACE "#include \"${folder}/" "#include \"${orvane_juce_core}/${folder}/" orvane_core_text "${orvane_core_text}")
endforeach()
set(orvane_core_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_core.cpp")
orvane_write_if_changed("${orvane_core_copy}" "${orvane_core_text}")
get_target_property(orvane_core_sources juce_core INTERFACE_SOURCES)
list(FIND orvane_core_sources "${orvane_juce_core}/juce_core.cpp" orvane_core_source_at)
if(orvane_core_source_at EQUAL -1)
  message(FATAL_ERROR "JUCE's juce_core module no longer lists juce_core.cpp: check the UTF-8 mend in cmake/OrvaneJuce.cmake")
endif()
list(REMOVE_AT orvane_core_sources ${orvane_core_source_at})
list(INSERT orvane_core_sources ${orvane_core_source_at} "${orvane_core_copy}")
set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES "${orvane_core_sources}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${orvane_juce_core}/juce_core.cpp" "${orvane_juce_core}/text/juce_String.cpp")
