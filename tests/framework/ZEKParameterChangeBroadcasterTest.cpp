/*
 * Tests how ZEKParameterChangeBroadcaster routes calls to listeners registered per parameter
 * index. callListeners reaches only the entries of one index, in the order they were added;
 * callAllListeners walks every entry, first by index and then by addition; a pair registered twice
 * counts as two entries. The fixture wraps each call in a lambda, and every
 * RecordingParameterListener appends to one shared log, so each test checks who was called, with
 * what arguments and in which order. The later tests change the registry from inside a callback
 * (removing, destroying or adding listeners during a walk) and check that the walk skips removed
 * entries and reaches entries added behind it.
 */
#include "framework/ZEKParameterChangeBroadcaster.h"
#include "tests/support/RecordingParameterListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace zek_parameter_change_broadcaster_test
{
using testsupport::RecordingParameterListener;
using Call = RecordingParameterListener::Call;

namespace
{
struct BroadcasterFixture : ::testing::Test
{
    // Sends one parameterChanged to every entry of index. The defaults 0.5 and 5.0 serve tests
    // that only care who was called. The lambda captures the arguments by reference and uses them
    // only during this synchronous call.
    void changed (int index, float normalised = 0.5f, float plain = 5.0f)
    {
        broadcaster.callListeners (index, [&] (ZEKGUIParameterListener& l) { l.parameterChanged (index, normalised, plain); });
    }

    void refreshAll()
    {
        broadcaster.callAllListeners ([] (ZEKGUIParameterListener& l) { l.refreshParameters(); });
    }

    // Flattens the log to "name:index" strings, so a whole call order is compared in one
    // assertion. For example, listener a called for index 5 gives "a:5".
    std::vector<std::string> order() const
    {
        std::vector<std::string> names;
        for (const auto& c : log)
            names.push_back (c.listenerName + ":" + std::to_string (c.parameterIndex));
        return names;
    }

    ZEKParameterChangeBroadcaster broadcaster;
    // Every listener a test creates records into this one vector, so its order is the global order
    // of calls across all listeners.
    std::vector<Call> log;
};
} // namespace

// Registering (5, control) twice makes two entries, and one removeListener drops both. The (9,
// control) entry stays, so the count ends at 1.
TEST_F (BroadcasterFixture, TwiceRegisteredControlIsCalledTwiceAndRemovedAtOnce)
{
    RecordingParameterListener control (&log, "c");
    broadcaster.addListener (5, &control);
    broadcaster.addListener (5, &control);
    broadcaster.addListener (9, &control);

    changed (5, 0.25f, 2.5f);
    // Two entries for index 5 give two identical calls; the index 9 entry is not reached by this
    // walk.
    ASSERT_EQ (log.size(), 2u);
    for (const auto& c : log)
    {
        EXPECT_EQ (c.operation, "parameterChanged");
        EXPECT_EQ (c.parameterIndex, 5);
        EXPECT_EQ (c.normalised, 0.25f);
        EXPECT_EQ (c.plain, 2.5f);
    }

    broadcaster.removeListener (5, &control);
    log.clear();
    changed (5);
    EXPECT_TRUE (log.empty());
    changed (9);
    EXPECT_EQ (log.size(), 1u);
    // getNumListeners() with no index counts the entries of all indices; only the index 9 one is
    // left.
    EXPECT_EQ (broadcaster.getNumListeners(), 1);
}

TEST_F (BroadcasterFixture, ControlsOfAnIndexAreCalledInRegistrationOrder)
{
    RecordingParameterListener a (&log, "a"), b (&log, "b"), c (&log, "c"), other (&log, "x");
    broadcaster.addListener (5, &a);
    // Entries for indices 7 and 3, added between a, b and c, must neither be called nor disturb
    // the relative order of the index 5 entries.
    broadcaster.addListener (7, &other);
    broadcaster.addListener (5, &b);
    broadcaster.addListener (3, &other);
    broadcaster.addListener (5, &c);

    changed (5);
    EXPECT_EQ (order(), (std::vector<std::string> { "a:5", "b:5", "c:5" }));
}

TEST_F (BroadcasterFixture, IndexWithoutEntriesCallsNobody)
{
    RecordingParameterListener a (&log, "a");
    broadcaster.addListener (4, &a);
    broadcaster.addListener (6, &a);
    changed (5);
    // A negative index, like an index with no entries, yields no call rather than a failure.
    changed (-1);
    EXPECT_TRUE (log.empty());
}

TEST_F (BroadcasterFixture, CallAllListenersGoesByIndexThenAddition)
{
    RecordingParameterListener a (&log, "a"), b (&log, "b");
    broadcaster.addListener (9, &a);
    broadcaster.addListener (2, &b);
    broadcaster.addListener (9, &b);
    broadcaster.addListener (2, &a);

    // Added as (9,a), (2,b), (9,b), (2,a), the entries are walked as b and a for index 2, then a
    // and b for index 9: index first, addition order within an index.
    broadcaster.callAllListeners ([] (ZEKGUIParameterListener& l) { l.midiLearnModeChanged (true); });
    ASSERT_EQ (log.size(), 4u);
    EXPECT_EQ (log[0].listener, &b);
    EXPECT_EQ (log[1].listener, &a);
    EXPECT_EQ (log[2].listener, &a);
    EXPECT_EQ (log[3].listener, &b);
    EXPECT_EQ (a.numCalls(), 2);   // once per registration
    for (const auto& c : log)
        EXPECT_TRUE (c.flag);
}

TEST_F (BroadcasterFixture, RemovingAnAbsentPairOrANullListenerChangesNothing)
{
    RecordingParameterListener a (&log, "a"), b (&log, "b");
    broadcaster.addListener (5, &a);
    // Whether the null entry is refused here or dropped by the later removal of (5, nullptr), the
    // count must end at 1 and only a is called.
    broadcaster.addListener (5, nullptr);
    broadcaster.removeListener (5, &b);
    broadcaster.removeListener (6, &a);
    broadcaster.removeListener (5, nullptr);
    EXPECT_EQ (broadcaster.getNumListeners(), 1);
    changed (5);
    EXPECT_EQ (log.size(), 1u);
}

// A control destroyed by its own callback asks for its removal during the
// walk; the walk must neither touch the removed entries nor lose its order.
TEST_F (BroadcasterFixture, RemovalDuringAWalkIsSafe)
{
    // The listeners live on the heap so that b's callback can destroy b and c with reset while the
    // walk is still running.
    auto a = std::make_unique<RecordingParameterListener> (&log, "a");
    auto b = std::make_unique<RecordingParameterListener> (&log, "b");
    auto c = std::make_unique<RecordingParameterListener> (&log, "c");
    auto d = std::make_unique<RecordingParameterListener> (&log, "d");
    for (auto* l : { a.get(), b.get(), c.get(), d.get() })
        broadcaster.addListener (5, l);
    broadcaster.addListener (6, c.get());

    // b removes itself and c, then both are destroyed.
    b->onCall = [&] (RecordingParameterListener& self)
    {
        broadcaster.removeListener (5, &self);
        broadcaster.removeListener (5, c.get());
        broadcaster.removeListener (6, c.get());
        // c is destroyed after all its entries are removed and before the walk reaches it, so the
        // walk must not call it.
        c.reset();
        // After this line nothing may touch self, because the object that owns the running
        // callback is gone.
        b.reset();   // destroyed by its own callback
    };

    changed (5);
    EXPECT_EQ (b, nullptr);
    // c never appears because it was removed before its turn, and d still runs after the removed
    // entries.
    EXPECT_EQ (order(), (std::vector<std::string> { "a:5", "b:5", "d:5" }));

    log.clear();
    changed (5);
    EXPECT_EQ (order(), (std::vector<std::string> { "a:5", "d:5" }));
    // Only a and d remain on index 5, and c's entry on index 6 is gone as well.
    EXPECT_EQ (broadcaster.getNumListeners (5), 2);
    EXPECT_EQ (broadcaster.getNumListeners (6), 0);
}

TEST_F (BroadcasterFixture, RemovalDuringCallAllListenersAndNestedWalks)
{
    RecordingParameterListener a (&log, "a"), b (&log, "b"), c (&log, "c");
    broadcaster.addListener (1, &a);
    broadcaster.addListener (2, &b);
    broadcaster.addListener (3, &c);

    // a's refresh triggers a nested walk of index 2 and removes c meanwhile.
    a.onCall = [&] (RecordingParameterListener&)
    {
        // Clearing onCall first makes the extra work run only on a's first call.
        a.onCall = nullptr;
        changed (2);
        broadcaster.removeListener (3, &c);
    };

    // The walk visits indices 1, 2 and 3. During a's refresh, b receives a nested
    // parameterChanged, and c is removed before its turn, so c is never refreshed.
    refreshAll();
    std::vector<std::string> ops;
    for (const auto& call : log)
        ops.push_back (call.listenerName + ":" + call.operation);
    EXPECT_EQ (ops, (std::vector<std::string> { "a:refreshParameters", "b:parameterChanged", "b:refreshParameters" }));
    // Only a and b remain registered.
    EXPECT_EQ (broadcaster.getNumListeners(), 2);
}

TEST_F (BroadcasterFixture, EntryAddedDuringAWalkBehindItIsReached)
{
    RecordingParameterListener a (&log, "a"), late (&log, "late"), other (&log, "other");
    broadcaster.addListener (5, &a);
    broadcaster.addListener (8, &other);
    a.onCall = [&] (RecordingParameterListener&)
    {
        a.onCall = nullptr;
        // Added to index 5 while that index is being walked, late lands behind a, so this same
        // walk reaches it.
        broadcaster.addListener (5, &late);
        broadcaster.addListener (6, &other);   // another index: not part of this walk
    };

    changed (5);
    // other is never called, because neither its index 8 entry nor its new index 6 entry belongs
    // to the walk of index 5.
    EXPECT_EQ (order(), (std::vector<std::string> { "a:5", "late:5" }));
}

TEST_F (BroadcasterFixture, MappingNewsReachTheControlsOfTheIndex)
{
    RecordingParameterListener a (&log, "a"), b (&log, "b");
    broadcaster.addListener (12, &a);
    broadcaster.addListener (13, &b);

    // The assign and remove calls go to index 12 only, so b on index 13 receives just the refresh.
    // That makes four calls: two to a, then the refresh of a and the refresh of b.
    broadcaster.callListeners (12, [] (ZEKGUIParameterListener& l) { l.midiCcAssigned (12, 74, true); });
    broadcaster.callListeners (12, [] (ZEKGUIParameterListener& l) { l.midiCcRemoved (12, 74, true); });
    broadcaster.callAllListeners ([] (ZEKGUIParameterListener& l) { l.refreshMidiCcAssignments(); });

    ASSERT_EQ (log.size(), 4u);
    EXPECT_EQ (log[0].operation, "midiCcAssigned");
    EXPECT_EQ (log[0].controller, 74);
    EXPECT_TRUE (log[0].flag);
    EXPECT_EQ (log[1].operation, "midiCcRemoved");
    EXPECT_EQ (log[2].operation, "refreshMidiCcAssignments");
    EXPECT_EQ (log[2].listener, &a);
    EXPECT_EQ (log[3].listener, &b);
}
} // namespace zek_parameter_change_broadcaster_test
