#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <time.h>

namespace library_real_time_test
{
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

// CPU time this thread has used; it does not grow while the thread is
// preempted or blocked.
int64_t threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000 + t.tv_nsec / 1000;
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
    std::atomic<int64_t> longestMicroseconds { 0 }, cpuMicroseconds { 0 };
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
            const auto t0 = threadCpuMicroseconds();
            const long switchesBefore = voluntarySwitches();
            processor->processBlock (buffer, midi);
            waits += voluntarySwitches() - switchesBefore;
            const auto elapsed = threadCpuMicroseconds() - t0;
            cpuMicroseconds += elapsed;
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
        ASSERT_EQ (library.loadPreset ((i + 1) % 2), LoadResult::loaded) << i;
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
    // A render that waited for a load would block on its lock (a voluntary
    // switch) at the loads' edits. Switches do not count preemption, so the
    // check holds on a busy machine, where a per-block clock bound does not:
    // even a block's CPU time there can take in tens of milliseconds stolen
    // by the host now and then, so only the mean is bounded (256 samples at
    // 48 kHz are 5.3 ms). A stray switch or two (memory pressure) is allowed.
    const auto meanMicroseconds = cpuMicroseconds.load() / std::max (1, blocks.load());
    RecordProperty ("longest_block_cpu_us", (int) longestMicroseconds.load());
    RecordProperty ("mean_block_cpu_us", (int) meanMicroseconds);
    RecordProperty ("waits", (int) waits.load());

    EXPECT_LE (waits.load(), 2);
    EXPECT_LT (meanMicroseconds, 5333);
    EXPECT_EQ (library.getCurrentPreset()->name, "A");
}
} // namespace library_real_time_test
