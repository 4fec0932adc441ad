#include "app/OrvaneAudioProcessor.h"
#include "tests/presets/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace threaded_state_restore_test
{
using namespace librarytest;

namespace
{
juce::MemoryBlock stateOf (OrvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

// A plug-in host may restore its project's state on a thread of its own while
// the audio thread renders. The restore writes every parameter value the
// render reads; under ThreadSanitizer (scripts/tsan.sh) any of them read as a
// plain float is reported. Everywhere: the output stays finite and the last
// state restored is the one kept.
TEST (ThreadedStateRestore, StatesRestoredOnAnotherThreadWhileTheAudioRuns)
{
    testsupport::TempFolder root;
    for (const char* name : { "A.op2", "B.op2" })
    {
        Preset preset;
        preset.fullSound = true;
        preset.attack = name[0] == 'A' ? 0.0f : 0.6f;
        writePreset (root.getFile(), "User", name, preset);
    }
    RealProcessor processor (root.getFile());
    processor->prepareToPlay (48000.0, 256);

    auto& library = processor.library();
    // The library starts on A (7 would say it is already current).
    ASSERT_EQ (library.loadPreset (1), LoadResult::loaded);
    deliverQueued();
    const auto stateB = stateOf (*processor);
    const float attackB = processor->getParameter (attackParameter);
    ASSERT_EQ (library.loadPreset (0), LoadResult::loaded);
    deliverQueued();
    const auto stateA = stateOf (*processor);
    const float attackA = processor->getParameter (attackParameter);
    ASSERT_NE (stateA, stateB);
    ASSERT_NE (attackA, attackB);

    std::atomic<bool> started { false }, stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer notes, none;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 3);
        none.ensureSize (256);
        while (! stop.load())
        {
            // Restores stop the notes: strike them again now and then.
            processor->processBlock (buffer, blocks.load() % 4 == 0 ? notes : none);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite.store (false);
            ++blocks;
            started.store (true);
        }
    });
    while (! started.load())
        std::this_thread::yield();

    // Not the message thread: a host's loader thread.
    std::thread restorer ([&]
    {
        for (int i = 0; i < 20; ++i)
        {
            const auto& state = i % 2 == 0 ? stateB : stateA;
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
    });
    restorer.join();

    const int blocksBefore = blocks.load();
    while (blocks.load() < blocksBefore + 10)
        std::this_thread::yield();
    stop.store (true);
    audio.join();
    deliverQueued();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (processor->getParameter (attackParameter), attackA);
    EXPECT_EQ (stateOf (*processor), stateA);
}
} // namespace threaded_state_restore_test
