/*
 * Checks the library's slot models against a table of all twenty-one slots: which modules each
 * slot switches between, its bypass module and whether it starts on. Further tests switch slots on
 * and off and between alternatives through the library, then read back which engine modules are
 * active, how connections are carried over to the newly chosen module, and which calls reach the
 * registered slot listeners. A start-up test uses a step seam to check that listeners hear nothing
 * before the first load. Invalid slots and alternatives must leave both the engine and the
 * listeners untouched.
 */
#include "framework/ModuleIdentifier.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/PresetsTestSeams.h"

#include <gtest/gtest.h>

namespace slot_model_test
{
using namespace presettest;

namespace
{
// One expected slot: its number, the module ids of its alternatives in order, the id of its bypass
// module or -1 for none, and whether it starts on.
struct SlotRow
{
    int slot;
    std::vector<int> alternatives;
    int bypass;
    bool startsOn;
};

// Consecutive ids from first, e.g. ids (20, 8) gives 20 to 27.
std::vector<int> ids (int first, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back (first + i);
    return v;
}

// Built once, in slot order, so row n - 1 describes slot n; each bypass id sits right after the
// slot's last alternative, e.g. 20..27 with bypass 28.
const std::vector<SlotRow>& slotRows()
{
    static const std::vector<SlotRow> rows = {
        { 1, { 11, 7, 15 }, -1, false }, { 2, { 12, 8, 16 }, -1, false },
        { 3, { 13, 9, 17 }, -1, false }, { 4, { 14, 10, 18 }, -1, false },
        { 5, { 56 }, -1, false }, { 6, { 42 }, -1, false }, { 7, { 19 }, -1, true },
        { 8, ids (20, 8), 28, false }, { 9, ids (32, 8), 40, false }, { 10, { 29, 30 }, 31, false },
        { 11, { 2, 46, 51 }, -1, false }, { 12, { 3, 47, 52 }, -1, false }, { 13, { 4, 48, 53 }, -1, false },
        { 14, { 5, 49, 54 }, -1, false }, { 15, { 6, 50, 55 }, -1, false },
        { 16, { 1 }, -1, true },
        { 17, ids (59, 9), 68, false }, { 18, ids (70, 9), 79, false }, { 19, ids (81, 9), 90, false },
        { 20, { 41 }, -1, true }, { 21, { 93 }, -1, true }
    };
    return rows;
}
} // namespace

TEST (SlotModels, AlternativesBypassesAndStartStates)
{
    FreshLibrary fresh;
    auto& library = fresh.library;

    // Slot numbers run from 1 to 21, so 0 and 22 have no model.
    ASSERT_EQ (library->getSlotModel (0), nullptr);
    ASSERT_EQ (library->getSlotModel (22), nullptr);

    for (const auto& row : slotRows())
    {
        auto* model = library->getSlotModel (row.slot);
        ASSERT_NE (model, nullptr) << row.slot;
        // Alternatives are compared in order, since the alternative number given to setSlotKind is
        // a position in this list.
        ASSERT_EQ (model->alternatives.size(), (int) row.alternatives.size()) << row.slot;
        for (size_t k = 0; k < row.alternatives.size(); ++k)
        {
            auto* alternative = model->alternatives[(int) k];
            EXPECT_EQ (alternative->module, library.id (row.alternatives[k])) << row.slot << "/" << k;
            // A fresh library has no snapshot on any alternative.
            EXPECT_FALSE (alternative->usesSnapshot);
            EXPECT_TRUE (alternative->snapshotName.isEmpty());
        }

        EXPECT_EQ (model->hasBypass, row.bypass >= 0) << row.slot;
        EXPECT_EQ (model->bypassModule, row.bypass >= 0 ? library.id (row.bypass) : nullptr) << row.slot;
        // Every slot starts on its first alternative.
        EXPECT_EQ (model->currentAlternative, 0);
        EXPECT_EQ (model->isOn, row.startsOn) << row.slot;
        EXPECT_EQ (library->getSlotState (row.slot), row.startsOn) << row.slot;

        // The engine follows: only the modules of slots that start on are active
        // (the arpeggiator is a global module and has no active flag).
        for (const int id : row.alternatives)
        {
            if (id != 93)
            {
                EXPECT_EQ (library.isActive (id), row.startsOn) << "module " << id;
            }
        }
        // Every slot with a bypass starts off, so at start each bypass module is active.
        if (row.bypass >= 0)
        {
            EXPECT_TRUE (library.isActive (row.bypass)) << "bypass " << row.bypass;
        }
    }
}

TEST (SlotModels, StartUpCallsNoSlotListener)
{
    testsupport::TempFolder root;
    ZEKFolders folders (root.getFile());
    TestProcessor processor;
    OrvanePresetManager manager (&processor, &folders);
    RecordingSlotListener listener;
    manager.addSlotListener (&listener);

    // Start-up ends by loading a sound (here the blank preset, the library
    // being empty); the start states before it tell no slot listener.
    int callsBeforeTheLoad = -1;
    // The seam reports each start-up step by name; the listener's call count is sampled at the
    // first listeningOff step and must be zero.
    OrvanePresetManager::TestSeam::watchSteps (manager, [&] (const char* step)
    {
        if (juce::String (step) == "listeningOff" && callsBeforeTheLoad < 0)
            callsBeforeTheLoad = (int) listener.calls.size();
    });
    // rescan runs the start-up, which ends by loading the blank preset.
    manager.rescan();
    EXPECT_EQ (callsBeforeTheLoad, 0);
    EXPECT_NE (manager.getSlotModel (1), nullptr);

    // The load tells each slot its document names, and only those: the four
    // slots a document never names (mixer, keyboard follow, VCA, arpeggiator)
    // are not told.
    ASSERT_EQ (listener.calls.size(), std::size (documentSlots));
    // One call per document slot, in documentSlots order.
    for (size_t i = 0; i < listener.calls.size(); ++i)
        EXPECT_EQ (listener.calls[i].slot, documentSlots[i].slot);
}

namespace
{
// A slot and the alternative to choose before switching it on.
struct StateCase
{
    int slot;
    int alternative;
};
} // namespace

TEST (SlotModels, OnAndOffSwitchTheModulesAndTheBypass)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    RecordingSlotListener listener;
    library->addSlotListener (&listener);

    // Covers slots with a bypass (8, 10, 17) and without (2, 13), including the last of slot 17's
    // nine alternatives and of slot 2's three.
    for (const StateCase c : { StateCase { 8, 3 }, StateCase { 10, 1 }, StateCase { 17, 8 }, StateCase { 2, 2 }, StateCase { 13, 1 } })
    {
        // Rows are in slot order, so slot n sits at index n - 1; the assert checks the row found.
        const auto& row = slotRows()[(size_t) (c.slot == 17 ? 16 : c.slot - 1)];
        ASSERT_EQ (row.slot, c.slot);

        library->setSlotKind (c.slot, c.alternative);
        library->setSlotState (c.slot, true);
        EXPECT_TRUE (library->getSlotState (c.slot));
        EXPECT_EQ (library->getSlotKind (c.slot), c.alternative);
        // When on, only the chosen alternative's module is active and the bypass module is off.
        for (size_t k = 0; k < row.alternatives.size(); ++k)
            EXPECT_EQ (library.isActive (row.alternatives[k]), (int) k == c.alternative) << c.slot << "/" << k;
        if (row.bypass >= 0)
        {
            EXPECT_FALSE (library.isActive (row.bypass));
        }

        // When off, no alternative is active and the bypass module is back on.
        library->setSlotState (c.slot, false);
        for (const int id : row.alternatives)
        {
            EXPECT_FALSE (library.isActive (id));
        }
        if (row.bypass >= 0)
        {
            EXPECT_TRUE (library.isActive (row.bypass));
        }

        // The last three calls come from setSlotKind, on and off: the kind change is reported
        // while the slot is still off, then each state change, all with the chosen alternative.
        ASSERT_GE (listener.calls.size(), 3u);
        const auto n = listener.calls.size();
        EXPECT_EQ (listener.calls[n - 3], (RecordingSlotListener::Call { c.slot, c.alternative, false }));
        EXPECT_EQ (listener.calls[n - 2], (RecordingSlotListener::Call { c.slot, c.alternative, true }));
        EXPECT_EQ (listener.calls[n - 1], (RecordingSlotListener::Call { c.slot, c.alternative, false }));
    }
}

TEST (SlotModels, SwitchingAModulationSlotMovesEveryEnvelopeConnectionToTheLfo)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    auto& engine = library.engine();

    // Slot 11: envelope 1 (id 2) -> LFO 1 (id 46). Interleaved with others.
    engine.addConnection (library.id (1), 0, library.id (11), 0, 0, 1.0f);     // keyboard follow -> osc
    engine.addConnection (library.id (2), 0, library.id (41), 1, 0, 0.5f);     // env -> VCA
    engine.addConnection (library.id (2), 0, library.id (29), 0, 1, -0.25f);   // env -> filter
    engine.addConnection (library.id (3), 0, library.id (29), 1, 0, 0.75f);    // env 2 -> filter
    engine.addConnection (library.id (2), 0, library.id (59), 0, 2, 0.125f);   // env -> master effect

    // Alternative 1 of slot 11 is id 46.
    library->setSlotKind (11, 1);

    // Connections with the envelope as source keep output, destination, input, zone and amount but
    // take 46 as source; untouched connections keep their order, and the moved ones follow in the
    // order they were added.
    const std::vector<ConnectionState> expected {
        { 1, 0, 11, 0, 0, 1.0f },
        { 3, 0, 29, 1, 0, 0.75f },
        { 46, 0, 41, 1, 0, 0.5f },
        { 46, 0, 29, 0, 1, -0.25f },
        { 46, 0, 59, 0, 2, 0.125f }
    };
    EXPECT_EQ (connections (engine), expected);
    EXPECT_EQ (library->getSlotKind (11), 1);
}

TEST (SlotModels, SwitchingAnOscillatorMovesInputsZeroAndOneButNotTwo)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    auto& engine = library.engine();

    // OSC2: analog 2 (id 12) -> wavetable 2 (id 8).
    ASSERT_GE (library.id (12)->numInputs, 3);
    engine.addConnection (library.id (46), 0, library.id (12), 1, 0, 0.3f);   // LFO -> input 1
    engine.addConnection (library.id (2), 0, library.id (12), 2, 0, 0.4f);    // env -> input 2 (stays)
    engine.addConnection (library.id (1), 0, library.id (12), 0, 0, 1.0f);    // keyboard -> pitch
    engine.addConnection (library.id (3), 0, library.id (12), 0, 1, 0.6f);    // env 2 -> pitch, zone 1
    engine.addConnection (library.id (12), 0, library.id (41), 1, 2, 0.7f);   // osc as a source

    // Alternative 1 of slot 2 is id 8.
    library->setSlotKind (2, 1);

    // Input 2 stays on 12 and keeps first place; the connection with 12 as source moves next; then
    // the moved inputs follow as input 0 zone 0, input 0 zone 1, input 1, not in the order they
    // were added.
    const std::vector<ConnectionState> expected {
        { 2, 0, 12, 2, 0, 0.4f },
        { 8, 0, 41, 1, 2, 0.7f },
        { 1, 0, 8, 0, 0, 1.0f },
        { 3, 0, 8, 0, 1, 0.6f },
        { 46, 0, 8, 1, 0, 0.3f }
    };
    EXPECT_EQ (connections (engine), expected);
}

TEST (SlotModels, AMovedOscillatorInputTakesOverItsDropZone)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    auto& engine = library.engine();

    // A document may leave a connection on the inactive wavetable oscillator 2.
    engine.addConnection (library.id (3), 0, library.id (8), 0, 0, 0.9f);
    engine.addConnection (library.id (1), 0, library.id (12), 0, 0, 1.0f);

    library->setSlotKind (2, 1);
    // The moved connection on the same input and zone replaces it, and nothing is left on 12.
    EXPECT_EQ (connections (engine), (std::vector<ConnectionState> { { 1, 0, 8, 0, 0, 1.0f } }));
}

TEST (SlotModels, TheSameAlternativeLeavesTheEngineButTellsTheListeners)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    library.engine().addConnection (library.id (2), 0, library.id (41), 1, 0, 0.5f);
    const auto before = connections (library.engine());
    // The pointer is kept to show that the record itself is not recreated.
    const auto* firstRecord = library.engine().getConnectionRecords()[0];

    RecordingSlotListener listener;
    library->addSlotListener (&listener);
    library->setSlotKind (11, 0);

    EXPECT_EQ (connections (library.engine()), before);
    EXPECT_EQ (library.engine().getConnectionRecords()[0], firstRecord);
    // Listeners still hear one call: slot 11, alternative 0, off.
    EXPECT_EQ (listener.calls, (std::vector<RecordingSlotListener::Call> { { 11, 0, false } }));
}

TEST (SlotModels, InvalidSlotsAndAlternativesAreIgnored)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    library.engine().addConnection (library.id (2), 0, library.id (41), 1, 0, 0.5f);

    RecordingSlotListener listener;
    library->addSlotListener (&listener);
    const auto before = capture (library);

    // Slots outside 1..21 read back as kind 0 and off, and writing them does nothing.
    for (const int slot : { -1, 0, 22, 1000 })
    {
        library->setSlotKind (slot, 0);
        library->setSlotState (slot, true);
        EXPECT_EQ (library->getSlotKind (slot), 0);
        EXPECT_FALSE (library->getSlotState (slot));
    }
    // Slot 11 has three alternatives, so -1, 3 and 99 are out of range; slot 5 has only
    // alternative 0.
    for (const int alternative : { -1, 3, 99 })
        library->setSlotKind (11, alternative);
    library->setSlotKind (5, 1);

    EXPECT_TRUE (listener.calls.empty());
    // Neither the listeners nor the captured library state may show any change.
    EXPECT_TRUE (capture (library) == before) << describeDifference (capture (library), before);
}

TEST (SlotModels, ListenersRegisterOnceAndLeave)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    RecordingSlotListener a, b;
    library->addSlotListener (&a);
    // A second add of the same listener is ignored: one state change gives one call each.
    library->addSlotListener (&a);
    library->addSlotListener (&b);
    library->setSlotState (3, true);
    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (b.calls.size(), 1u);

    library->removeSlotListener (&a);
    // Removing twice is harmless; the removed listener hears nothing more while b still does.
    library->removeSlotListener (&a);
    library->setSlotState (3, false);
    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (b.calls.size(), 2u);
}
} // namespace slot_model_test
