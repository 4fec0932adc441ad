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
