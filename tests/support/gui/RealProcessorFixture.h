#pragma once

#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/TestEditor.h"

#include <gtest/gtest.h>

// The editor base on the real processor: the real library over a fresh
// preset root, the factory wavetables in the application's folder, no
// mapping or settings file left by an earlier test, and the test editor made
// by the processor's own createEditorIfNeeded (so it is the active editor
// and the processor's forwarding finds it).
namespace guitest
{
class RealProcessorFixture : public ::testing::Test
{
protected:
    RealProcessorFixture();
    ~RealProcessorFixture() override;

    OrvaneAudioProcessor& processor() { return *real; }

    // The active editor, made on first use.
    TestEditor& editor();

    // Deletes the editor (the processor stays).
    void deleteEditor();

    // Delivers everything queued, the real-time route included.
    static void deliver() { librarytest::deliverQueued(); }

    TestEditorInstall install;
    testsupport::TempFolder presetRoot;
    librarytest::RealProcessor real;
};
} // namespace guitest
