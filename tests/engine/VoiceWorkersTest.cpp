#include "tests/engine/EngineTestSupport.h"

#include "engine/VoiceGroupPool.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

namespace voice_workers_test
{
using enginetest::Engine;

namespace
{
// Times this thread gave up the processor of its own accord (a wait on a
// lock, a sleep, blocking I/O); being preempted does not count.
long voluntarySwitches()
{
    struct rusage usage {};
    ::getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Oscillators of every family, noise, the mouth, dual and phaser filters,
// envelopes, LFOs, sequencers and master effects: every group renderer and
// most modules take part.
void switchOnAHeavyPatch (Engine& engine, int polyphony)
{
    engine.applyDefaults();
    engine.setting (ZEKSynthesizer::voicePolyphony, static_cast<float> (polyphony));
    engine.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 0.8f);
    engine.setting (ZEKSynthesizer::presetBpm, 120.0f);

    for (int id : { 7, 12, 17, 10, 56, 42, 20, 30, 37, 2, 3, 4, 5, 6, 46, 47, 48, 51, 52, 60, 75, 85 })
        engine.setActive (id, true);
    for (int id : { 28, 31, 40, 68, 79, 90 })
        engine.setActive (id, false);
    engine.plain (7, "WaveTableIndex1", 1.0f);
    engine.parameter (12, "WaveType", 0.25f);
    engine.parameter (30, "SerialParallel", 1.0f);
    engine->addConnection (engine.id (46), 0, engine.id (30), 1, 0, 0.5f);   // LFO 1 -> dual filter cutoff
    engine->addConnection (engine.id (2), 0, engine.id (41), 1, 0, 1.0f);    // envelope 1 -> VCA
}

// What a preset load does to the engine between two slices: connections
// cleared, parameters and modules set, connections made, voices prepared.
void loadAnotherSound (Engine& engine, int variant)
{
    engine->clearConnections();
    engine.applyDefaults();
    engine.setting (ZEKSynthesizer::voicePolyphony, 12.0f);
    engine.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 0.7f);
    for (int id : { 11, 15, 29, 31, 2, 3, 47, 56 })
        engine.setActive (id, true);
    engine.setActive (7, variant % 2 == 0);
    engine.parameter (11, "WaveType", 0.25f);
    engine.parameter (1, "Glide1_Time", 0.6f);
    engine->addConnection (engine.id (47), 0, engine.id (29), 1, 0, 0.3f + 0.1f * static_cast<float> (variant));
    engine->addConnection (engine.id (3), 0, engine.id (41), 1, 0, 1.0f);
    engine->prepareVoices();
}

// One played sequence: chords that run out of voices (stealing), held notes
// with glide, a preset load between slices and connection edits, all at
// fixed slices so that every engine sees the same events.
std::vector<float> playTheSequence (Engine& engine, int workers)
{
    switchOnAHeavyPatch (engine, 10);
    if (workers >= 0)
        engine->startVoiceWorkers (workers, enginetest::deviceRate, 32);

    const AudioThreadMarker audioThread;
    float left[32], right[32];
    float* channels[2] = { left, right };
    std::vector<float> out;
    out.reserve (2 * 32 * 1200);

    ConnectionRecord* edited = nullptr;
    for (int slice = 0; slice < 1200; ++slice)
    {
        if (slice % 40 == 0)   // 14 notes into 10 voices: the oldest are stolen
            for (int k = 0; k < 14; ++k)
                engine->noteOn (1, 36 + (slice / 40 + 5 * k) % 60, 0.4f + 0.04f * static_cast<float> (k));
        if (slice % 40 == 25)
            for (int k = 0; k < 14; k += 3)
                engine->noteOff (1, 36 + (slice / 40 + 5 * k) % 60, true);
        if (slice == 300)
            engine.parameter (1, "Glide1_Time", 0.7f);
        if (slice == 320)
            edited = engine->addConnection (engine.id (51), 0, engine.id (20), 0, 1, 0.8f);
        if (slice == 360 && edited != nullptr)
            engine->setConnectionAmount (*edited, 0.2f);
        if (slice == 420 && edited != nullptr)
            engine->removeConnection (edited);
        if (slice == 600)
            loadAnotherSound (engine, 1);
        if (slice == 900)
            loadAnotherSound (engine, 2);
        if (slice > 600 && slice % 30 == 0)
            engine->noteOn (1, 48 + (slice / 30) % 24, 0.9f);   // glides from the last note

        engine->render (channels, 32);
        out.insert (out.end(), left, left + 32);
        out.insert (out.end(), right, right + 32);
    }
    return out;
}

// The sequence rendered once without workers, shared by every test that
// compares with it.
const std::vector<float>& referenceSequence()
{
    static Engine engine = Engine::withFactoryWavetables();
    static const std::vector<float> reference = playTheSequence (engine, -1);
    return reference;
}
} // namespace

//==============================================================================
TEST (VoiceGroupPool, WorkersForTheAllowedProcessors)
{
    struct Case { int allowedCpus, workers; };
    for (const auto c : { Case { 0, 0 }, Case { 1, 0 }, Case { 2, 1 }, Case { 3, 2 }, Case { 4, 3 }, Case { 8, 3 }, Case { 64, 3 } })
        EXPECT_EQ (VoiceGroupPool::numWorkersFor (c.allowedCpus), c.workers) << c.allowedCpus << " allowed processors";
}

TEST (VoiceGroupPool, GroupsShrinkWhenFewVoicesPlayOnSeveralThreads)
{
    struct Case { int voices, threads, smallest, size; };
    const Case cases[] = {
        { 32, 1, 4, 8 }, { 3, 1, 4, 8 },                     // one thread: the largest groups
        { 32, 4, 4, 8 }, { 32, 2, 4, 8 }, { 20, 4, 4, 5 },   // an even share per thread
        { 16, 4, 4, 4 }, { 8, 4, 4, 4 }, { 8, 2, 4, 4 },     // never below the smallest
        { 8, 4, 2, 2 }, { 5, 4, 2, 2 }, { 2, 4, 2, 2 },      // two-lane vectors
        { 1, 4, 4, 4 }, { 0, 4, 4, 4 },
        { 12, 3, 9, 8 },                                     // a smallest above the largest
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoiceGroupPool::groupSizeFor (c.voices, c.threads, c.smallest, 8), c.size)
            << c.voices << " voices, " << c.threads << " threads, smallest " << c.smallest;
}

class VoiceGroupPoolRun : public ::testing::TestWithParam<int> {};

// Every group of every slice is rendered exactly once, whoever claims it,
// for group counts from 1 to 16, and the workers do take their share.
TEST_P (VoiceGroupPoolRun, RendersEveryGroupExactlyOnce)
{
    const int workers = GetParam();
    VoiceGroupPool pool;
    ASSERT_EQ (pool.start (workers, 48000.0, 32), workers);

    struct Job
    {
        std::atomic<int> calls[16] {};
        std::atomic<int> badGroup { 0 };
        int numGroups = 0;
    } job;

    auto render = [] (void* context, int group)
    {
        auto& j = *static_cast<Job*> (context);
        if (group < 0 || group >= j.numGroups)
            ++j.badGroup;
        else
            ++j.calls[group];
        // A little work, so that a woken worker finds groups left to claim.
        volatile double x = 1.0;
        for (int i = 0; i < 2000; ++i)
            x = x * 1.0000001 + 1.0e-9;
    };

    for (int slice = 0; slice < 3000; ++slice)
    {
        job.numGroups = 1 + slice % 16;
        for (auto& c : job.calls)
            c.store (0);
        pool.run (render, &job, job.numGroups);

        for (int g = 0; g < 16; ++g)
            ASSERT_EQ (job.calls[g].load(), g < job.numGroups ? 1 : 0) << "slice " << slice << " group " << g;
    }
    EXPECT_EQ (job.badGroup.load(), 0);

    if (workers > 0)
    {
        EXPECT_GT (VoiceGroupPool::TestSeam::numGroupsByWorkers (pool), 0u);
    }
    else
    {
        EXPECT_EQ (VoiceGroupPool::TestSeam::numGroupsByWorkers (pool), 0u);
    }

    pool.stop();
    EXPECT_EQ (pool.getNumWorkers(), 0);
}

INSTANTIATE_TEST_SUITE_P (Workers, VoiceGroupPoolRun, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& info) { return std::to_string (info.param) + "_workers"; });

//==============================================================================
class VoiceWorkersRender : public ::testing::TestWithParam<int> {};

// The same sequence rendered with the workers gives the same bits as the
// render without them: stealing, glides, a preset load and connection edits.
TEST_P (VoiceWorkersRender, IsBitIdenticalToTheSingleThreadedRender)
{
    const auto& reference = referenceSequence();
    ASSERT_GT (enginetest::peak (reference), 1.0e-3f) << "the sequence renders silence";

    Engine engine = Engine::withFactoryWavetables();
    const auto out = playTheSequence (engine, GetParam());
    EXPECT_EQ (engine->getNumVoiceWorkers(), GetParam());

    ASSERT_EQ (out.size(), reference.size());
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (std::memcmp (&out[i], &reference[i], sizeof (float)) != 0)
            FAIL() << "first difference at value " << i << " (slice " << i / 64 << "): " << out[i] << " against " << reference[i];
    }

    if (GetParam() > 0)
    {
        EXPECT_GT (OrvaneSynthesizer::TestSeam::numGroupsByWorkers (*engine), 0u) << "no group ran on a worker";
    }
}

INSTANTIATE_TEST_SUITE_P (Workers, VoiceWorkersRender, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& info) { return std::to_string (info.param) + "_workers"; });

//==============================================================================
class VoiceWorkersOnAllowedCpus : public ::testing::TestWithParam<int> {};

// A thread allowed on 1, 2 or 4 processors (as under `taskset`) sizes the
// pool by them, the workers it starts inherit its processors, and the output
// is the render without workers, bit for bit.
TEST_P (VoiceWorkersOnAllowedCpus, PoolFollowsTheProcessorsAndTheOutputStaysTheSame)
{
    const int cpus = GetParam();
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    if (CPU_COUNT (&allowed) < cpus)
        GTEST_SKIP() << "this process may run on " << CPU_COUNT (&allowed) << " processors only";

    const auto& reference = referenceSequence();

    int seen = -1, defaultWorkers = -1, started = -1;
    std::vector<float> out;
    std::thread pinned ([&]
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET (cpu, &allowed))
            {
                CPU_SET (cpu, &set);
                ++taken;
            }
        if (sched_setaffinity (0, sizeof (set), &set) != 0)
            return;

        seen = VoiceGroupPool::allowedCpus();
        defaultWorkers = VoiceGroupPool::defaultNumWorkers();
        Engine engine = Engine::withFactoryWavetables();
        out = playTheSequence (engine, defaultWorkers);
        started = engine->getNumVoiceWorkers();
    });
    pinned.join();

    EXPECT_EQ (seen, cpus);
    EXPECT_EQ (defaultWorkers, cpus - 1);
    EXPECT_EQ (started, cpus - 1);
    ASSERT_EQ (out.size(), reference.size());
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (std::memcmp (&out[i], &reference[i], sizeof (float)) != 0)
            FAIL() << "first difference at value " << i << " (slice " << i / 64 << "): " << out[i] << " against " << reference[i];
    }
}

INSTANTIATE_TEST_SUITE_P (Processors, VoiceWorkersOnAllowedCpus, ::testing::Values (1, 2, 4),
                          [] (const auto& info) { return std::to_string (info.param) + "_cpus"; });

//==============================================================================
// With three workers running, 10,000 slices of the audio thread allocate
// nothing and never give up the processor of their own accord.
TEST (VoiceWorkers, AudioThreadNeitherAllocatesNorWaits)
{
    Engine engine = Engine::withFactoryWavetables();
    switchOnAHeavyPatch (engine, 32);
    ASSERT_EQ (engine->startVoiceWorkers (3, enginetest::deviceRate, 32), 3);

    std::size_t allocations = 0;
    long switches = -1;
    uint64_t groupsBefore = 0;

    std::thread audio ([&]
    {
        const AudioThreadMarker marker;
        float left[32], right[32];
        float* channels[2] = { left, right };

        auto slice = [&] (int n)
        {
            if (n % 50 == 0)
                engine->noteOn (1, 36 + (n / 50) % 48, 0.8f);
            if (n % 50 == 30)
                engine->noteOff (1, 36 + (n / 50 + 40) % 48, true);
            engine->render (channels, 32);
        };

        for (int n = 0; n < 2000; ++n)   // warm-up: first uses, page faults
            slice (n);

        groupsBefore = OrvaneSynthesizer::TestSeam::numGroupsByWorkers (*engine);
        const long switches0 = voluntarySwitches();
        testsupport::ScopedAllocationCount count;
        for (int n = 2000; n < 12000; ++n)
            slice (n);
        allocations = count.count();
        switches = voluntarySwitches() - switches0;
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's runtime blocks on locks of its own; the count means
    // nothing there (47 in 10,000 slices), the other checks still hold.
    juce::ignoreUnused (switches);
#else
    EXPECT_EQ (switches, 0);
#endif
    EXPECT_GT (OrvaneSynthesizer::TestSeam::numGroupsByWorkers (*engine), groupsBefore) << "the workers took no group";
    EXPECT_EQ (engine->getNumSilentSlices(), 0u);
}

// A slice whose engine lock is held elsewhere is silent and not waited for,
// workers or not; the sound comes back when the lock is free.
TEST (VoiceWorkers, HeldLockStillGivesSilentSlices)
{
    Engine engine = Engine::withFactoryWavetables();
    switchOnAHeavyPatch (engine, 16);
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    ASSERT_EQ (engine->startVoiceWorkers (3, enginetest::deviceRate, 32), 3);
    for (int k = 0; k < 8; ++k)
        engine->noteOn (1, 48 + k, 0.9f);
    engine.render (32 * 200);

    enginetest::Stereo held;
    uint64_t silentWhileHeld = 0;
    {
        const EngineLock::ScopedLockType lock (engine->getEngineLock());
        std::thread audio ([&]
        {
            const auto silent0 = engine->getNumSilentSlices();
            held = engine.render (32 * 50);
            silentWhileHeld = engine->getNumSilentSlices() - silent0;
        });
        audio.join();
    }
    EXPECT_EQ (silentWhileHeld, 50u);
    // One slice of latency: the rest of what was played while held is silence.
    EXPECT_EQ (enginetest::peak (held.left, 32), 0.0f);

    const auto after = engine.render (32 * 100);
    EXPECT_GT (enginetest::peak (after.left, 32 * 50), 1.0e-3f);
}

// Workers stopped and started again while the audio thread renders: each
// change waits for the slice in progress, no slice hangs, the output stays
// finite and sounding, and the engine goes away with its workers running.
TEST (VoiceWorkers, StoppingAndStartingWhileTheAudioRunsEndsCleanly)
{
    auto engine = std::make_unique<Engine> (Engine::withFactoryWavetables());
    switchOnAHeavyPatch (*engine, 32);
    engine->setting (ZEKSynthesizer::masterVolume, 1.0f);

    std::atomic<bool> running { true };
    std::atomic<long> slices { 0 }, nonFinite { 0 }, sounding { 0 };
    std::thread audio ([&]
    {
        const AudioThreadMarker marker;
        float left[32], right[32];
        float* channels[2] = { left, right };
        for (long n = 0; running.load(); ++n)
        {
            if (n % 64 == 0)   // new notes keep the voices sounding
                for (int k = 0; k < 8; ++k)
                    (*engine)->noteOn (1, 36 + static_cast<int> ((n / 64 + 3 * k) % 48), 0.8f);
            (*engine)->render (channels, 32);
            bool loud = false;
            for (int i = 0; i < 32; ++i)
            {
                if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                    ++nonFinite;
                loud = loud || std::abs (left[i]) > 1.0e-4f;
            }
            if (loud)
                ++sounding;
            ++slices;
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        const long before = slices.load();
        (*engine)->startVoiceWorkers (round % 4, enginetest::deviceRate, 32);
        while (slices.load() < before + 3)
            std::this_thread::yield();
        if (round % 3 == 0)
            (*engine)->stopVoiceWorkers();
    }
    (*engine)->startVoiceWorkers (3, enginetest::deviceRate, 32);

    // After all that, the engine plays on with its workers.
    const long settled = slices.load();
    const long soundingBefore = sounding.load();
    while (slices.load() < settled + 256)
        std::this_thread::yield();
    const long soundingAfter = sounding.load() - soundingBefore;

    running = false;
    audio.join();
    const auto groupsByWorkers = OrvaneSynthesizer::TestSeam::numGroupsByWorkers (**engine);
    engine.reset();   // workers still started: the engine stops them first

    EXPECT_GE (slices.load(), 120 + 256);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (soundingAfter, 64);
    EXPECT_GT (groupsByWorkers, 0u);
}
} // namespace voice_workers_test
