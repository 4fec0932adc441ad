// Every change a save would store marks the current preset modified, and
// the toolbar's preset name shows "*": slots switched on and off, a slot's
// module kind, connections added and removed, master effects switched,
// besides parameter edits. Saving and loading clear the mark. The real
// library, engine and editor.

#include "engine/OrvaneSynthesizer.h"
#include "framework/ConnectionRecord.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKPresetButton.h"
#include "gui/slots/ModuleControlComponent.h"
#include "gui/slots/ModuleSlot.h"
#include "presets/OrvanePresetManager.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

#include <functional>

namespace modified_mark_test
{
using editortest::ProductEditorFixture;

namespace
{
constexpr int osc1Slot = 1, osc2Slot = 2, firstMasterEffectSlot = 17;
// Module indices for getModuleIdentifier: connectEnvelope2 routes output 0 of envelope2 into input
// 1 of vca.
constexpr int envelope2 = 3, vca = 41;

// Depth-first search below root (root itself is not checked): returns the first ModuleSlot whose
// slotId matches, or null when no descendant has it.
ModuleSlot* findSlot (juce::Component& root, int slotId)
{
    for (auto* child : root.getChildren())
    {
        if (auto* slot = dynamic_cast<ModuleSlot*> (child); slot != nullptr && slot->slotId == slotId)
            return slot;
        if (auto* found = findSlot (*child, slotId))
            return found;
    }
    return nullptr;
}

// Presets "Alpha" and "Beta" are written and the editor is put on the desktop. The panel's clock
// is bound to `now`, so drawer slides move only when the test steps them.
class ModifiedMark : public ProductEditorFixture
{
protected:
    void SetUp() override
    {
        start ({}, { "Alpha", "Beta" });
        show();
        // The slide animation reads time through this hook; clickPower advances it 10 per timer
        // tick.
        mainPanel().clock = [this] { return now; };
        // Queued library news is delivered so the toolbar shows the state start left before any
        // row runs.
        librarytest::deliverQueued();
    }

    // The toolbar's preset button text, which carries a trailing "*" while the current preset is
    // modified.
    juce::String shownName() { return guitest::toolBarPresetButton (mainPanel().getToolBar()).getButtonText(); }
    // Reports unmodified when there is no current preset at all.
    bool modified() { return library().getCurrentPreset() != nullptr && library().getCurrentPreset()->modified; }
    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }
    ModuleIdentifierBase* id (int module) { return synth().getModuleIdentifier (module); }

    // A click on the slot's power button, where the user finds it.
    void clickPower (int slotId)
    {
        // Master effect slots sit in the drawer, so its effects tab is clicked and the slide is
        // ticked to its end before the button is looked for. The loop stops at 40 ticks, that is
        // 400 of panel clock.
        if (slotId >= firstMasterEffectSlot && ! mainPanel().isDrawerOpen())
        {
            input.click (*mainPanel().getBottomBar().getTab (effectsPage));
            for (int steps = 0; mainPanel().isSliding() && steps < 40; ++steps)
            {
                now += 10.0;
                mainPanel().timerCallback();
            }
        }
        auto* slot = findSlot (mainPanel(), slotId);
        ASSERT_NE (slot, nullptr) << "slot " << slotId;
        ASSERT_NE (slot->header, nullptr);
        ASSERT_NE (slot->header->enableButton, nullptr);
        // isShowing needs every parent visible, so a button the user could not see fails here
        // instead of taking the click.
        ASSERT_TRUE (slot->header->enableButton->isShowing());
        // The state is read before and after the click. Each power row must really flip the
        // library's state, so a marking row is never a no-op.
        const bool before = library().getSlotState (slotId);
        input.click (*slot->header->enableButton);
        librarytest::deliverQueued();
        EXPECT_NE (library().getSlotState (slotId), before) << "the click switched nothing";
    }

    ConnectionRecord* connectEnvelope2()
    {
        // Null when the synthesizer makes no connection; the removal row takes the newest record.
        return synth().addConnection (id (envelope2), 0, id (vca), 1, 1, 0.5f);
    }

    guitest::InputDriver input;
    // Panel clock start; only its differences matter to the slide.
    double now = 1000.0;
};

// One row of the table. prepare runs before the save, so its own change is stored and cannot leave
// the mark. apply is the change under test, and marks is whether it must set the mark and "*".
struct Edit
{
    const char* name;
    std::function<void()> prepare;   // before the save that clears the mark
    std::function<void()> apply;
    bool marks;
};
} // namespace

TEST_F (ModifiedMark, EveryChangeASaveWouldStoreMarksThePreset)
{
    const auto nothing = [] {};
    // Rows run in order, each on the state the one before left. The second click switches OSC2
    // back. Setting a state or kind equal to the current one must not mark. Parameter 0 is moved
    // across 0.5 (above 0.5 to 0.2, else to 0.8), so it always changes.
    const Edit edits[] = {
        { "osc2_power_click", nothing, [this] { clickPower (osc2Slot); }, true },
        { "osc2_power_click_back", nothing, [this] { clickPower (osc2Slot); }, true },
        { "osc2_state_set_again", nothing,
          [this] { library().setSlotState (osc2Slot, library().getSlotState (osc2Slot)); }, false },
        { "osc1_module_kind", nothing, [this] { library().setSlotKind (osc1Slot, 1); }, true },
        { "osc1_same_kind_again", nothing,
          [this] { library().setSlotKind (osc1Slot, library().getSlotKind (osc1Slot)); }, false },
        { "master_effect_power", nothing, [this] { clickPower (firstMasterEffectSlot); }, true },
        { "connection_added", nothing, [this] { EXPECT_NE (connectEnvelope2(), nullptr); }, true },
        { "connection_removed", [this] { EXPECT_NE (connectEnvelope2(), nullptr); },
          [this] { synth().removeConnection (synth().getConnectionRecords().getLast()); }, true },
        { "parameter", nothing, [this] { editor().setParameter (0, editor().getParameter (0) > 0.5f ? 0.2f : 0.8f); },
          true },
        { "no_edit", nothing, nothing, false },
    };

    // Each round first saves into the current preset, which must clear the mark and show plain
    // "Alpha". It then applies the edit and checks the mark and the "*" together.
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        edit.prepare();
        ASSERT_EQ (library().savePreset(), SaveResult::saved);
        librarytest::deliverQueued();
        ASSERT_FALSE (modified());
        ASSERT_EQ (shownName(), "Alpha");

        edit.apply();
        librarytest::deliverQueued();
        EXPECT_EQ (modified(), edit.marks);
        EXPECT_EQ (shownName(), edit.marks ? "Alpha*" : "Alpha");
    }

    // Loading drops the mark with the change: Beta clean, and Alpha as saved.
    library().setSlotKind (osc1Slot, 2);
    // Kind 2 is set after the last save, so Alpha is marked again and unsaved when Beta is loaded.
    librarytest::deliverQueued();
    ASSERT_EQ (shownName(), "Alpha*");
    // Index of the named preset in the library's list, or -1 when none has that name.
    const auto indexOf = [&] (const char* name) {
        for (int i = 0; i < library().getPresets().size(); ++i)
            if (library().getPresets()[i]->name == name)
                return i;
        return -1;
    };
    ASSERT_EQ (library().loadPreset (indexOf ("Beta")), LoadResult::loaded);
    librarytest::deliverQueued();
    EXPECT_EQ (shownName(), "Beta");
    ASSERT_EQ (library().loadPreset (indexOf ("Alpha")), LoadResult::loaded);
    librarytest::deliverQueued();
    EXPECT_EQ (shownName(), "Alpha");
    // Kind 1 was stored by every save from the osc1_module_kind row on; the unsaved kind 2 is gone
    // after the reload.
    EXPECT_EQ (library().getSlotKind (osc1Slot), 1) << "Alpha as saved last";
}

// Applying a sound changes slots and connections wholesale; that is no edit.
TEST_F (ModifiedMark, LoadingNewAndRestoringAStateLeaveItClean)
{
    const auto indexOf = [&] (const char* name) {
        for (int i = 0; i < library().getPresets().size(); ++i)
            if (library().getPresets()[i]->name == name)
                return i;
        return -1;
    };
    // Kind 1 goes into the current preset, Alpha, before any loading, so the restore below has a
    // non-default kind to bring back.
    library().setSlotKind (osc1Slot, 1);
    ASSERT_EQ (library().savePreset(), SaveResult::saved);

    ASSERT_EQ (library().loadPreset (indexOf ("Beta")), LoadResult::loaded);
    librarytest::deliverQueued();
    EXPECT_FALSE (modified());
    EXPECT_EQ (shownName(), "Beta");

    // A new preset starts unmarked under the name "untitled".
    library().newPreset();
    librarytest::deliverQueued();
    EXPECT_FALSE (modified());
    EXPECT_EQ (shownName(), "untitled");

    ASSERT_EQ (library().loadPreset (indexOf ("Alpha")), LoadResult::loaded);
    // The processor state is taken with Alpha loaded. Kind 0 is then set, which alone would mark
    // the preset. Restoring the state must undo that change, leave the preset unmarked and keep
    // the name Alpha.
    juce::MemoryBlock state;
    processor().getStateInformation (state);
    library().setSlotKind (osc1Slot, 0);
    processor().setStateInformation (state.getData(), (int) state.getSize());
    librarytest::deliverQueued();
    EXPECT_FALSE (modified());
    EXPECT_EQ (shownName(), "Alpha");
    EXPECT_EQ (library().getSlotKind (osc1Slot), 1);
}
} // namespace modified_mark_test
