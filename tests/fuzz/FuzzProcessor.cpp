/*
 * Implements the processor rig that the harnesses share. Its constructor prepares the processor at
 * 48 kHz for the rig's 128-sample stereo buffer and delivers what preparation queued. The two
 * checks look at the engine after a harness has loaded a sound. expectSaneEngine bounds every
 * parameter and plays a short note over four blocks; expectRecapturable saves the sound as a
 * preset file, applies it again and compares captures. rig() runs startUp before building its
 * static instance, so the sandbox exists before the processor is made.
 */
#include "tests/fuzz/FuzzProcessor.h"

#include "framework/XmlBlob.h"
#include "presets/ZEKPresetEntry.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/presets/PresetTestSupport.h"

#include <cmath>

namespace fuzz
{
namespace
{
// Index of the one parameter whose value may go up to 320 instead of 1.0.
constexpr int tempoParameter = 637;
}

ProcessorRig::ProcessorRig()
{
    // The block size is the buffer's 128 samples, the same buffer processBlock is later given.
    real->prepareToPlay (48000.0, buffer.getNumSamples());
    // Delivers what preparation posted, so the first harness input starts with nothing pending.
    deliverQueued();
}

void ProcessorRig::expectSaneEngine (const juce::String& after)
{
    for (int i = 0; i < OrvaneAudioProcessor::numParameters; ++i)
    {
        // The preset tempo is kept in beats per minute, the rest normalised.
        const float top = i == tempoParameter ? 320.0f : 1.0f;
        const float v = real->getParameterValue (i);
        FUZZ_CHECK (std::isfinite (v) && v >= 0.0f && v <= top,
                    after + ": parameter " + juce::String (i) + " = " + juce::String (v));
    }

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The second note starts 17 samples into the first block, so a note-on inside a block is
    // covered as well.
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 60), 17);
    for (int block = 0; block < 4; ++block)
    {
        // Block 3, the last of blocks 0 to 3, releases both notes, so the release stage also runs
        // under the finiteness check.
        if (block == 3)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 67), 1);
        }
        buffer.clear();
        real->processBlock (buffer, midi);
        // Clearing after each block means the note-ons are sent in block 0 only.
        midi.clear();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                FUZZ_CHECK (std::isfinite (samples[s]), after + ": sample " + juce::String (s) + " of block "
                                                            + juce::String (block) + " is " + juce::String (samples[s]));
        }
    }
    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    // All-notes-off leaves no voice sounding into the next input's checks; queued messages are
    // then delivered for the same reason.
    real->processBlock (buffer, allOff);
    deliverQueued();
}

void ProcessorRig::expectRecapturable (const juce::String& after)
{
    // Saved as the library saves a preset, read back as a load reads it.
    auto& manager = library();
    ZEKPresetEntry record;
    const auto file = root().getChildFile ("Saved.op2");
    FUZZ_CHECK (manager.writePresetFileTo (record, file), after + ": the sound is saved");
    juce::MemoryBlock bytes;
    FUZZ_CHECK (file.loadFileAsData (bytes), after + ": the saved file is there");
    const auto document = readXmlBlob (bytes.getData(), (int) bytes.getSize());
    FUZZ_CHECK (document != nullptr, after + ": the saved file reads back");

    // before is taken from the engine as it stands. clearConnections then empties the connections,
    // so the apply must rebuild them rather than find them left over.
    const auto before = presettest::capture (manager, *real, engine());
    engine().clearConnections();
    const auto result = manager.applyPresetXml (*document);
    deliverQueued();
    FUZZ_CHECK (result.applied, after + ": the saved sound applies");
    // Any dropped or clamped value means the load did not take the saved file exactly as written.
    FUZZ_CHECK (result.dropped == 0 && result.clamped == 0,
                after + ": dropped " + juce::String (result.dropped) + ", clamped " + juce::String (result.clamped));
    const auto again = presettest::capture (manager, *real, engine());
    FUZZ_CHECK (again == before, after + ": applied again it differs\n" + presettest::describeDifference (again, before));
}

ProcessorRig& rig()
{
    // startUp returns at once after its first call, so every caller of rig may make this call.
    startUp();
    static ProcessorRig instance;
    return instance;
}
} // namespace fuzz
