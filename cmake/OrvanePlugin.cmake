# The plug-ins: Orvane2.vst3 and Orvane2.lv2, both from createPluginFilter.
#
# The plug-ins' JUCE flavour (JUCE_STANDALONE_APPLICATION=0, the plug-in
# client) is the plug-ins' shared-code library; both formats link it. It
# compiles only the plug-in client's own sources: JUCE's modules come from
# orvane_juce_common and orvane_juce_unhosted, compiled once for the
# application and the plug-ins (OrvaneJuce.cmake), and the devices are left
# out. The project's libraries are compiled once and linked by the
# application and the plug-ins alike: a target whose ORVANE_JUCE_FLAVOUR
# property is "plugin" gets its JUCE from the shared code instead of
# orvane_juce (see ORVANE_JUCE_LINK in OrvaneTargets.cmake).
#
# The settings that change what JUCE's headers declare are the shared ones
# (ORVANE_JUCE_SHARED_DEFINITIONS in OrvaneJuce.cmake), so the project's
# objects mean the same thing in both; what differs is only inside JUCE's own
# sources (no audio or MIDI devices, no JACK, no ALSA).

# What the plug-ins link instead of orvane_juce: the system libraries JUCE
# needs; JUCE itself comes from the shared code.
add_library(orvane_juce_plugin_deps INTERFACE)
pkg_check_modules(ORVANE_PLUGIN_DEPS REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(orvane_juce_plugin_deps INTERFACE
  PkgConfig::ORVANE_PLUGIN_DEPS ZLIB::ZLIB PNG::PNG JPEG::JPEG dl rt pthread)

if(NOT ORVANE_BUILD_PLUGINS)
  return()
endif()

# JUCE writes the LV2 manifest by loading the built plug-in into a small
# generator program after the link. Ours is JUCE's generator plus a throwaway
# home folder, so building never touches the builder's own library folders.
# (juce_add_plugin uses a target of this name when one exists.)
find_package(Threads REQUIRED)
get_target_property(orvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
add_executable(juce_lv2_helper
  "${orvane_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp"
  "${PROJECT_SOURCE_DIR}/app/plugin/Lv2ManifestSandbox.cpp")
target_compile_features(juce_lv2_helper PRIVATE cxx_std_17)
target_link_libraries(juce_lv2_helper PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
# An instrumented plug-in loads only into a process that has the sanitizer
# runtime from its start. The generator is a build step, not a test: it does
# not look for leaks (the host tests do).
if(ORVANE_SANITIZE)
  target_link_options(juce_lv2_helper PRIVATE -fsanitize=address,undefined,float-cast-overflow)
  target_compile_definitions(juce_lv2_helper PRIVATE ORVANE_MANIFEST_WITHOUT_LEAK_CHECK=1)
endif()
if(ORVANE_TSAN)
  target_link_options(juce_lv2_helper PRIVATE -fsanitize=thread)
endif()

set(ORVANE_LV2_URI "https://zek.invalid/plugins/orvane2")

juce_add_plugin(orvane_plugin
  PRODUCT_NAME "Orvane2"
  COMPANY_NAME "ZEK"
  # Absolute IRIs: the LV2 description writes them as its maintainer's
  # homepage and mailbox, and a host reads a bare address (or nothing) there
  # as a path relative to the description file.
  COMPANY_WEBSITE "https://zek.invalid"
  COMPANY_EMAIL "mailto:plugins@zek.invalid"
  VERSION "${PROJECT_VERSION}"
  PLUGIN_MANUFACTURER_CODE Zekx
  PLUGIN_CODE Orv2
  LV2URI "${ORVANE_LV2_URI}"
  DESCRIPTION "Orvane 2 polyphonic synthesizer"
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE
  VST3_CATEGORIES Instrument Synth
  FORMATS VST3 LV2)

# JUCE's LV2 wrapper defaults the URI to the product name before it reads the
# URI juce_add_plugin wrote, so the plug-in would call itself "Orvane2".
target_compile_definitions(orvane_plugin_LV2 PRIVATE JucePlugin_LV2URI="${ORVANE_LV2_URI}")

# A plug-in wrapper that is patched (cmake/juce-patches) is compiled from its
# patched copy (OrvaneJuce.cmake), in its format's bundle, instead of JUCE's
# source for it.
foreach(orvane_wrapper VST3/juce_VST3_Wrapper.cpp LV2/juce_LV2_Client.cpp)
  string(REGEX MATCH "^[^/]+" orvane_format "${orvane_wrapper}")
  if(DEFINED ORVANE_JUCE_COPY_juce_audio_plugin_client/${orvane_wrapper})
    set_source_files_properties(
      "${orvane_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_${orvane_format}.cpp"
      PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(orvane_plugin_${orvane_format} PRIVATE
      "${ORVANE_JUCE_COPY_juce_audio_plugin_client/${orvane_wrapper}}")
  endif()
endforeach()

# Each bundle links the plug-ins' entry (orvane_plugin_entry, entry/), which
# installs the product's parts.
set_target_properties(orvane_plugin PROPERTIES ORVANE_JUCE_FLAVOUR plugin)
foreach(format VST3 LV2)
  set_target_properties(orvane_plugin_${format} PROPERTIES ORVANE_JUCE_FLAVOUR plugin)
  target_link_libraries(orvane_plugin_${format} PRIVATE orvane_plugin_entry)
  # Only the format's entry points are exported. Everything from the archives
  # (the project's code, JUCE's shared code) stays inside the module: exported,
  # it could bind to another module's copy, and the compiler's unique symbols
  # among it would make the module impossible to unload.
  target_link_options(orvane_plugin_${format} PRIVATE "-Wl,--exclude-libs,ALL"
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/app/plugin/PluginExports.map")
  set_property(TARGET orvane_plugin_${format} APPEND PROPERTY
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/app/plugin/PluginExports.map")
endforeach()

target_compile_definitions(orvane_plugin PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  # A plug-in never opens an audio or MIDI device of its own.
  JUCE_JACK=0
  JUCE_ALSA=0
  ${ORVANE_JUCE_SHARED_DEFINITIONS}
  JUCE_VST3_CAN_REPLACE_VST2=0
  # VST3 parameter ids are the parameter indexes. JUCE's default for a
  # processor without parameter objects hashes the index text, which gives
  # indexes 10-99 the ids 1567-1824: the very ids its MIDI-controller
  # stand-ins (650 + 1 + channel x 130 + controller) take, so a host would
  # automate a controller when it meant a parameter.
  JUCE_FORCE_USE_LEGACY_PARAM_IDS=1)

target_link_libraries(orvane_plugin
  PRIVATE
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::juce_core
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    # The product editor draws through an OpenGL context.
    juce::juce_opengl
    juce::juce_recommended_config_flags
  PUBLIC
    orvane_presets orvane_app orvane_engine orvane_catalogue orvane_dsp orvane_framework
    orvane_juce_plugin_deps orvane_juce_unhosted orvane_juce_common)

# JUCE's shared code comes again after the project's libraries on a plug-in's
# link line: the linker takes from an archive only what is missing when it
# reaches it, and the project's GUI needs modules (OpenGL) the wrapper never
# asks for.
target_link_libraries(orvane_juce_plugin_deps INTERFACE
  "$<$<STREQUAL:$<TARGET_PROPERTY:ORVANE_JUCE_FLAVOUR>,plugin>:orvane_plugin>")

# The bundles are build/plugins/VST3/Orvane2.vst3 and build/plugins/LV2/Orvane2.lv2;
# the tests load them from there.
set_target_properties(orvane_plugin PROPERTIES
  ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins"
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins")
set(ORVANE_VST3_BUNDLE "${CMAKE_BINARY_DIR}/plugins/VST3/Orvane2.vst3")
set(ORVANE_LV2_BUNDLE "${CMAKE_BINARY_DIR}/plugins/LV2/Orvane2.lv2")

# cmake --install puts them where Linux hosts look for system-wide plug-ins:
# <prefix>/lib/vst3 and <prefix>/lib/lv2 (never a multiarch folder, which VST3
# hosts do not search).
install(DIRECTORY "${ORVANE_VST3_BUNDLE}"
        DESTINATION "lib/vst3" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${ORVANE_LV2_BUNDLE}"
        DESTINATION "lib/lv2" USE_SOURCE_PERMISSIONS)
