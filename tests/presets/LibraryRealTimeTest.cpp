#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>

using namespace librarytest;

namespace
{
// Times this thread gave up the processor of its own accord (waiting on a
// lock, sleeping, blocking I/O); being preempted does not count.
long voluntarySwitches()
{
    struct rusage usage {};
    ::getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}
} // namespace

// Loads on the message thread while the audio thread renders: the render
// neither waits for a load nor allocates, and nothing breaks.
TEST (LibraryRealTime, FiftyLoadsWhileTheAudioRuns)
{
    testsupport::TempFolder root;
    for (const char* name : { "A.op2", "B.op2" })
    {
        Preset preset;
        preset.fullSound = true;
        preset.attack = name[0] == 'A' ? 0.0f : 0.3f;
        writePreset (root.getFile(), "User", name, preset);
    }
    RealProcessor processor (root.getFile());
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> started { false }, stop { false };
    std::atomic<size_t> allocations { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<int64_t> longestMicroseconds { 0 };
    std::atomic<long> waits { 0 };
    float peak = 0.0f;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        // Loads stop every note (the arpeggiator reset): strike new ones now
        // and then. The buffers are filled before counting starts.
        juce::MidiBuffer notes, none;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 67, 0.8f), 10);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
        notes.addEvent (juce::MidiMessage::noteOff (1, 67), 210);
        none.ensureSize (256);

        const testsupport::ScopedAllocationCount counting;
        while (! stop.load())
        {
            auto& midi = blocks.load() % 8 == 0 ? notes : none;
            const auto t0 = std::chrono::steady_clock::now();
            const long switchesBefore = voluntarySwitches();
            processor->processBlock (buffer, midi);
            waits += voluntarySwitches() - switchesBefore;
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now() - t0).count();
            if (elapsed > longestMicroseconds.load())
                longestMicroseconds.store (elapsed);

            peak = std::max (peak, buffer.getMagnitude (0, 256));
            ++blocks;
            started.store (true);
        }
        allocations.store (counting.count());
    });

    while (! started.load())
        std::this_thread::yield();

    auto& library = processor.library();
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ (library.loadPreset ((i + 1) % 2), 4) << i;
        if (i % 10 == 9)
            deliverQueued();
    }

    const int blocksBefore = blocks.load();
    while (blocks.load() < blocksBefore + 20)
        std::this_thread::yield();
    stop.store (true);
    audio.join();
    deliverQueued();

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_GT (blocks.load(), 50);
    EXPECT_GT (peak, 0.0f);
    // A render that waited for a load (a lock, a file, the allocator's lock)
    // would have slept inside processBlock. Counted by the kernel, this holds
    // however loaded the machine is; being preempted is not sleeping. The
    // longest block is recorded only: on a busy machine its wall time says
    // more about the scheduler than about the render.
    RecordProperty ("longest_block_us", (int) longestMicroseconds.load());
    RecordProperty ("waits_in_blocks", (int) waits.load());
    EXPECT_EQ (waits.load(), 0) << "the audio thread slept inside a block";
    EXPECT_EQ (library.getCurrentPreset()->name, "A");
}
