/*
 * Checks the message broadcaster end to end. A table runs each send mode, with and without
 * synchronous dispatch and with listeners on or off, and states the return code, when each
 * listener hears the message and who frees it. Further tests cover edits to the listener lists,
 * queued delivery through the message thread (driven by testsupport::drainMessages and
 * pumpMessages), and the realtime route taken from threads that hold an AudioThreadMarker. Wired
 * gives each test a fresh broadcaster with one direct and one message-thread listener.
 * RecordingListener stores a sequence number and the delivering thread for each delivery, which
 * the tests compare. The realtime tests share the RealtimeMessageQueue singleton, so several drain
 * it first or count drops as a difference.
 */
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/RealtimeMessageQueue.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace message_bus_test
{
using testsupport::RecordingListener;

namespace
{
// A message that reports its own deletion.
struct TrackedMessage : public ZEKMessage
{
    // Sets the fields the tests later read back: note-on by default, intParam2 60, floatParam1
    // 0.5.
    explicit TrackedMessage (std::atomic<bool>& flag, int32_t type = ZEKMessageType::msgNoteOn)
        : deleted (flag)
    {
        this->type = type;
        intParam1 = 7;
        intParam2 = 60;
        floatParam1 = 0.5f;
    }
    // Raising the flag lets a test see exactly when the broadcaster, the queue or the caller freed
    // the message.
    ~TrackedMessage() override { deleted = true; }
    // A reference, so the flag must outlive the message; each test declares it before the `new`.
    std::atomic<bool>& deleted;
};

// One broadcaster holding one listener on each list, so every send mode has a receiver on both
// routes.
struct Wired
{
    ZEKMessageBroadcaster broadcaster;
    RecordingListener direct;
    RecordingListener queued;

    Wired()
    {
        broadcaster.addDirectListener (&direct);
        broadcaster.addListener (&queued);
    }
};
} // namespace

//==============================================================================
// Every send mode against the synchronous flag and the listening state.
struct SendCase
{
    // Value passed as the send mode; includes the out-of-range 5 and -1.
    int mode;
    bool synchronous;
    bool listening;
    // Return code expected from sendMessage / sendMessageData.
    long result;
    bool directBeforeReturn;   // direct listener got it before sendMessage returned
    bool queuedBeforeReturn;   // message-thread listener got it before return
    bool queuedAfterPump;      // ... after the message thread ran
    // True when the message must already be freed when sendMessage returns.
    bool deletedAtReturn;
    bool callerStillOwns;      // refused: the message is the caller's
};

// Lets gtest print a readable row when a case fails.
void PrintTo (const SendCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << (c.synchronous ? " synchronous" : "") << (c.listening ? " listening" : " not listening");
}

class SendModes : public ::testing::TestWithParam<SendCase> {};

// For each row, sends a TrackedMessage and checks counts and ownership at return, then again after
// the message thread has run.
TEST_P (SendModes, DeliversOwnsAndReturnsAsTheModeSays)
{
    const auto c = GetParam();
    Wired w;
    w.broadcaster.setSynchronousDispatch (c.synchronous);
    if (! c.listening)
    {
        w.direct.stopListening();
        w.queued.stopListening();
    }

    // Declared before the message, so the flag outlives it in every ownership outcome.
    std::atomic<bool> deleted { false };
    auto* message = new TrackedMessage (deleted);
    EXPECT_EQ (w.broadcaster.sendMessage (message, c.mode), c.result);

    // Rows with listening false keep the same result and ownership columns as their listening
    // twins: stopping a listener changes only what it hears, never who frees the message.
    const bool receives = c.listening;
    EXPECT_EQ (w.direct.count(), receives && c.directBeforeReturn ? 1u : 0u);
    EXPECT_EQ (w.queued.count(), receives && c.queuedBeforeReturn ? 1u : 0u);
    EXPECT_EQ (deleted.load(), c.deletedAtReturn);

    // Runs pending message-thread work; only then can queued deliveries happen.
    testsupport::drainMessages();

    // The direct count must not grow here, because direct delivery happens only inside
    // sendMessage.
    EXPECT_EQ (w.direct.count(), receives && c.directBeforeReturn ? 1u : 0u);
    EXPECT_EQ (w.queued.count(), receives && (c.queuedBeforeReturn || c.queuedAfterPump) ? 1u : 0u);

    // Refused rows leave the message with the caller, so the test deletes it itself to avoid a
    // leak.
    if (c.callerStillOwns)
    {
        EXPECT_FALSE (deleted.load());
        delete message;
    }
    else
    {
        EXPECT_TRUE (deleted.load());
    }

    // In synchronous rows both lists hear the message before return; the direct list must come
    // first.
    if (receives && c.directBeforeReturn && c.queuedBeforeReturn)
    {
        EXPECT_LT (w.direct.received()[0].sequence, w.queued.received()[0].sequence) << "direct first";
    }

    // The test thread is the message thread, so even direct deliveries made from here report
    // onMessageThread.
    for (auto* l : { &w.direct, &w.queued })
        for (auto& r : l->received())
        {
            EXPECT_EQ (r.data.type, ZEKMessageType::msgNoteOn);
            EXPECT_EQ (r.data.intParam2, 60);
            EXPECT_TRUE (r.onMessageThread);
        }
}

// Example row { 1, false, true }: queued only, nobody hears it before return and it is not freed
// yet; after the pump the queued listener has it, and the broadcaster has freed it. Under
// synchronous dispatch every mode, including 5, delivers to both lists before return and frees the
// message; -1 and 5 are refused only without it.
INSTANTIATE_TEST_SUITE_P (Bus, SendModes, ::testing::ValuesIn (std::vector<SendCase> {
    //  mode sync  listen result                    dirNow queNow queLater delNow owned
    { 0, false, true,  ZEKResult::ok,              true,  false, false, true,  false },
    { 1, false, true,  ZEKResult::ok,              false, false, true,  false, false },
    { 2, false, true,  ZEKResult::ok,              true,  false, true,  false, false },
    { 5, false, true,  ZEKResult::invalidSendMode, false, false, false, false, true  },
    { -1, false, true, ZEKResult::invalidSendMode, false, false, false, false, true  },
    { 0, true,  true,  ZEKResult::ok,              true,  true,  false, true,  false },
    { 1, true,  true,  ZEKResult::ok,              true,  true,  false, true,  false },
    { 2, true,  true,  ZEKResult::ok,              true,  true,  false, true,  false },
    { 5, true,  true,  ZEKResult::ok,              true,  true,  false, true,  false },
    { 0, false, false, ZEKResult::ok,              true,  false, false, true,  false },
    { 1, false, false, ZEKResult::ok,              false, false, true,  false, false },
    { 2, false, false, ZEKResult::ok,              true,  false, true,  false, false },
    { 5, false, false, ZEKResult::invalidSendMode, false, false, false, false, true  },
    { 0, true,  false, ZEKResult::ok,              true,  true,  false, true,  false },
    { 1, true,  false, ZEKResult::ok,              true,  true,  false, true,  false },
    { 2, true,  false, ZEKResult::ok,              true,  true,  false, true,  false },
    { 5, true,  false, ZEKResult::ok,              true,  true,  false, true,  false },
}), [] (const ::testing::TestParamInfo<SendCase>& info) {
    // Builds the case name from mode, dispatch and listening state through the support helpers.
    const auto& c = info.param;
    return testsupport::testName ("mode " + testsupport::numberText (c.mode) + (c.synchronous ? " sync" : " async")
                                  + (c.listening ? " heard" : " unheard"));
});

// The copying send form routes exactly like the pointer form.
TEST_P (SendModes, DataFormRoutesTheSame)
{
    // Reuses the same table; sendMessageData takes a copy, so the ownership columns do not apply
    // here.
    const auto c = GetParam();
    Wired w;
    w.broadcaster.setSynchronousDispatch (c.synchronous);
    if (! c.listening)
    {
        w.direct.stopListening();
        w.queued.stopListening();
    }

    // Same values as TrackedMessage, in the order type, intParam1, intParam2, floatParam1.
    MessageData data { ZEKMessageType::msgNoteOn, 7, 60, 0.5f };
    EXPECT_EQ (w.broadcaster.sendMessageData (data, c.mode), c.result);
    EXPECT_EQ (w.direct.count(), c.listening && c.directBeforeReturn ? 1u : 0u);
    EXPECT_EQ (w.queued.count(), c.listening && c.queuedBeforeReturn ? 1u : 0u);

    testsupport::drainMessages();
    EXPECT_EQ (w.queued.count(), c.listening && (c.queuedBeforeReturn || c.queuedAfterPump) ? 1u : 0u);
}

// A null message is refused both on the plain direct route and under synchronous dispatch.
TEST (Bus, NullMessageIsRefused)
{
    Wired w;
    EXPECT_EQ (w.broadcaster.sendMessage (nullptr, SendMode::direct), ZEKResult::nullMessage);
    w.broadcaster.setSynchronousDispatch (true);
    EXPECT_EQ (w.broadcaster.sendMessage (nullptr, SendMode::queued), ZEKResult::nullMessage);
}

// A default-built message has all seven fields zero or null.
TEST (Bus, MessageFieldsStartAtZero)
{
    ZEKMessage m;
    EXPECT_EQ (m.type, 0);
    EXPECT_EQ (m.intParam1, 0);
    EXPECT_EQ (m.intParam2, 0);
    EXPECT_EQ (m.floatParam1, 0.0f);
    EXPECT_EQ (m.floatParam2, 0.0f);
    EXPECT_EQ (m.pointerParam, nullptr);
    EXPECT_EQ (m.intParam3, 0);
}

TEST (Bus, AllFieldsTravelBothRoutes)
{
    Wired w;
    int owner = 0;
    // Negative, large and pointer values in all seven fields, so a field dropped or truncated on
    // either route shows up.
    MessageData data { ZEKMessageType::msgMappingAdded, -3, 1 << 30, -0.25f, 1e9f, &owner, 42 };
    w.broadcaster.sendMessageData (data, SendMode::both);
    testsupport::drainMessages();

    for (auto* l : { &w.direct, &w.queued })
    {
        ASSERT_EQ (l->count(), 1u);
        const auto r = l->received()[0].data;
        EXPECT_EQ (r.type, data.type);
        EXPECT_EQ (r.intParam1, data.intParam1);
        EXPECT_EQ (r.intParam2, data.intParam2);
        EXPECT_EQ (r.floatParam1, data.floatParam1);
        EXPECT_EQ (r.floatParam2, data.floatParam2);
        EXPECT_EQ (r.pointerParam, &owner);
        EXPECT_EQ (r.intParam3, data.intParam3);
    }
}

//==============================================================================
TEST (BusLists, NullListenerIsRefusedByEveryOperation)
{
    // Every add and remove refuses null, and neither list grows.
    ZEKMessageBroadcaster b;
    EXPECT_EQ (b.addDirectListener (nullptr), ZEKResult::nullListener);
    EXPECT_EQ (b.removeDirectListener (nullptr), ZEKResult::nullListener);
    EXPECT_EQ (b.addListener (nullptr), ZEKResult::nullListener);
    EXPECT_EQ (b.removeListener (nullptr), ZEKResult::nullListener);
    EXPECT_EQ (b.getNumDirectListeners(), 0);
    EXPECT_EQ (b.getNumListeners(), 0);
}

// Runs the same steps once on the direct list and once on the message-thread list.
TEST (BusLists, DuplicatesDeliverTwiceAndOneRemovalLeavesOne)
{
    for (bool directList : { true, false })
    {
        ZEKMessageBroadcaster b;
        RecordingListener l;
        auto add = [&] { return directList ? b.addDirectListener (&l) : b.addListener (&l); };
        auto remove = [&] { return directList ? b.removeDirectListener (&l) : b.removeListener (&l); };
        const int mode = directList ? SendMode::direct : SendMode::queued;

        // Duplicates are accepted: two entries give two deliveries, and each removal takes away
        // one entry.
        EXPECT_EQ (add(), ZEKResult::ok);
        EXPECT_EQ (add(), ZEKResult::ok);
        b.sendMessageData ({ ZEKMessageType::msgNoteOn }, mode);
        testsupport::drainMessages();
        EXPECT_EQ (l.count(), 2u);

        EXPECT_EQ (remove(), ZEKResult::ok);
        l.clear();
        b.sendMessageData ({ ZEKMessageType::msgNoteOn }, mode);
        testsupport::drainMessages();
        EXPECT_EQ (l.count(), 1u);

        EXPECT_EQ (remove(), ZEKResult::ok);
        // Removing a listener that is no longer present still returns ok.
        EXPECT_EQ (remove(), ZEKResult::ok) << "absent listener";
        l.clear();
        b.sendMessageData ({ ZEKMessageType::msgNoteOn }, mode);
        testsupport::drainMessages();
        EXPECT_EQ (l.count(), 0u);
    }
}

// A failed lookup must neither drop nor reorder the remaining entries: a still hears before c.
TEST (BusLists, RemovingAnAbsentListenerKeepsTheOthersInOrder)
{
    ZEKMessageBroadcaster b;
    RecordingListener a, c, absent;
    b.addDirectListener (&a);
    b.addDirectListener (&c);
    EXPECT_EQ (b.removeDirectListener (&absent), ZEKResult::ok);
    EXPECT_EQ (b.getNumDirectListeners(), 2);

    b.sendMessageData ({ ZEKMessageType::msgNoteOn }, SendMode::direct);
    ASSERT_EQ (a.count(), 1u);
    ASSERT_EQ (c.count(), 1u);
    EXPECT_LT (a.received()[0].sequence, c.received()[0].sequence);
}

// A stopped listener stays registered but is skipped; starting it again resumes delivery on both
// lists.
TEST (BusLists, StoppedListenerSkipsAndResumes)
{
    Wired w;
    w.direct.stopListening();
    w.queued.stopListening();
    w.broadcaster.sendMessageData ({ ZEKMessageType::msgNoteOn }, SendMode::both);
    testsupport::drainMessages();
    EXPECT_EQ (w.direct.count() + w.queued.count(), 0u);

    w.direct.startListening();
    w.queued.startListening();
    w.broadcaster.sendMessageData ({ ZEKMessageType::msgNoteOn }, SendMode::both);
    testsupport::drainMessages();
    EXPECT_EQ (w.direct.count(), 1u);
    EXPECT_EQ (w.queued.count(), 1u);
}

// first removes itself from inside its own delivery while the broadcaster is walking the list.
TEST (BusLists, ListenerRemovingItselfDuringDeliveryDoesNotSkipTheNextOneTwice)
{
    ZEKMessageBroadcaster b;
    RecordingListener first, second, third;
    first.onMessage = [&] (ZEKMessage*) { b.removeDirectListener (&first); };
    b.addDirectListener (&first);
    b.addDirectListener (&second);
    b.addDirectListener (&third);

    b.sendMessageData ({ ZEKMessageType::msgNoteOn }, SendMode::direct);
    // The list is re-read each step: removing the current entry shifts the next
    // one into its place, which is then skipped for this delivery only.
    EXPECT_EQ (first.count(), 1u);
    EXPECT_EQ (second.count(), 0u);
    EXPECT_EQ (third.count(), 1u);

    // The list is now second, third, so the second send reaches both, and first stays at one
    // delivery.
    b.sendMessageData ({ ZEKMessageType::msgNoteOn }, SendMode::direct);
    EXPECT_EQ (first.count(), 1u);
    EXPECT_EQ (second.count(), 1u);
    EXPECT_EQ (third.count(), 2u);
}

//==============================================================================
TEST (BusQueued, ListenerAddedAfterThePostReceivesAndOneRemovedDoesNot)
{
    // Queued messages read the listener list at delivery time, not when posted: late hears both
    // and early, removed before the pump, hears none.
    ZEKMessageBroadcaster b;
    RecordingListener early, late;
    b.addListener (&early);

    b.sendMessageData ({ ZEKMessageType::msgMappingAdded }, SendMode::queued);
    // Pointer and data forms share one queue, so their order holds; the broadcaster frees this
    // message after delivery.
    b.sendMessage (new ZEKMessage (MessageData { ZEKMessageType::msgMappingRemoved }), SendMode::queued);
    b.addListener (&late);
    b.removeListener (&early);

    testsupport::drainMessages();
    EXPECT_EQ (early.count(), 0u);
    ASSERT_EQ (late.count(), 2u);
    EXPECT_EQ (late.received()[0].data.type, ZEKMessageType::msgMappingAdded);
    EXPECT_EQ (late.received()[1].data.type, ZEKMessageType::msgMappingRemoved);
}

// Pending queued entries of a destroyed broadcaster are not delivered, and the posted message is
// still freed.
TEST (BusQueued, BroadcasterDestroyedBeforeDeliveryDeliversNothingAndLeaksNothing)
{
    RecordingListener l;
    std::atomic<bool> deleted { false };
    {
        ZEKMessageBroadcaster b;
        b.addListener (&l);
        b.sendMessage (new TrackedMessage (deleted), SendMode::queued);
        // Mode both with an empty direct list; only the queued part is pending.
        b.sendMessage (new ZEKMessage(), SendMode::both);
        b.sendMessageData ({ ZEKMessageType::msgNoteOff }, SendMode::queued);
    }
    testsupport::drainMessages();
    EXPECT_EQ (l.count(), 0u);
    EXPECT_TRUE (deleted.load()) << "released by the queue";
}

TEST (BusQueued, ModeTwoFromAnotherThreadStaysValidForTheDirectListeners)
{
    // The direct listener holds on to the message long after the message
    // thread has delivered and released its queued part; ASan catches a
    // use-after-free here.
    constexpr int rounds = 20;
    ZEKMessageBroadcaster b;
    RecordingListener direct, queued;
    std::atomic<int> goodReads { 0 };
    direct.onMessage = [&] (ZEKMessage* m)
    {
        // The sleep keeps the direct listener reading the message long enough for the message
        // thread to deliver and release the queued part; the field check fails on freed or reused
        // memory.
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
        if (m->type == ZEKMessageType::msgNoteOn && m->intParam2 == m->intParam1 + 1 && m->floatParam1 == 0.25f)
            ++goodReads;
    };
    b.addDirectListener (&direct);
    b.addListener (&queued);

    std::atomic<bool> done { false };
    // The sender runs outside the message thread, so direct deliveries must report onMessageThread
    // false.
    std::thread sender ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            auto* m = new ZEKMessage();
            m->type = ZEKMessageType::msgNoteOn;
            m->intParam1 = i;
            m->intParam2 = i + 1;
            m->floatParam1 = 0.25f;
            b.sendMessage (m, SendMode::both);
        }
        done = true;
    });

    // Pumps until the sender finished and every queued copy arrived; pumpMessages returns false if
    // its limit is reached first.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return done.load() && queued.count() == (size_t) rounds; }, 10000));
    sender.join();
    EXPECT_EQ (goodReads.load(), rounds);
    EXPECT_EQ (direct.count(), (size_t) rounds);
    for (auto& r : direct.received())
        EXPECT_FALSE (r.onMessageThread);
    for (auto& r : queued.received())
        EXPECT_TRUE (r.onMessageThread);
}

namespace
{
// Runs in a child process: quitting the message loop cannot be undone.
[[noreturn]] void sendAfterQuitAndExit()
{
    ZEKMessageBroadcaster b;
    RecordingListener direct;
    b.addDirectListener (&direct);
    // Stops the dispatch loop, so every later post to the message thread is refused.
    juce::MessageManager::getInstance()->stopDispatchLoop();

    std::atomic<bool> deleted1 { false };
    std::atomic<bool> deleted2 { false };
    bool seenValid = false;
    // Records whether the direct listener saw a readable message before its owner flag rose.
    direct.onMessage = [&] (ZEKMessage* m) { seenValid = ! deleted2.load() && m->intParam2 == 60; };

    const auto r1 = b.sendMessage (new TrackedMessage (deleted1), SendMode::queued);
    const auto r2 = b.sendMessage (new TrackedMessage (deleted2), SendMode::both);
    // Passes only if both sends return ok, both messages are freed by return, and the mode-both
    // message was still valid for the direct listener.
    const bool good = r1 == ZEKResult::ok && r2 == ZEKResult::ok && deleted1 && deleted2 && seenValid;
    // _Exit leaves the child at once, without running destructors or exit handlers.
    std::_Exit (good ? 0 : 1);
}
} // namespace

TEST (BusQueued, PostRefusedAfterQuitFreesModeOneAndKeepsModeTwoForDirectListeners)
{
    // The threadsafe style runs the child by re-executing the test binary, so the quit loop never
    // reaches this process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (sendAfterQuitAndExit(), ::testing::ExitedWithCode (0), "");
}

//==============================================================================
TEST (BusSynchronous, FromAnotherThreadOnlyTheDirectListRunsThere)
{
    // Runs once on a plain thread and once on a marked one; both must behave alike.
    for (bool marked : { false, true })
    {
        Wired w;
        w.broadcaster.setSynchronousDispatch (true);
        std::atomic<bool> sent { false };
        // 99 is a sentinel: if the thread never writes the counts, the checks fail.
        std::size_t queuedAtReturn = 99;
        std::size_t directAtReturn = 99;

        std::thread t ([&]
        {
            // The marker exists only in the marked iteration; otherwise the pointer stays null.
            std::unique_ptr<AudioThreadMarker> marker (marked ? new AudioThreadMarker() : nullptr);
            w.broadcaster.sendMessageData ({ ZEKMessageType::msgMappedControllerValue, 3 }, SendMode::direct);
            w.broadcaster.sendMessage (new ZEKMessage (MessageData { ZEKMessageType::msgMappedControllerValue, 4 }),
                                       SendMode::direct);
            directAtReturn = w.direct.count();
            queuedAtReturn = w.queued.count();
            sent = true;
        });
        t.join();

        EXPECT_EQ (directAtReturn, 2u);
        EXPECT_EQ (queuedAtReturn, 0u) << "no interface listener on a foreign thread";
        // Under synchronous dispatch the message-thread list still gets its copies, but only later
        // and on the message thread.
        EXPECT_TRUE (testsupport::pumpMessages ([&] { return w.queued.count() == 2; }));
        for (auto& r : w.queued.received())
            EXPECT_TRUE (r.onMessageThread);
        for (auto& r : w.direct.received())
            EXPECT_FALSE (r.onMessageThread);
    }
}

//==============================================================================
TEST (BusRealtime, TenThousandMixedMessagesArriveInOrderWithoutAllocating)
{
    // Ten thousand messages from two broadcasters on a marked thread must arrive in send order
    // through one queue, without allocating and without drops.
    constexpr int total = 10000;
    auto& queue = RealtimeMessageQueue::getInstance();
    ZEKMessageBroadcaster a, b;
    RecordingListener direct (total), queued (total);
    a.addDirectListener (&direct);
    a.addListener (&queued);
    b.addListener (&queued);
    const auto droppedBefore = ZEKMessageBroadcaster::getNumRealtimeDropped();

    // 999 is a sentinel replaced by the audio thread's real count.
    std::atomic<std::size_t> allocations { 999 };
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        AudioThreadMarker marker;
        testsupport::ScopedAllocationCount counter;
        for (int i = 0; i < total; ++i)
        {
            // Waits while the queue is nearly full, keeping 8 slots free so nothing is dropped;
            // the drop counter is checked below.
            while (queue.getNumPending() > RealtimeMessageQueue::capacity - 8)
                std::this_thread::yield();

            // intParam1 carries the send index; the type cycles through 19 values and the pointer
            // encodes i.
            MessageData d { ZEKMessageType::msgNoteOn + (i % 19), i, -i, i * 0.5f, -i * 0.25f,
                               reinterpret_cast<void*> ((uintptr_t) i), i % 2 };
            // Every fifth message (i % 5 == 4) goes from b; only a's messages with i % 3 == 1 use
            // mode both. Example: i = 10 goes from a with both, i = 4 from b queued.
            auto& sender = (i % 5 == 4) ? b : a;
            sender.sendMessageData (d, (i % 3 == 1 && &sender == &a) ? SendMode::both : SendMode::queued);
        }
        allocations = counter.count();
        done = true;
    });

    EXPECT_TRUE (testsupport::pumpMessages ([&] { return done.load() && queued.count() == (size_t) total; }, 20000));
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (ZEKMessageBroadcaster::getNumRealtimeDropped(), droppedBefore);

    // The queued listener sits on both broadcasters, so it receives all 10000, and index i must
    // hold message i.
    const auto got = queued.received();
    ASSERT_EQ (got.size(), (size_t) total);
    for (int i = 0; i < total; ++i)
    {
        const auto& d = got[(size_t) i].data;
        ASSERT_EQ (d.intParam1, i) << "send order";
        EXPECT_EQ (d.type, ZEKMessageType::msgNoteOn + (i % 19));
        EXPECT_EQ (d.intParam2, -i);
        EXPECT_EQ (d.floatParam1, i * 0.5f);
        EXPECT_EQ (d.floatParam2, -i * 0.25f);
        EXPECT_EQ (d.pointerParam, reinterpret_cast<void*> ((uintptr_t) i));
        EXPECT_EQ (d.intParam3, i % 2);
        EXPECT_TRUE (got[(size_t) i].onMessageThread);
    }

    // Counts a's both-mode sends: i % 3 == 1 and not i % 5 == 4. In 0..14 that gives 1, 7, 10 and
    // 13, but not 4.
    int directFromA = 0;
    for (int i = 0; i < total; ++i)
        directFromA += (i % 3 == 1 && i % 5 != 4) ? 1 : 0;
    EXPECT_EQ (direct.count(), (size_t) directFromA);
    for (auto& r : direct.received())
        EXPECT_FALSE (r.onMessageThread);
}

// On a marked thread the pointer form is copied into the realtime queue and the original is freed
// before return; mode both still reaches the direct listener on the audio thread.
TEST (BusRealtime, PointerFormOnAMarkedThreadIsCopiedAndFreed)
{
    Wired w;
    std::atomic<bool> deleted1 { false }, deleted2 { false };
    std::size_t directAtReturn = 0;
    std::thread audio ([&]
    {
        AudioThreadMarker marker;
        w.broadcaster.sendMessage (new TrackedMessage (deleted1), SendMode::queued);
        w.broadcaster.sendMessage (new TrackedMessage (deleted2), SendMode::both);
        directAtReturn = w.direct.count();
    });
    audio.join();

    EXPECT_TRUE (deleted1.load());
    EXPECT_TRUE (deleted2.load());
    EXPECT_EQ (directAtReturn, 1u);
    EXPECT_EQ (RealtimeMessageQueue::getInstance().getNumPending(), 2u);
    // Drains on the test thread; the second entry still carries the copied field values.
    ZEKMessageBroadcaster::drainRealtimeQueue();
    ASSERT_EQ (w.queued.count(), 2u);
    EXPECT_EQ (w.queued.received()[1].data.intParam2, 60);
}

// An unmarked thread posts through the normal message queue; the realtime queue stays empty.
TEST (BusRealtime, UnmarkedThreadsKeepJucesQueue)
{
    Wired w;
    std::thread other ([&] {
        w.broadcaster.sendMessageData ({ ZEKMessageType::msgOscParameterValue }, SendMode::queued);
    });
    other.join();
    EXPECT_EQ (RealtimeMessageQueue::getInstance().getNumPending(), 0u);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return w.queued.count() == 1; }));
}

TEST (BusRealtime, OverflowDropsTheNewestAndCounts)
{
    // The test thread is the message thread, so nothing drains while it pushes.
    ZEKMessageBroadcaster::drainRealtimeQueue();
    // total is the capacity plus 10, so the last 10 pushes find the queue full.
    Wired w;
    const auto droppedBefore = ZEKMessageBroadcaster::getNumRealtimeDropped();
    constexpr int extra = 10;
    const int total = (int) RealtimeMessageQueue::capacity + extra;

    {
        AudioThreadMarker marker;
        // Even the refused pushes must not allocate.
        testsupport::ScopedAllocationCount counter;
        for (int i = 0; i < total; ++i)
            w.broadcaster.sendMessageData ({ ZEKMessageType::msgNoteOn, i }, SendMode::queued);
        EXPECT_EQ (counter.count(), 0u);
    }

    EXPECT_EQ (ZEKMessageBroadcaster::getNumRealtimeDropped() - droppedBefore, (uint64_t) extra);
    ZEKMessageBroadcaster::drainRealtimeQueue();
    const auto got = w.queued.received();
    ASSERT_EQ (got.size(), RealtimeMessageQueue::capacity);
    // Front and back show that the oldest entries were kept and the newest dropped.
    EXPECT_EQ (got.front().data.intParam1, 0);
    EXPECT_EQ (got.back().data.intParam1, (int) RealtimeMessageQueue::capacity - 1);

    // The route works again once drained.
    {
        AudioThreadMarker marker;
        w.broadcaster.sendMessageData ({ ZEKMessageType::msgNoteOn, -1 }, SendMode::queued);
    }
    // Pumping alone delivers the new entry, so the route works again after an overflow.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return w.queued.count() == RealtimeMessageQueue::capacity + 1; }));
}

TEST (BusRealtime, EntriesOfADestroyedBroadcasterAreDropped)
{
    RecordingListener l;
    ZEKMessageBroadcaster keep;
    keep.addListener (&l);
    auto gone = std::make_unique<ZEKMessageBroadcaster>();
    gone->addListener (&l);

    {
        AudioThreadMarker marker;
        for (int i = 0; i < 100; ++i)
            (i % 2 == 0 ? *gone : keep).sendMessageData ({ ZEKMessageType::msgNoteOn, i }, SendMode::queued);
    }
    gone.reset();

    // A broadcaster built afterwards must not inherit the dead one's entries.
    ZEKMessageBroadcaster successor;
    successor.addListener (&l);

    ZEKMessageBroadcaster::drainRealtimeQueue();
    const auto got = l.received();
    ASSERT_EQ (got.size(), 50u);
    // The k-th delivered entry carries i = 2k + 1: 1, 3, ..., 99.
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ (got[k].data.intParam1, (int) (2 * k + 1));
}

// No explicit drain: pumping the message thread alone must empty the realtime queue within the
// limit.
TEST (BusRealtime, TimerDrainsWithoutHelp)
{
    Wired w;
    {
        AudioThreadMarker marker;
        w.broadcaster.sendMessageData ({ ZEKMessageType::msgProgramChange, 5 }, SendMode::queued);
    }
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return w.queued.count() == 1; }, 1000));
}

// The message thread sleeps until a push wakes it: the first push after it
// looked writes one wake-up, the pushes after that none, and a look re-arms.
TEST (BusRealtime, PushesWakeTheMessageThreadOnceUntilItLooks)
{
    Wired w;
    auto& queue = RealtimeMessageQueue::getInstance();
    // Clears entries and wake-ups left by earlier tests, so the descriptor starts unreadable.
    ZEKMessageBroadcaster::drainRealtimeQueue();
    queue.takeWake();
    const int fd = queue.getWakeFd();
    ASSERT_GE (fd, 0);
    // A poll with zero timeout returns at once; readable means a wake-up is pending.
    const auto readable = [fd]
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, 0) == 1;
    };
    const auto pushFromAudio = [&w] (int count)
    {
        AudioThreadMarker marker;
        testsupport::ScopedAllocationCount counter;
        for (int i = 0; i < count; ++i)
            w.broadcaster.sendMessageData ({ ZEKMessageType::msgNoteOn, i }, SendMode::queued);
        return counter.count();
    };
    EXPECT_FALSE (readable());

    EXPECT_EQ (pushFromAudio (3), 0u);
    ASSERT_TRUE (readable());
    uint64_t writes = 0;
    // The read returns a 64-bit count of the writes and consumes them; 1 means the three pushes
    // woke once.
    ASSERT_EQ (::read (fd, &writes, sizeof (writes)), (ssize_t) sizeof (writes));
    EXPECT_EQ (writes, 1u) << "one wake-up for the three pushes";

    // Not looked yet: more pushes write nothing more.
    EXPECT_EQ (pushFromAudio (2), 0u);
    // Without takeWake the queue still counts as not looked at, so the two pushes wrote nothing.
    EXPECT_FALSE (readable());

    // takeWake re-arms the wake-up; the drain then delivers all five pushes.
    queue.takeWake();
    ZEKMessageBroadcaster::drainRealtimeQueue();
    EXPECT_EQ (w.queued.count(), 5u);

    // After the look the next push wakes again.
    EXPECT_EQ (pushFromAudio (1), 0u);
    EXPECT_TRUE (readable());
    // Pumping delivers the push and consumes its wake-up, leaving the descriptor unreadable.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return w.queued.count() == 6; }, 1000));
    EXPECT_FALSE (readable());
}

// Leaving the inner marker keeps the thread marked until the outer one ends.
TEST (BusRealtime, MarkersNest)
{
    EXPECT_FALSE (AudioThreadMarker::isCurrentThreadMarked());
    {
        AudioThreadMarker outer;
        {
            AudioThreadMarker inner;
            EXPECT_TRUE (AudioThreadMarker::isCurrentThreadMarked());
        }
        EXPECT_TRUE (AudioThreadMarker::isCurrentThreadMarked());
    }
    EXPECT_FALSE (AudioThreadMarker::isCurrentThreadMarked());
}
} // namespace message_bus_test
