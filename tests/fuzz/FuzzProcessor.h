#pragma once

#include "app/OrvaneAudioProcessor.h"
#include "presets/OrvanePresetManager.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/TempFolder.h"

// The audio processor with the real preset library over an application root
// of its own, made once per harness process, and the checks the harnesses
// that load sounds share.
namespace fuzz
{
class ProcessorRig
{
public:
    ProcessorRig();

    const juce::File& root() const { return folder.getFile(); }
    OrvaneAudioProcessor& processor() { return *real; }
    OrvanePresetManager& library() { return real.library(); }
    OrvaneSynthesizer& engine() { return *real->getSynthesizerObject(); }

    // Every parameter finite and in its range; a note played for a few
    // blocks gives finite output, and the note is released again.
    void expectSaneEngine (const juce::String& after);

    // The sound now in the engine, written as a preset and applied again,
    // leaves the engine exactly as it was.
    void expectRecapturable (const juce::String& after);

private:
    testsupport::TempFolder folder;
    librarytest::RealProcessor real { folder.getFile() };
    juce::AudioBuffer<float> buffer { 2, 128 };
};

// The one rig of this process.
ProcessorRig& rig();
} // namespace fuzz
