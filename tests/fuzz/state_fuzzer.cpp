// The processor state a host hands back, through setStateInformation and
// processBlock: the engine stays sane and finite, its sound written and
// applied again is unchanged, and the state it then reports reads back to
// the same state. The same bytes as the standalone keeps them at quit go
// through its check and, when accepted, its restore at start.
#include "app/OscServer.h"
#include "app/ZEKPresetManagerInterface.h"
#include "app/standalone/SavedSound.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

// The processor starts once, before the first input and outside its time limit.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    auto& rig = fuzz::rig();
    auto& processor = rig.processor();

    processor.setStateInformation (data, (int) size);
    fuzz::deliverQueued();
    rig.expectSaneEngine ("the state");
    rig.expectRecapturable ("the state");

    juce::MemoryBlock first;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    fuzz::deliverQueued();
    juce::MemoryBlock second;
    processor.getStateInformation (second);
    FUZZ_CHECK (first == second, "the state reported reads back to the same state\n" + first.toString() + "\n"
                                     + second.toString());

    // The standalone's start reads the same bytes from its preferences and
    // applies what it accepts through the library.
    if (auto* library = processor.getPresetManager())
    {
        const auto reading = savedsound::read (juce::MemoryBlock (data, size).toBase64Encoding());
        if (reading.isUsable())
        {
            savedsound::restore (processor, *library, reading);
            fuzz::deliverQueued();
            rig.expectSaneEngine ("the state at the standalone's start");
        }
    }

    // A state may start the OSC server on any port; keep the next input's
    // start clean and hold no port between inputs.
    if (auto* server = processor.getOscServerObject())
        server->stop();
    return 0;
}
