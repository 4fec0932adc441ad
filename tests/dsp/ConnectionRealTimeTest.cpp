#include "framework/DebugCheck.h"
#include "framework/EngineLock.h"
#include "framework/ModuleIdTable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakeVoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace connection_real_time_test
{
using testsupport::FakeVoice;

namespace
{
// The modules of a note voice, in module-table order.
std::vector<int32_t> noteVoiceTypes()
{
    std::vector<int32_t> types;
    for (int moduleId = 0; moduleId < numModuleIds; ++moduleId)
        if (getProgramTypeOfModuleId (moduleId) == ProgramType::Voice)
            types.push_back (getModuleTypeOfModuleId (moduleId));
    return types;
}

// What the render does with the connection lists: for every input of the
// voice, prepare a scratch target and sum the input's list into it.
float sumEveryInput (FakeVoice& voice)
{
    float block[ModuleBase::maxBlockLength];
    float total = 0.0f;
    auto& store = voice.store();
    const int32_t numEntries = store.getNumEntries();
    for (int32_t i = 0; i < numEntries; ++i)
    {
        auto* entry = store.getEntry (i);
        auto* module = voice.module (entry->destination.instanceKey);
        if (entry->destination.audioRate != 0)
            module->clearBlock (block);
        else
            block[0] = 0.0f;
        module->sumInputs (entry, block);
        total += block[0];
    }
    return total;
}
} // namespace

// A render thread reads the lists inside try-locked slices while this thread
// adds, removes and re-weights connections. Run in the sanitizer build, ASan
// reports any read of a freed connection or a grown array.
TEST (ConnectionRealTime, EditsNeverMeetTheRender)
{
    EngineLock lock;
    FakeVoice voice (noteVoiceTypes(), &lock);
    {
        const EngineLock::ScopedLockType sl (lock);
        voice.addAllModules();
    }
    ASSERT_EQ (voice.store().getNumEntries(), 203);

    for (int m = 0; m < voice.numModules(); ++m)
        for (int o = 0; o < voice.identifier (m)->numOutputs; ++o)
        {
            float* out = voice.module (m)->getOutput (o);
            for (int j = 0; j < (voice.identifier (m)->isOutputAudioRate (o) ? 128 : 1); ++j)
                out[j] = 0.001f * static_cast<float> (j + m);
        }

    std::atomic<bool> stop { false };
    std::atomic<long> rendered { 0 }, missed { 0 };
    std::atomic<size_t> renderAllocations { 0 };
    std::atomic<float> sink { 0.0f };

    std::thread render ([&]
    {
        testsupport::ScopedAllocationCount allocations;
        while (! stop.load())
        {
            const EngineLock::ScopedTryLockType slice (lock);
            if (! slice.isLocked())
            {
                missed.fetch_add (1);   // a silent slice; never waits
                continue;
            }
            sink.store (sumEveryInput (voice), std::memory_order_relaxed);
            rendered.fetch_add (1);
        }
        renderAllocations.store (allocations.count());
    });

    std::mt19937 random (1234);
    auto pick = [&] (int n) { return static_cast<int> (random() % static_cast<unsigned> (n)); };

    std::vector<int64_t> live;
    int refused = 0;
    for (int round = 0; round < 4000; ++round)
    {
        const int source = pick (voice.numModules());
        const int destination = pick (voice.numModules());
        auto* sid = voice.identifier (source);
        auto* did = voice.identifier (destination);
        const int o = sid->numOutputs > 0 ? pick (sid->numOutputs + 1) : 0;   // sometimes one past the end
        const int n = did->numInputs > 0 ? pick (did->numInputs + 1) : 0;

        {
            const EngineLock::ScopedLockType sl (lock);
            const auto id = voice.manager.addConnection (sid, o, did, n);
            if (id >= 0)
                live.push_back (id);
            else
                ++refused;

            if (live.size() > 100)
            {
                const auto victim = static_cast<size_t> (pick (static_cast<int> (live.size())));
                voice.manager.removeConnection (live[victim]);
                live.erase (live.begin() + static_cast<long> (victim));
            }
        }

        // Re-weighting takes no lock.
        if (! live.empty())
            voice.manager.setConnectionAmount (live[static_cast<size_t> (pick (static_cast<int> (live.size())))],
                                               static_cast<float> (pick (1000)) / 1000.0f);

        // Make sure render slices fall between the edits, even on a busy machine.
        if (round % 64 == 63)
        {
            const auto seen = rendered.load();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
            while (rendered.load() == seen && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    }
    const auto renderedDuringEdits = rendered.load();

    // Let the render take a few more slices before stopping.
    const auto target = rendered.load() + 10;
    while (rendered.load() < target)
        std::this_thread::yield();
    stop.store (true);
    render.join();

    EXPECT_EQ (renderAllocations.load(), 0u);
    EXPECT_GE (renderedDuringEdits, 4000 / 64);
    EXPECT_GT (refused, 0);
    EXPECT_EQ (voice.numConnections(), static_cast<int> (live.size()));
    std::printf ("render slices: %ld taken, %ld missed while an edit held the lock\n", rendered.load(), missed.load());
}

TEST (ConnectionRealTime, SumInputsAllocatesNothing)
{
    FakeVoice voice ({ 18, 18, 33, 15, 29 });
    voice.addAllModules();
    for (int s : { 0, 1, 2, 3 })
        for (int n = 0; n < 3; ++n)
        {
            const auto id = voice.manager.addConnection (voice.identifier (s), 0, voice.identifier (4), n);
            voice.manager.setConnectionAmount (id, 0.5f);
        }

    float sink = 0.0f;
    testsupport::ScopedAllocationCount allocations;
    for (int i = 0; i < 100; ++i)
        sink += sumEveryInput (voice);
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}

// The checks exist only where debug checks are compiled in (debug and
// sanitizer builds); elsewhere these tests are not built.
#if ZEK_DEBUG_CHECKS
namespace
{
std::atomic<int> failedChecks { 0 };
void countFailure (const char*, const char*, int) { failedChecks.fetch_add (1); }

struct CountFailedChecks
{
    CountFailedChecks() { failedChecks = 0; previous = zekdebug::setFailureHandler (&countFailure); }
    ~CountFailedChecks() { zekdebug::setFailureHandler (previous); }
    zekdebug::FailureHandler previous;
};
} // namespace

// Debug builds (and the sanitizer build) check that structural edits hold the
// engine lock given to the manager.
TEST (ConnectionRealTime, EditWithoutTheLockTripsTheCheck)
{
    EngineLock lock;
    FakeVoice voice ({ 15, 29 }, &lock);
    const CountFailedChecks counting;

    {
        const EngineLock::ScopedLockType sl (lock);
        voice.addAllModules();
        voice.manager.addConnection (voice.identifier (0), 0, voice.identifier (1), 1);
        voice.manager.removeConnection (0);
    }
    EXPECT_EQ (failedChecks.load(), 0);

    voice.manager.addConnection (voice.identifier (0), 0, voice.identifier (1), 2);
    EXPECT_EQ (failedChecks.load(), 1);
    voice.manager.removeConnection (1);
    EXPECT_EQ (failedChecks.load(), 2);
    voice.manager.addModule (voice.identifier (1));
    EXPECT_EQ (failedChecks.load(), 3);

    // Re-weighting is lock-free by design and is not checked.
    voice.manager.setConnectionAmount (1, 0.5f);
    EXPECT_EQ (failedChecks.load(), 3);

    // Held by another thread is not held by this one.
    std::atomic<bool> held { false }, release { false };
    std::thread other ([&] { const EngineLock::ScopedLockType sl (lock); held = true; while (! release) std::this_thread::yield(); });
    while (! held)
        std::this_thread::yield();
    voice.manager.removeConnection (5);
    release = true;
    other.join();
    EXPECT_EQ (failedChecks.load(), 4);

    // A manager without a lock skips the check.
    FakeVoice unlocked ({ 15, 29 });
    unlocked.addAllModules();
    unlocked.manager.addConnection (unlocked.identifier (0), 0, unlocked.identifier (1), 1);
    EXPECT_EQ (failedChecks.load(), 4);
}

TEST (ConnectionRealTime, PortQueryOutsideTheCountTripsTheCheck)
{
    std::unique_ptr<ModuleIdentifierBase> echo (createModuleIdentifier (37));
    const CountFailedChecks counting;
    echo->getInputType (7);
    EXPECT_EQ (failedChecks.load(), 0);
    echo->getInputType (8);
    EXPECT_EQ (failedChecks.load(), 1);
}
#endif
} // namespace connection_real_time_test
