#include "tests/engine/EngineTestSupport.h"

#include "engine/SliceGuard.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <time.h>

namespace real_time_test
{
using enginetest::Engine;
using Clock = std::chrono::steady_clock;

namespace
{
// One slice at the 48 kHz device rate.
constexpr long slicePeriodNs = static_cast<long> (32 * 1.0e9 / enginetest::deviceRate);

// CPU time this thread has used. Unlike the wall clock it does not grow while
// the thread is preempted on a loaded machine; a virtual machine's host may
// still charge a stolen stretch to one call now and then, so the tests bound
// means and shares of calls, never a single call. A thread blocked on a lock
// uses none, so the tests pair it with counting calls that complete while
// the lock is held.
long threadCpuNs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long> (t.tv_sec) * 1000000000L + static_cast<long> (t.tv_nsec);
}

// A patch with sources, envelopes, modulators, a filter and master effects
// switched on, so that every module family takes part in the render.
void switchOnAPatch (Engine& engine, int polyphony)
{
    engine.applyDefaults();
    engine.setting (ZEKSynthesizer::voicePolyphony, static_cast<float> (polyphony));
    engine.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 0.8f);
    engine.setting (ZEKSynthesizer::presetBpm, 120.0f);

    for (int id : { 2, 3, 7, 11, 15, 29, 31, 28, 40, 46, 47, 51, 56, 42, 60, 70, 79, 90 })
        engine.setActive (id, true);
}

// Plays like the audio processor: each 32-sample slice first takes the slice
// guard (arpeggiator and engine locks, try-locked), runs the slice's own events
// inside it (or keeps them for the next slice that gets it) and renders.
class AudioThread
{
public:
    using SliceEvents = std::function<void (int slice)>;

    AudioThread (Engine& e, SliceEvents events, bool pacedToRealTime)
        : engine (e), onSlice (std::move (events)), paced (pacedToRealTime)
    {
    }

    ~AudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<long> slices { 0 };
    std::atomic<long> zeroSlices { 0 };          // output slices that were all zeros
    std::atomic<long> nonFinite { 0 };
    // Calls whose slice was silent, with the CPU time they took.
    std::atomic<long> silentCalls { 0 };
    std::atomic<long> silentCallsCpuNs { 0 };
    std::atomic<long> slowSilentCalls { 0 };          // above a quarter of a slice period
    std::atomic<long> eventsRun { 0 };
    std::atomic<bool> lastSliceWasZero { false };

private:
    void run()
    {
        const AudioThreadMarker marker;
        float left[32], right[32];
        float* channels[2] = { left, right };
        int pendingSlice = -1;
        const auto begin = Clock::now();

        for (int slice = 0; running; ++slice)
        {
            if (paced)
            {
                const auto due = begin + std::chrono::microseconds (static_cast<long> (slice * 32 * 1.0e6 / enginetest::deviceRate));
                std::this_thread::sleep_until (due);
            }

            const long cpu0 = threadCpuNs();
            const auto silent0 = engine->getNumSilentSlices();
            {
                const SliceGuard guard (nullptr, &engine->getArpeggiator()->getLock(), &engine->getEngineLock());
                if (pendingSlice < 0)
                    pendingSlice = slice;
                if (guard.isLocked() && onSlice)
                {
                    onSlice (pendingSlice);
                    pendingSlice = -1;
                    ++eventsRun;
                }
                engine->render (channels, 32);
            }
            if (engine->getNumSilentSlices() != silent0)
            {
                const long cpuNs = threadCpuNs() - cpu0;
                ++silentCalls;
                silentCallsCpuNs += cpuNs;
                if (cpuNs > slicePeriodNs / 4)
                    ++slowSilentCalls;
            }

            bool zero = true;
            for (int i = 0; i < 32; ++i)
            {
                if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                    ++nonFinite;
                zero = zero && left[i] == 0.0f && right[i] == 0.0f;
            }
            if (zero)
                ++zeroSlices;
            lastSliceWasZero = zero;
            ++slices;
        }
    }

    Engine& engine;
    SliceEvents onSlice;
    const bool paced;
    std::atomic<bool> running { false };
    std::thread thread;
};

// Renders on this thread until every note voice is free (at most `seconds`).
bool renderUntilAllFree (Engine& engine, double seconds)
{
    const int calls = static_cast<int> (seconds * enginetest::deviceRate / 32);
    for (int c = 0; c < calls; ++c)
    {
        bool anyBusy = false;
        for (int v = 0; v < 32; ++v)
            anyBusy = anyBusy || engine.voice (v)->note >= 0;
        if (! anyBusy)
            return true;
        engine.render (32);
    }
    return false;
}
} // namespace

// (a) A steady render allocates nothing: notes on and off, pitch wheel,
// engine settings and connection amounts, all from the audio thread.
TEST (RealTime, SteadyRenderAllocatesNothing)
{
    Engine engine;
    switchOnAPatch (engine, 16);
    auto* lfoToCutoff = engine->addConnection (engine.id (46), 0, engine.id (29), 1, 0, 0.5f);
    auto* envelopeToVca = engine->addConnection (engine.id (3), 0, engine.id (41), 1, 0, 1.0f);
    ASSERT_NE (lfoToCutoff, nullptr);
    ASSERT_NE (envelopeToVca, nullptr);

    std::size_t allocations = 0;
    long slicesCounted = 0;

    std::thread audio ([&]
    {
        const AudioThreadMarker marker;
        float left[32], right[32];
        float* channels[2] = { left, right };

        auto slice = [&] (int n)
        {
            const int note = 36 + (n * 7) % 48;
            if (n % 3 == 0)
                engine->noteOn (1, note, 0.8f);
            if (n % 5 == 0)
                engine->noteOff (1, 36 + ((n - 15) * 7) % 48, true);
            if (n % 4 == 0)
                engine->pitchWheel (1, (n * 97) % 16384);
            if (n % 6 == 0)
                engine->setParameter (92, ZEKSynthesizer::masterVolume, 3, 0.5f, 0.5f + 0.3f * (float) (n % 2));
            if (n % 10 == 0)
                engine->setParameter (92, ZEKSynthesizer::presetBpm, 3, 0.5f, 100.0f + (float) (n % 40));
            if (n % 8 == 0)
                engine->setConnectionAmount (*lfoToCutoff, 0.25f + 0.5f * (float) (n % 2));
            if (n % 50 == 0)
                engine->setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.5f, 12.0f + (float) (n % 4));
            if (n % 9 == 0)
                engine->allNotesOff (0, true);
            engine->render (channels, 32);
        };

        // Warm-up: the first uses of every path (rings, tempo push, queues).
        for (int n = 0; n < 3000; ++n)
            slice (n);

        testsupport::ScopedAllocationCount count;
        for (int n = 3000; n < 3000 + 4 * 1500; ++n)   // four seconds at 48 kHz
        {
            slice (n);
            ++slicesCounted;
        }
        allocations = count.count();
    });
    audio.join();

    EXPECT_EQ (slicesCounted, 6000);
    EXPECT_EQ (allocations, 0u);
}

// (b) Another thread holds the engine lock for 50 ms: the render neither
// waits nor crashes, those slices are silent, and the sound comes back.
TEST (RealTime, HeldEngineLockGivesSilentSlicesNotAWait)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    std::array<float, 128> one;
    one.fill (1.0f);
    engine.effectVoice()->setOutputPointer (one.data(), 0);
    engine.effectVoice()->setOutputPointer (one.data(), 1);
    engine.render (4800);

    AudioThread audio (engine, nullptr, false);
    audio.start();
    while (audio.slices.load() < 100)
        std::this_thread::yield();
    EXPECT_EQ (audio.zeroSlices.load(), 0);

    const auto silentBefore = engine->getNumSilentSlices();
    long zeroDuringHold = 0, callsDuringHold = 0;
    {
        const EngineLock::ScopedLockType edit (engine->getEngineLock());
        audio.silentCalls = 0;
        audio.silentCallsCpuNs = 0;
        audio.slowSilentCalls = 0;
        const auto zeroBefore = audio.zeroSlices.load();
        const auto callsBefore = audio.slices.load();

        // Held for 50 ms, and until the audio thread has finished calls while
        // it is held: a render that waited for the lock would finish none.
        const auto minimum = Clock::now() + std::chrono::milliseconds (50);
        const auto deadline = Clock::now() + std::chrono::seconds (20);
        while ((Clock::now() < minimum || audio.slices.load() < callsBefore + 20) && Clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        zeroDuringHold = audio.zeroSlices.load() - zeroBefore;
        callsDuringHold = audio.slices.load() - callsBefore;
    }
    const long silentCalls = audio.silentCalls.load();
    const long slowSilentCalls = audio.slowSilentCalls.load();
    const long meanSilentCallNs = audio.silentCallsCpuNs.load() / std::max (1L, silentCalls);
    RecordProperty ("mean_silent_call_cpu_ns", static_cast<int> (meanSilentCallNs));

    // Sound resumes: wait for a run of audible slices.
    const auto deadline = Clock::now() + std::chrono::seconds (20);
    const auto slicesAfter = audio.slices.load();
    while ((audio.slices.load() < slicesAfter + 100 || audio.lastSliceWasZero.load()) && Clock::now() < deadline)
        std::this_thread::yield();
    audio.stop();

    EXPECT_GE (callsDuringHold, 20);
    // The call in flight when the lock was taken, and the next one (its
    // output is the slice before), may still sound; every later one is zeros.
    EXPECT_GE (zeroDuringHold, callsDuringHold - 2);
    EXPECT_GE (static_cast<long> (engine->getNumSilentSlices() - silentBefore), zeroDuringHold - 2);
    // A silent call costs far less than the slice it stands for: measured in
    // CPU time, so a call preempted on a busy machine does not count against
    // it, and as a share of calls, so a stretch the host stole from one call
    // does not either. A render that spun on the lock would make them all slow.
    EXPECT_GE (silentCalls, zeroDuringHold - 2);
#if ! defined(__SANITIZE_THREAD__)
    // ThreadSanitizer multiplies a call's CPU time.
    EXPECT_LE (slowSilentCalls, std::max (1L, silentCalls / 20));
#else
    (void) slowSilentCalls;
#endif
    EXPECT_FALSE (audio.lastSliceWasZero.load());
    EXPECT_EQ (audio.nonFinite.load(), 0);
}

TEST (RealTime, HeldArpeggiatorLockAlsoSilencesWithoutWaiting)
{
    Engine engine;
    std::atomic<bool> locked { false }, release { false }, gaveUp { false };
    std::thread holder ([&]
    {
        // Held until the render has returned; a render that waited for the
        // lock would only return after the holder gave up.
        engine->getArpeggiator()->getLock().lock();
        locked = true;
        const auto giveUpAt = Clock::now() + std::chrono::seconds (20);
        while (! release)
        {
            if (Clock::now() > giveUpAt)
            {
                gaveUp = true;
                break;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
        engine->getArpeggiator()->getLock().unlock();
    });
    while (! locked)
        std::this_thread::yield();

    // Takes of ten calls of a slice each. The host may steal tens of
    // milliseconds from any one call, even in CPU time, on a busy machine: one
    // slow call in a take is let pass, and a take with more is taken again (a
    // few times at most). A render that spun on the lock would be slow in
    // every take.
    constexpr int callsPerTake = 10, maxTakes = 3;
    const auto before = engine->getNumSilentSlices();
    float left[32], right[32];
    float* channels[2] = { left, right };
    std::vector<int> slowCallsPerTake;
    int calls = 0;
    while ((int) slowCallsPerTake.size() < maxTakes && (slowCallsPerTake.empty() || slowCallsPerTake.back() > 1))
    {
        int slowCalls = 0;
        for (int call = 0; call < callsPerTake; ++call, ++calls)
        {
            const long cpu0 = threadCpuNs();
            engine->render (channels, 32);
            if (threadCpuNs() - cpu0 > slicePeriodNs / 4)
                ++slowCalls;
        }
        slowCallsPerTake.push_back (slowCalls);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer multiplies a slice's CPU time; the silent slices
        // below still show the render did not wait.
        break;
#endif
    }
    release = true;
    holder.join();

    EXPECT_FALSE (gaveUp.load());
    EXPECT_EQ (engine->getNumSilentSlices() - before, (unsigned) calls);
#if ! defined(__SANITIZE_THREAD__)
    EXPECT_LE (slowCallsPerTake.back(), 1) << "slow calls in each of " << maxTakes << " takes: "
                                           << ::testing::PrintToString (slowCallsPerTake);
#endif
    engine.render (320);
    EXPECT_EQ (engine->getNumSilentSlices() - before, (unsigned) calls);
}

// (c) Structural edits from this thread while the audio thread plays notes.
TEST (RealTime, StressEditsWhileNotesPlay)
{
    Engine engine;
    switchOnAPatch (engine, 16);

    std::atomic<bool> releaseAll { false };
    AudioThread audio (engine, [&] (int n)
    {
        if (releaseAll)
        {
            engine->allNotesOff (0, true);
            return;
        }
        if (n % 2 == 0)
            engine->noteOn (1, 40 + (n * 5) % 40, 0.9f);
        if (n % 3 == 0)
            engine->noteOff (1, 40 + ((n - 12) * 5) % 40, true);
        if (n % 7 == 0)
            engine->pitchWheel (1, (n * 31) % 16384);
    }, false);
    audio.start();

    std::mt19937 random (1234);
    const int sources[] = { 2, 3, 4, 7, 11, 46, 47, 51, 56, 1 };
    const int destinations[][2] = { { 29, 1 }, { 41, 1 }, { 11, 0 }, { 60, 2 }, { 46, 3 }, { 19, 0 } };
    const int switchable[] = { 7, 8, 12, 15, 20, 21, 30, 33, 46, 52, 59, 61, 71, 82, 68, 79, 90 };

    // Four seconds, and on a machine too busy to give either thread much of
    // them, until both have done enough to meet (at most a minute).
    const auto end = Clock::now() + std::chrono::seconds (4);
    const auto giveUp = Clock::now() + std::chrono::seconds (60);
    long edits = 0;
    while ((Clock::now() < end || edits <= 200 || audio.slices.load() <= 200) && Clock::now() < giveUp)
    {
        switch (random() % 6)
        {
            case 0:
            case 1:
            {
                const auto& d = destinations[random() % 6];
                engine->addConnection (engine.id (sources[random() % 10]), 0, engine.id (d[0]), d[1], 0,
                                       static_cast<float> (random() % 100) / 100.0f);
                break;
            }
            case 2:
            {
                const auto& records = engine->getConnectionRecords();
                if (! records.isEmpty())
                    engine->removeConnection (records[static_cast<int> (random() % static_cast<unsigned> (records.size()))]);
                break;
            }
            case 3:
                if (random() % 8 == 0)
                    engine->clearConnections();
                break;
            case 4:
                engine.setActive (switchable[random() % 17], random() % 2 == 0);
                break;
            default:
                engine->setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.0f, static_cast<float> (1 + random() % 32));
                break;
        }
        ++edits;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    releaseAll = true;
    const auto waitUntil = Clock::now() + std::chrono::seconds (2);
    const long runs = audio.eventsRun.load();
    while (audio.eventsRun.load() < runs + 10 && Clock::now() < waitUntil)
        std::this_thread::yield();
    audio.stop();

    EXPECT_GT (edits, 200);
    EXPECT_GT (audio.slices.load(), 200);
    EXPECT_EQ (audio.nonFinite.load(), 0);

    engine->allNotesOff (0, true);
    EXPECT_TRUE (renderUntilAllFree (engine, 10.0));
}

// Frequent interface operations take no engine lock: a held chord plays
// through 10 s of read-out polling and amount changes without a silent slice.
TEST (RealTime, PollingAndAmountChangesNeverSilenceTheAudio)
{
    Engine engine;
    switchOnAPatch (engine, 8);
    auto* record = engine->addConnection (engine.id (46), 0, engine.id (29), 1, 0, 0.5f);
    ASSERT_NE (record, nullptr);
    for (int note : { 48, 52, 55, 60 })
        engine->noteOn (1, note, 0.8f);

    AudioThread audio (engine, nullptr, true);
    audio.start();

    // Ten seconds, and on a busy machine until enough polls and slices have
    // met (at most a minute).
    const auto end = Clock::now() + std::chrono::seconds (10);
    const auto giveUp = Clock::now() + std::chrono::seconds (60);
    float sink = 0.0f;
    int polls = 0;
    while ((Clock::now() < end || polls <= 500 || audio.slices.load() <= 1000) && Clock::now() < giveUp)
    {
        for (int v = 0; v < 32; ++v)
            for (int k = 0; k < 10; ++k)
                sink += engine->getPublishedValue (33 + 10 * v + k, 0);
        for (int k = 0; k < 33; ++k)
            sink += engine->getPublishedValue (k, 1) + engine->getPublishedValue (k, 2);
        sink += static_cast<float> (engine->getPolyphony());
        float l = 0.0f, r = 0.0f;
        engine->getLevelMeters (&l, &r);
        sink += l + r + static_cast<float> (engine->getModuleState (engine.id (46)));
        engine->setConnectionAmount (*record, static_cast<float> (polls % 100) / 100.0f);
        ++polls;
        std::this_thread::sleep_for (std::chrono::milliseconds (12));
    }
    audio.stop();

    EXPECT_GT (polls, 500);
    EXPECT_GT (audio.slices.load(), 1000);   // paced to real time; slower under sanitizers
    EXPECT_EQ (engine->getNumSilentSlices(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace real_time_test
