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

# orvane_add_juce_library(<name> <module>...): a static library of the
# modules' sources (taken by the loop at the end of this file), compiled in
# the application's flavour. It takes the flavour's headers and definitions
# but not its modules' libraries (a plug-in links no device library); each
# library below names the system libraries its modules need.
function(orvane_add_juce_library name)
  add_library(${name} STATIC)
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

# JUCE 7.0.5's String, mended in one place. A String made from UTF-8 bytes
# sizes its buffer from the characters the bytes decode to, then copies the
# bytes as they are: bytes that are not valid UTF-8 (an over-long form, a
# stray continuation byte, a sequence cut short) decode to fewer bytes than
# they take, and the copy writes past the end of the buffer. File names are
# such bytes, and they reach String from JUCE's own code (its directory
# iterator, the font scan, dropped files), where no call site of ours can
# check them first. The mended copy sizes the buffer from the bytes it copies.
# juce_core.cpp is compiled as a copy that includes the mended juce_String.cpp
# (and everything else from JUCE's folder), wherever juce_core is compiled:
# the application's JUCE and the plug-ins' alike.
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

# Replaces one passage of a JUCE file's text, held in the variable named by
# text_var; `mend` names the mend for the message when JUCE's text differs,
# which names the file the mend is in. (The passages are arguments, never a
# list: JUCE's text contains semicolons.)
function(orvane_mend_passage mend text_var original replacement)
  string(FIND "${${text_var}}" "${original}" at)
  if(at EQUAL -1)
    file(RELATIVE_PATH mend_file "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_LIST_FILE}")
    message(FATAL_ERROR "JUCE's text has changed: check whether the ${mend} mend in ${mend_file} is still needed")
  endif()
  string(REPLACE "${original}" "${replacement}" text "${${text_var}}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Compiles a JUCE module's .cpp as a copy, its text given with the includes
# of mended files already pointing at them, wherever the module is compiled:
# the application's JUCE and the plug-ins' alike. The copy's other
# includes point back at JUCE's folder. Further arguments are the JUCE files
# the mend reads, so that a changed JUCE configures again.
function(orvane_use_mended_module mend module_dir text)
  get_filename_component(module "${module_dir}" NAME)
  string(REPLACE "#include \"${module}.h\"" "#include \"${module_dir}/${module}.h\"" text "${text}")
  file(GLOB folders LIST_DIRECTORIES true RELATIVE "${module_dir}" "${module_dir}/*")
  foreach(folder ${folders})
    if(IS_DIRECTORY "${module_dir}/${folder}")
      string(REPLACE "#include \"${folder}/" "#include \"${module_dir}/${folder}/" text "${text}")
    endif()
  endforeach()
  set(copy "${CMAKE_BINARY_DIR}/juce_mended/${module}.cpp")
  orvane_write_if_changed("${copy}" "${text}")
  get_target_property(sources ${module} INTERFACE_SOURCES)
  list(FIND sources "${module_dir}/${module}.cpp" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "JUCE's ${module} module no longer lists ${module}.cpp: check the ${mend} mend in cmake/OrvaneJuce.cmake")
  endif()
  list(REMOVE_AT sources ${at})
  list(INSERT sources ${at} "${copy}")
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module_dir}/${module}.cpp" ${ARGN})
endfunction()

set(orvane_string_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_String.cpp")
orvane_write_if_changed("${orvane_string_copy}" "${orvane_string_text}")

# JUCE 7.0.5's UTF-8 character pointer, mended in one place. A path is
# bytes, and one that is not UTF-8 (a home folder named in Latin-1, restored
# from an older system) reached String intact but not the system again: the
# pointer's steps disagreed about where a character ends (the step forward
# skipped the bytes after any lead byte, the read stopped at the first that
# was no continuation, the count and the step back did a third and a fourth
# thing), so File cut such a path at the wrong places, and a stray byte read
# as a slash, a space or the end of the text. The mended pointer takes each
# byte that starts no valid shortest-form sequence as a character of its
# own, U+DC80..U+DCFF, which it writes back as that byte: every step agrees,
# and bytes go through any String operation and back unchanged. Valid UTF-8
# reads and writes as before. The header is included through a copy of
# juce_core.h that every JUCE module and our code find first.
set(orvane_utf8_header "${orvane_juce_core}/text/juce_CharPointer_UTF8.h")
file(READ "${orvane_utf8_header}" orvane_utf8_text)
set(orvane_utf8_steps_from "    /** Returns the unicode character that this pointer is pointing to. */\n")
set(orvane_utf8_steps_to "    /** Moves this pointer along to the next character in the string. */\n    CharPointer_UTF8 operator++ (int) noexcept")
string(FIND "${orvane_utf8_text}" "${orvane_utf8_steps_from}" orvane_utf8_from)
string(FIND "${orvane_utf8_text}" "${orvane_utf8_steps_to}" orvane_utf8_to)
set(orvane_utf8_steps "")
if(orvane_utf8_from GREATER -1 AND orvane_utf8_to GREATER orvane_utf8_from)
  math(EXPR orvane_utf8_length "${orvane_utf8_to} - ${orvane_utf8_from}")
  string(SUBSTRING "${orvane_utf8_text}" ${orvane_utf8_from} ${orvane_utf8_length} orvane_utf8_steps)
endif()
string(SHA256 orvane_utf8_steps_hash "${orvane_utf8_steps}")
if(NOT orvane_utf8_steps_hash STREQUAL "5f5aa267d7250a88a8a252db35c1a46281215e30a17d87c192c32ba2208bb453")
  message(FATAL_ERROR "JUCE's text has changed: check whether the UTF-8 pointer mend in cmake/OrvaneJuce.cmake is still needed")
endif()
string(REPLACE "${orvane_utf8_steps}" [=[
    /** Returns the unicode character that this pointer is pointing to. */
    juce_wchar operator*() const noexcept
    {
        return orvaneDecode (data, orvaneSequenceLength (data));
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF8& operator++() noexcept
    {
        jassert (*data != 0); // trying to advance past the end of the string?
        data += orvaneStep (data);
        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF8 operator--() noexcept
    {
        // Mended in the Orvane 2 build: back over the continuation bytes (three
        // at most) to one that is not; when a valid sequence starts there and
        // ends here it is the character, otherwise the last byte is.
        auto* start = data - 1;
        int numBytes = 1;

        while (numBytes < 4 && ((uint8) *start & 0xc0) == 0x80)
        {
            --start;
            ++numBytes;
        }

        data = (numBytes > 1 && orvaneSequenceLength (start) == numBytes) ? start : data - 1;
        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        const auto numBytes = orvaneSequenceLength (data);
        const auto c = orvaneDecode (data, numBytes);
        data += numBytes > 0 ? numBytes : 1;
        return c;
    }

]=] orvane_utf8_text "${orvane_utf8_text}")
orvane_mend_passage(UTF-8-pointer orvane_utf8_text [=[
        for (;;)
        {
            auto n = (uint32) (uint8) *d++;

            if ((n & 0x80) != 0)
            {
                while ((*d & 0xc0) == 0x80)
                    ++d;
            }
            else if (n == 0)
                break;

            ++count;
        }
]=]
  [=[
        while (*d != 0)
        {
            d += orvaneStep (d);
            ++count;
        }
]=])
orvane_mend_passage(UTF-8-pointer orvane_utf8_text [=[
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
]=]
  [=[
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (orvaneIsByteOfItsOwn (c))
            return 1;

        if (c >= 0x80)
]=])
orvane_mend_passage(UTF-8-pointer orvane_utf8_text [=[
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
        {
            int numExtraBytes = 1;
]=]
  [=[
        auto c = (uint32) charToWrite;

        if (orvaneIsByteOfItsOwn (c))
        {
            *data++ = (CharType) (uint8) (c - 0xdc00);
            return;
        }

        if (c >= 0x80)
        {
            int numExtraBytes = 1;
]=])
# The validity check keeps JUCE's own reading of a sequence's value.
orvane_mend_passage(UTF-8-pointer orvane_utf8_text
  "*CharPointer_UTF8 (dataToTest - 1) > 0x10ffff"
  "orvaneJuceValue (dataToTest - 1) > 0x10ffff")
orvane_mend_passage(UTF-8-pointer orvane_utf8_text [=[
private:
    CharType* data;
};
]=]
  [=[
private:
    // Mended in the Orvane 2 build. The bytes of the valid shortest-form
    // sequence that starts at d (1 for ASCII and the terminating zero), or 0
    // when none starts there. Reads no further than the first byte that
    // does not fit, so never past the terminating zero.
    static int orvaneSequenceLength (const CharType* d) noexcept
    {
        const auto lead = (uint8) d[0];

        if (lead < 0x80)
            return 1;

        int numBytes = 0;
        uint8 low = 0x80, high = 0xbf;   // the second byte's range

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            numBytes = 2;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            numBytes = 3;
            low = lead == 0xe0 ? 0xa0 : low;     // not over-long
            high = lead == 0xed ? 0x9f : high;   // no surrogate
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            numBytes = 4;
            low = lead == 0xf0 ? 0x90 : low;     // not over-long
            high = lead == 0xf4 ? 0x8f : high;   // not above U+10FFFF
        }
        else
        {
            return 0;
        }

        const auto second = (uint8) d[1];

        if (second < low || second > high)
            return 0;

        for (int i = 2; i < numBytes; ++i)
            if (((uint8) d[i] & 0xc0) != 0x80)
                return 0;

        return numBytes;
    }

    static int orvaneStep (const CharType* d) noexcept
    {
        const auto numBytes = orvaneSequenceLength (d);
        return numBytes > 0 ? numBytes : 1;
    }

    // A byte that starts no valid sequence is the character U+DC00 + byte
    // (U+DC80..U+DCFF: lone surrogates, which valid UTF-8 never holds).
    static juce_wchar orvaneDecode (const CharType* d, int numBytes) noexcept
    {
        const auto lead = (uint32) (uint8) d[0];

        if (numBytes == 0)
            return (juce_wchar) (0xdc00 + lead);

        auto n = numBytes == 1 ? lead : lead & (0x7fu >> numBytes);

        for (int i = 1; i < numBytes; ++i)
            n = (n << 6) | ((uint32) (uint8) d[i] & 0x3f);

        return (juce_wchar) n;
    }

    static bool orvaneIsByteOfItsOwn (uint32 c) noexcept
    {
        return c >= 0xdc80 && c <= 0xdcff;
    }

    // JUCE's unmended reading of the value at d, for isValidString's verdict.
    static juce_wchar orvaneJuceValue (const CharType* d) noexcept
    {
        auto byte = (signed char) *d;

        if (byte >= 0)
            return (juce_wchar) (uint8) byte;

        uint32 n = (uint32) (uint8) byte;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        for (int i = 1; i <= numExtraValues; ++i)
        {
            auto nextByte = (uint32) (uint8) d[i];

            if ((nextByte & 0xc0) != 0x80)
                break;

            n <<= 6;
            n |= (nextByte & 0x3f);
        }

        return (juce_wchar) n;
    }

    CharType* data;
};
]=])
# Our code checks that it sees the mended header (framework/FolderListing.cpp).
orvane_mend_passage(UTF-8-pointer orvane_utf8_text "} // namespace juce\n" "} // namespace juce\n\n#define ORVANE_JUCE_UTF8_BYTES_KEPT 1\n")
set(orvane_utf8_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_CharPointer_UTF8.h")
orvane_write_if_changed("${orvane_utf8_copy}" "${orvane_utf8_text}")

# juce_core.h as a copy whose includes point at JUCE's folder, but for the
# mended pointer. Its folder comes first in every JUCE module's include
# directories, so <juce_core/juce_core.h> is the copy for JUCE's modules,
# the plug-ins' and test hosts' flavours and our code alike; a translation
# unit that got both would not compile (the class would be defined twice).
# The copy names the mended pointer relative to itself: its text must not
# hold the build folder. GCC knows a #pragma once header met again after a
# precompiled header by its checksum, and ccache hands one clone the
# precompiled header another clone made; a copy whose text differs between
# clones would be read twice and not compile.
file(READ "${orvane_juce_core}/juce_core.h" orvane_core_header_text)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${orvane_juce_core}/\\1\"" orvane_core_header_text "${orvane_core_header_text}")
orvane_mend_passage(UTF-8-pointer orvane_core_header_text
  "#include \"${orvane_utf8_header}\""
  "#include \"../../juce_CharPointer_UTF8.h\"")
string(FIND "${orvane_core_header_text}" "${CMAKE_BINARY_DIR}" orvane_core_header_at)
if(NOT orvane_core_header_at EQUAL -1)
  message(FATAL_ERROR "The mended juce_core.h names the build folder: clones would not share its precompiled headers")
endif()
set(orvane_mended_include "${CMAKE_BINARY_DIR}/juce_mended/include")
set(orvane_core_header_copy "${orvane_mended_include}/juce_core/juce_core.h")
orvane_write_if_changed("${orvane_core_header_copy}" "${orvane_core_header_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${orvane_utf8_header}" "${orvane_juce_core}/juce_core.h")
file(GLOB orvane_juce_module_folders LIST_DIRECTORIES true RELATIVE "${orvane_juce_core_modules}" "${orvane_juce_core_modules}/juce_*")
foreach(orvane_module ${orvane_juce_module_folders})
  if(TARGET ${orvane_module})
    get_target_property(orvane_module_includes ${orvane_module} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT orvane_module_includes)
      set(orvane_module_includes "")
    endif()
    set_property(TARGET ${orvane_module} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
      "${orvane_mended_include}" ${orvane_module_includes})
  endif()
endforeach()

file(READ "${orvane_juce_core}/juce_core.cpp" orvane_core_text)
orvane_mend_passage(UTF-8-pointer orvane_core_text "#include \"juce_core.h\"" "#include \"${orvane_core_header_copy}\"")
set(orvane_core_string_include "#include \"text/juce_String.cpp\"")
string(FIND "${orvane_core_text}" "${orvane_core_string_include}" orvane_core_at)
if(orvane_core_at EQUAL -1)
  message(FATAL_ERROR "JUCE's juce_core.cpp has changed: check the UTF-8 mend in cmake/OrvaneJuce.cmake")
endif()
string(REPLACE "${orvane_core_string_include}" "#include \"${orvane_string_copy}\"" orvane_core_text "${orvane_core_text}")
orvane_use_mended_module(UTF-8 "${orvane_juce_core}" "${orvane_core_text}" "${orvane_juce_core}/text/juce_String.cpp")

# JUCE 7.0.5's Linux window, mended in one place. Each window's peer runs a
# timer at the display's refresh rate that dispatches its deferred repaints,
# and at 100 Hz where the display reports no rate (Xvfb, VNC, many VMs): an
# application that shows nothing new wakes twice a hundred times a second
# for every window. The mended peer drops that timer to two firings a second
# while it has nothing to repaint, no paint in flight and no refresh listener,
# and brings it back to the full rate at the next repaint, whose dispatch
# then comes one refresh period later as before (a refresh listener added
# meanwhile gets the full rate from the next resting firing on). juce_gui_basics.cpp is
# compiled as a copy that includes the mended juce_linux_Windowing.cpp, for
# the application's JUCE and the plug-ins' alike.
get_target_property(orvane_juce_gui_modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(orvane_juce_gui "${orvane_juce_gui_modules}/juce_gui_basics")
file(READ "${orvane_juce_gui}/native/juce_linux_Windowing.cpp" orvane_windowing_text)
# The peer's repaint wakes a resting timer.
orvane_mend_passage(refresh-timer orvane_windowing_text [=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }
]=]
  [=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

        // Mended in the Orvane 2 build: a resting refresh timer runs again.
        if (vBlankResting)
        {
            vBlankResting = false;
            vBlankManager.startTimerHz (vBlankFrequencyHz);
        }
    }
]=])
# The repaint manager says when it has nothing to do.
orvane_mend_passage(refresh-timer orvane_windowing_text [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
]=]
  [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

        // Mended in the Orvane 2 build: no region waits and no paint is in flight.
        bool hasNothingToDo() const
        {
            return regionsNeedingRepaint.isEmpty()
                && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;
        }
]=])
# After a dispatch that left nothing to do the timer rests.
orvane_mend_passage(refresh-timer orvane_windowing_text [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]=]
  [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        // Mended in the Orvane 2 build: with nothing to repaint and nobody
        // listening, two firings a second (the repaint manager still lets
        // its image go after three seconds unused); the full rate again
        // once someone listens.
        const bool idle = vBlankListeners.isEmpty() && repainter != nullptr && repainter->hasNothingToDo();
        if (idle != vBlankResting)
        {
            vBlankResting = idle;
            if (idle)
                vBlankManager.startTimer (500);
            else
                vBlankManager.startTimerHz (vBlankFrequencyHz);
        }
    }
]=])
# The rate the timer returns to.
orvane_mend_passage(refresh-timer orvane_windowing_text [=[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
]=]
  [=[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);

            // Mended in the Orvane 2 build.
            vBlankFrequencyHz = frequencyToUse;
            vBlankResting = false;
]=])
orvane_mend_passage(refresh-timer orvane_windowing_text [=[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
]=]
  [=[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
    int vBlankFrequencyHz = 100;   // mended in the Orvane 2 build
    bool vBlankResting = false;
]=])
set(orvane_windowing_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_linux_Windowing.cpp")
orvane_write_if_changed("${orvane_windowing_copy}" "${orvane_windowing_text}")

# JUCE 7.0.5's Linux event loop, mended in one place. The loop serves the X
# connection only when its socket is readable, but every round trip to the
# server (the pointer's position for a menu's timer, the focus check) reads
# the events that came before the reply into Xlib's own queue, where they
# then wait, the socket empty, until the server next sends anything: a click
# or a key press that came during a round trip is served only at the next
# event, and when that is the key's release the note is lost. The mended loop
# asks the windowing code whether Xlib holds queued events before it polls,
# and serves the connection at once when it does. juce_events.cpp and the
# X window system are compiled as copies, for the application's JUCE and the
# plug-ins' alike (a plug-in whose host runs the loop keeps the host's).
get_target_property(orvane_juce_events_modules juce::juce_events INTERFACE_JUCE_MODULE_PATH)
set(orvane_juce_events "${orvane_juce_events_modules}/juce_events")
file(READ "${orvane_juce_events}/native/juce_linux_Messaging.cpp" orvane_messaging_text)
orvane_mend_passage(queued-events orvane_messaging_text [=[
            if (iter != pfds.end() && iter->fd == fd)
                pfds.erase (iter);
            else
                jassertfalse;
]=]
  [=[
            if (iter != pfds.end() && iter->fd == fd)
                pfds.erase (iter);
            else
                jassertfalse;

            if (fd == bufferedFd)
                bufferedCheck = nullptr;
]=])
orvane_mend_passage(queued-events orvane_messaging_text [=[
    bool sleepUntilNextEvent (int timeoutMs)
    {
        const ScopedLock sl (lock);
        return poll (pfds.data(), static_cast<nfds_t> (pfds.size()), timeoutMs) != 0;
    }
]=]
  [=[
    // Mended in the Orvane 2 build: input a source has already read into a
    // queue of its own counts as ready, and is not waited for.
    bool sleepUntilNextEvent (int timeoutMs)
    {
        const ScopedLock sl (lock);
        const auto buffered = bufferedCheck != nullptr && bufferedCheck (bufferedContext);
        const auto ready = poll (pfds.data(), static_cast<nfds_t> (pfds.size()), buffered ? 0 : timeoutMs) > 0;

        if (buffered)
        {
            const auto iter = getPollfd (bufferedFd);

            if (iter != pfds.end() && iter->fd == bufferedFd)
                iter->revents |= POLLIN;
        }

        return ready || buffered;
    }

    void setBufferedInputCheck (int fd, bool (*check) (void*), void* context)
    {
        const ScopedLock sl (lock);
        bufferedFd = fd;
        bufferedCheck = check;
        bufferedContext = context;
    }
]=])
orvane_mend_passage(queued-events orvane_messaging_text [=[
    ListenerList<LinuxEventLoopInternal::Listener> listeners;
};

JUCE_IMPLEMENT_SINGLETON (InternalRunLoop)
]=]
  [=[
    ListenerList<LinuxEventLoopInternal::Listener> listeners;

    int bufferedFd = -1;
    bool (*bufferedCheck) (void*) = nullptr;
    void* bufferedContext = nullptr;
};

JUCE_IMPLEMENT_SINGLETON (InternalRunLoop)

// Mended in the Orvane 2 build: the windowing code names its connection's
// descriptor and how to ask whether events wait in its own queue.
void orvaneSetBufferedInputCheck (int fd, bool (*check) (void*), void* context)
{
    if (auto* runLoop = InternalRunLoop::getInstanceWithoutCreating())
        runLoop->setBufferedInputCheck (fd, check, context);
}
]=])
set(orvane_messaging_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_linux_Messaging.cpp")
orvane_write_if_changed("${orvane_messaging_copy}" "${orvane_messaging_text}")

file(READ "${orvane_juce_events}/juce_events.cpp" orvane_events_text)
orvane_mend_passage(queued-events orvane_events_text "#include \"native/juce_linux_Messaging.cpp\"" "#include \"${orvane_messaging_copy}\"")
orvane_use_mended_module(queued-events "${orvane_juce_events}" "${orvane_events_text}" "${orvane_juce_events}/native/juce_linux_Messaging.cpp")

# The X window system names its connection to the mended event loop (below).
file(READ "${orvane_juce_gui}/native/x11/juce_linux_XWindowSystem.cpp" orvane_xwindows_text)
orvane_mend_passage(queued-events orvane_xwindows_text [=[
                                            } while (display != nullptr);
                                        });

    return true;
}
]=]
  [=[
                                            } while (display != nullptr);
                                        });

    // Mended in the Orvane 2 build: events a round trip read into Xlib's
    // queue are served without waiting for the socket.
    orvaneSetBufferedInputCheck (X11Symbols::getInstance()->xConnectionNumber (display),
                                 [] (void* d) { return QLength (static_cast<::Display*> (d)) > 0; },
                                 display);

    return true;
}
]=])
orvane_mend_passage(queued-events orvane_xwindows_text "namespace juce\n{\n" "namespace juce\n{\nvoid orvaneSetBufferedInputCheck (int fd, bool (*check) (void*), void* context);\n")

# And in one place more: without DISPLAY JUCE connected to ":0.0", which may
# be another user's server (its refusal printed twice, the connection tried
# twice), and a plug-in loaded by a host that has no display, or was not
# given one, did so as soon as it was loaded. The mended window system opens
# no display then: JUCE goes on without one, as where no server runs.
orvane_mend_passage(no-display orvane_xwindows_text [=[
    String displayName (getenv ("DISPLAY"));

    if (displayName.isEmpty())
        displayName = ":0.0";
]=]
  [=[
    String displayName (getenv ("DISPLAY"));

    // Mended in the Orvane 2 build: no DISPLAY, no display.
    if (displayName.isEmpty())
        return false;
]=])
set(orvane_xwindows_copy "${CMAKE_BINARY_DIR}/juce_mended/juce_linux_XWindowSystem.cpp")
orvane_write_if_changed("${orvane_xwindows_copy}" "${orvane_xwindows_text}")

file(READ "${orvane_juce_gui}/juce_gui_basics.cpp" orvane_gui_text)
set(orvane_gui_windowing_include "#include \"native/juce_linux_Windowing.cpp\"")
string(FIND "${orvane_gui_text}" "${orvane_gui_windowing_include}" orvane_gui_at)
if(orvane_gui_at EQUAL -1)
  message(FATAL_ERROR "JUCE's juce_gui_basics.cpp has changed: check the refresh-timer mend in cmake/OrvaneJuce.cmake")
endif()
string(REPLACE "${orvane_gui_windowing_include}" "#include \"${orvane_windowing_copy}\"" orvane_gui_text "${orvane_gui_text}")
orvane_mend_passage(queued-events orvane_gui_text "#include \"native/x11/juce_linux_XWindowSystem.cpp\"" "#include \"${orvane_xwindows_copy}\"")
orvane_use_mended_module(refresh-timer "${orvane_juce_gui}" "${orvane_gui_text}"
  "${orvane_juce_gui}/native/juce_linux_Windowing.cpp" "${orvane_juce_gui}/native/x11/juce_linux_XWindowSystem.cpp")

# JUCE's modules compile their sources into every target that links them.
# Here they compile only where the libraries above (and the VST3 test host)
# say: each module's sources, mended ones included, are kept in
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
