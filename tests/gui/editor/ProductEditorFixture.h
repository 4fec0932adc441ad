#pragma once

// The product editor on the real processor and the real library: the
// application files reset, "settings.xml" written with OpenGL off (and any
// other values a test gives), presets written into a fresh root, then the
// processor and the editor it makes. The editor's look-and-feel goes with
// it; the test environment's own is put back each time an editor is deleted.

#include "gui/editor/OrvaneAudioProcessorEditor.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/DesktopHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class OrvaneMainPanel;

namespace editortest
{
using Values = std::vector<std::pair<juce::String, juce::String>>;

// The settings file text holding these values, in order.
juce::String settingsText (const Values& values);

// Key-value pairs of the settings file on disk, in file order.
Values valuesInFile (const juce::File& file);

class ProductEditorFixture : public ::testing::Test
{
protected:
    ProductEditorFixture();
    ~ProductEditorFixture() override;

    // Writes the settings (OpenGL off first unless `values` says otherwise)
    // and `presetNames` into bank "User", then makes processor and editor.
    void start (const Values& values = {}, const juce::StringArray& presetNames = {});

    OrvaneAudioProcessor& processor() { return **real; }
    OrvaneAudioProcessorEditor& editor() { return *productEditor; }
    OrvaneMainPanel& mainPanel();
    OrvanePresetManager& library() { return real->library(); }

    // Puts the editor on the desktop for peer-injected input.
    juce::ComponentPeer& show();

    // Deletes the editor (the processor stays) and puts the environment's
    // look-and-feel back.
    void deleteEditor();
    // A new editor of the same processor.
    OrvaneAudioProcessorEditor& reopenEditor();

    static juce::File settingsFile();

    testsupport::TempFolder presetRoot;
    std::unique_ptr<librarytest::RealProcessor> real;
    OrvaneAudioProcessorEditor* productEditor = nullptr;
    std::unique_ptr<guitest::DesktopHost> host;
};
} // namespace editortest
