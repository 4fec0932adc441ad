/*
 * Tests ZEKGUIConnectionManager as a relay: the fixture's sender delivers added and removed
 * connection messages to the manager, which hands each record to every registered drop target. The
 * target doubles then decide, from the module, input and slot they were built with, whether they
 * show the connection. Other tests check that the target and source lists skip duplicates and
 * null, that a target added during a relay is reached, that sources light only on their own
 * identifier and output, and that a manager that stops listening is skipped.
 */
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "framework/ZEKMessage.h"
#include "tests/support/ConnectionGuiDoubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace zekgui_connection_manager_test
{
using testsupport::ConnectionNewsSender;
using testsupport::ConnectionSourceDouble;
using testsupport::DropTargetDouble;

namespace
{
struct RelayFixture : ::testing::Test
{
    RelayFixture()
    {
        // Module id 29 is the one the matching drop targets are built with.
        filter.reset (createModuleIdentifier (29));
        filter->moduleId = 29;
        lfo.reset (createModuleIdentifier (33));
        lfo->moduleId = 46;
        // Registered here and removed in the destructor, so the sender never holds the manager
        // after the fixture ends.
        sender.addDirectListener (&manager);

        // The record's destination is filter, input 1, slot 2, which is what DropTargetDouble (29,
        // 1, 2) matches.
        record.sourceIdentifier = lfo.get();
        record.requestedSourceIdentifier = lfo.get();
        record.destinationIdentifier = filter.get();
        record.destinationInput = 1;
        record.slot = 2;
        record.amount = 0.4f;
    }

    ~RelayFixture() override { sender.removeDirectListener (&manager); }

    std::unique_ptr<ModuleIdentifierBase> filter, lfo;
    ConnectionNewsSender sender;
    ZEKGUIConnectionManager manager;
    ConnectionRecord record;
};
} // namespace

TEST_F (RelayFixture, AddedConnectionReachesEveryTargetAndTheMatchingOneKeepsIt)
{
    // Each of the other targets differs from the matching one in exactly one of module, input and
    // slot, as their names say.
    DropTargetDouble match (29, 1, 2), otherSlot (29, 1, 0), otherInput (29, 2, 2), otherModule (30, 1, 2);
    for (auto* t : { &match, &otherSlot, &otherInput, &otherModule })
        manager.addListener (t);

    // Every target gets the call, with the popup flag set by the second argument; only the target
    // whose numbers match the destination keeps the connection and opens its popup with amount
    // 0.4.
    EXPECT_EQ (sender.sendAdded (&record, 1), 0);
    for (auto* t : { &match, &otherSlot, &otherInput, &otherModule })
    {
        EXPECT_EQ (t->addedCalls, 1);
        EXPECT_TRUE (t->lastShowAmountPopup);
    }
    EXPECT_TRUE (match.showsConnection());
    EXPECT_TRUE (match.popupOpen);
    EXPECT_EQ (match.amount, 0.4f);
    EXPECT_FALSE (otherSlot.showsConnection());
    EXPECT_FALSE (otherInput.showsConnection());
    EXPECT_FALSE (otherModule.showsConnection());
}

TEST_F (RelayFixture, AddedWithoutPopupOnlyShowsTheConnection)
{
    DropTargetDouble match (29, 1, 2);
    manager.addListener (&match);
    // A second argument of 0 passes the popup flag as false to the target.
    sender.sendAdded (&record, 0);
    EXPECT_TRUE (match.showsConnection());
    EXPECT_FALSE (match.popupOpen);
    EXPECT_FALSE (match.lastShowAmountPopup);
}

TEST_F (RelayFixture, RemovedConnectionReachesEveryTarget)
{
    DropTargetDouble match (29, 1, 2), other (29, 1, 1);
    manager.addListener (&match);
    manager.addListener (&other);
    sender.sendAdded (&record);
    ASSERT_TRUE (match.showsConnection());

    // The sender deletes its copy right after the send; ASan reports any later read.
    EXPECT_EQ (sender.sendRemoved (record), 0);
    // Both targets receive the removal, not only the one showing the connection.
    EXPECT_EQ (match.removedCalls, 1);
    EXPECT_EQ (other.removedCalls, 1);
    EXPECT_FALSE (match.showsConnection());
}

TEST_F (RelayFixture, RemovedWithNoTargetsReadsNothing)
{
    ZEKMessage message;
    message.type = ZEKMessageType::msgConnectionRemoved;
    message.pointerParam = nullptr;   // nothing to read: the list is empty
    EXPECT_EQ (manager.handleZEKMessage (&message), 0);
    // With no targets registered, a real removal also returns 0 and reads nothing from the deleted
    // copy.
    EXPECT_EQ (sender.sendRemoved (record), 0);
}

TEST_F (RelayFixture, OtherCodesAreIgnored)
{
    DropTargetDouble target (29, 1, 2);
    manager.addListener (&target);
    // Codes the manager does not relay, including negative and zero values, return 0 and reach no
    // target.
    for (int32_t code : { int32_t (ZEKMessageType::msgParameterChanged), int32_t (ZEKMessageType::msgNoteOn), -20117, 0, 12345 })
    {
        ZEKMessage message;
        message.type = code;
        message.pointerParam = &record;
        EXPECT_EQ (manager.handleZEKMessage (&message), 0) << code;
    }
    // A null message is accepted and returns 0.
    EXPECT_EQ (manager.handleZEKMessage (nullptr), 0);
    EXPECT_EQ (target.addedCalls + target.removedCalls, 0);
}

TEST_F (RelayFixture, NullRecordsAreNotHandedOn)
{
    DropTargetDouble target (29, 1, 2);
    manager.addListener (&target);
    EXPECT_EQ (sender.sendAdded (nullptr, 1), 0);
    // A default record has no destination, so its removal is not handed on either.
    ConnectionRecord withoutDestination;
    EXPECT_EQ (sender.sendRemoved (withoutDestination), 0);
    EXPECT_EQ (target.addedCalls + target.removedCalls, 0);
}

TEST_F (RelayFixture, TargetsAndSourcesAreListedOnce)
{
    DropTargetDouble a (1, 0, 0), b (2, 0, 0), c (3, 0, 0), absent (4, 0, 0);
    manager.addListener (&a);
    manager.addListener (&b);
    // A second add of the same target and an add of null leave the count at 3.
    manager.addListener (&a);
    manager.addListener (nullptr);
    manager.addListener (&c);
    ASSERT_EQ (manager.connectionListeners.size(), 3);

    // Removing a target that was never added, or null, changes nothing.
    manager.removeListener (&absent);
    manager.removeListener (nullptr);
    EXPECT_EQ (manager.connectionListeners.size(), 3);
    manager.removeListener (&a);
    ASSERT_EQ (manager.connectionListeners.size(), 2);
    // Removing a changes nothing else: b and c keep their order.
    EXPECT_EQ (manager.connectionListeners[0], &b);
    EXPECT_EQ (manager.connectionListeners[1], &c);

    ConnectionSourceDouble s1 (lfo.get(), 0), s2 (lfo.get(), 1);
    manager.addSource (&s1);
    manager.addSource (&s1);
    manager.addSource (nullptr);
    manager.addSource (&s2);
    manager.removeSource (&s1);
    // A repeated removal of s1 is harmless, as is the duplicate add and the add of null before it.
    manager.removeSource (&s1);
    ASSERT_EQ (manager.connectionSources.size(), 1);
    EXPECT_EQ (manager.connectionSources[0], &s2);
}

TEST_F (RelayFixture, TargetAddedDuringARelayIsReached)
{
    DropTargetDouble first (29, 1, 0), late (29, 1, 2);
    manager.addListener (&first);
    // The first target does not match slot 2; its callback adds the matching target mid-send, and
    // the test requires that same send to reach it.
    first.onAdded = [&] (DropTargetDouble&) { manager.addListener (&late); };

    sender.sendAdded (&record);
    EXPECT_EQ (late.addedCalls, 1);
    EXPECT_TRUE (late.showsConnection());
}

// A drop target lights the source of its connection through the manager's
// source list; only the source with that identifier and output lights up.
TEST_F (RelayFixture, SourcesLightOnTheirOwnIdentifierAndOutput)
{
    ConnectionSourceDouble lfoValue (lfo.get(), 0), lfoPhase (lfo.get(), 1), filterOut (filter.get(), 0);
    for (auto* s : { &lfoValue, &lfoPhase, &filterOut })
        manager.addSource (s);

    // Only lfoValue matches both the lfo identifier and output 0.
    for (auto* s : manager.connectionSources)
        s->highlight (lfo.get(), 0);
    EXPECT_TRUE (lfoValue.lit);
    EXPECT_FALSE (lfoPhase.lit);
    EXPECT_FALSE (filterOut.lit);

    for (auto* s : manager.connectionSources)
        s->unhighlight (lfo.get(), 1);
    EXPECT_TRUE (lfoValue.lit);
    for (auto* s : manager.connectionSources)
        s->clearHighlight();
    EXPECT_FALSE (lfoValue.lit);
}

TEST_F (RelayFixture, ManagerNotListeningIsSkippedByTheBus)
{
    DropTargetDouble match (29, 1, 2);
    manager.addListener (&match);
    EXPECT_TRUE (manager.isListening());
    // While stopped, the sender skips the manager, so no target is called; after startListening
    // the same send arrives once.
    manager.stopListening();
    sender.sendAdded (&record);
    EXPECT_EQ (match.addedCalls, 0);
    manager.startListening();
    sender.sendAdded (&record);
    EXPECT_EQ (match.addedCalls, 1);
}
} // namespace zekgui_connection_manager_test
