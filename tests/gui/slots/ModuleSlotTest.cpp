// The module slot against the real preset library: the fade on switching,
// switching module kinds, what a preset change does to a running fade, and
// the module menu.

#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/MenuWindowDriver.h"

namespace slottest
{
namespace module_slot_test
{
namespace
{
using Floats = std::vector<float>;
using Bools = std::vector<bool>;

// One row per direction of the switch, holding what the panel, the header's title button and a
// fade listener are expected to have recorded over the whole two-tick fade.
struct FadeCase
{
    const char* name;
    bool on;
    Floats panelAlphas;      // from the library's callback on
    Bools panelEnabled;
    Floats headerAlphas;     // after the switch, the first and the second tick
    Floats listenerAlphas;   // setSourceSlotAlpha
    Floats listenerChanges;  // sourceSlotAlphaChanged
};

std::ostream& operator<< (std::ostream& os, const FadeCase& c) { return os << c.name; }

class SlotFade : public SlotFixture, public ::testing::WithParamInterface<FadeCase>
{
};

// The header alpha is sampled three times: right after the switch, after the first tick and after
// the second, so each row's headerAlphas has exactly three entries.
TEST_P (SlotFade, TwoTicksFadeThePanelHeaderAndListenersInTheirOrder)
{
    const auto& c = GetParam();
    makeSlot();
    RecordingPanel mixer (&editor(), "mixer", "mixer", 19);
    slot->addFadeListener (&mixer, 2);
    // Starting in the opposite state makes setModuleEnabled (c.on) a real change, so it starts a
    // fade.
    settle (! c.on);
    auto* panel = dynamic_cast<RecordingPanel*> (slot->getShownPanel());
    ASSERT_NE (panel, nullptr);
    // The recordings are cleared after settling, so only the calls caused by this switch are
    // compared with the row.
    panel->clear();
    mixer.clear();

    Floats header;
    slot->setModuleEnabled (c.on);
    // The library is checked before any tick: the slot hands the new state to the library at once
    // and only the visual fade is spread over ticks.
    EXPECT_EQ (library().getSlotState (modulationSlot), c.on) << "the library switches first";
    EXPECT_TRUE (slot->isTimerRunning());
    header.push_back (slot->header->titleButton->moduleAlpha);
    tick();
    header.push_back (slot->header->titleButton->moduleAlpha);
    EXPECT_TRUE (slot->isTimerRunning());
    tick();
    header.push_back (slot->header->titleButton->moduleAlpha);

    EXPECT_FALSE (slot->isTimerRunning()) << "a fade takes two ticks";
    EXPECT_EQ (panel->alphas, c.panelAlphas);
    EXPECT_EQ (panel->enabledValues, c.panelEnabled);
    EXPECT_EQ (header, c.headerAlphas);
    EXPECT_EQ (mixer.sourceAlphas, c.listenerAlphas);
    EXPECT_EQ (mixer.sourceChanges, c.listenerChanges);
    EXPECT_EQ (slot->settledState, c.on);
    EXPECT_EQ (slot->header->enableButton->getToggleState(), c.on);
}

// Traced for switchOn: the panel sees 1 from the library's callback, then 0, 0.5 and 1 over the
// two ticks, and the header and listener step by 0.5 per tick. For switchOff, the header reads 0
// at all three samples while the panel still records 0, 1, 0.5, 0.
INSTANTIATE_TEST_SUITE_P (Slot, SlotFade, ::testing::Values (
    FadeCase { "switchOn", true, { 1.0f, 0.0f, 0.5f, 1.0f }, { true, false, true }, { 1.0f, 0.5f, 1.0f },
               { 1.0f, 0.5f, 1.0f }, { 0.5f, 1.0f } },
    FadeCase { "switchOff", false, { 0.0f, 1.0f, 0.5f, 0.0f }, { false, true, false }, { 0.0f, 0.0f, 0.0f },
               { 0.0f, 0.0f }, { 0.5f, 0.0f } }),
    [] (const auto& info) { return std::string (info.param.name); });

using SlotBehaviour = SlotFixture;

// The same fade as switchOn, driven by the slot's own message-thread timer instead of manual
// ticks.
TEST_F (SlotBehaviour, TheRealTwoMillisecondTimerStopsAfterTwoTicks)
{
    makeSlot();
    settle (false);
    auto* panel = dynamic_cast<RecordingPanel*> (slot->getShownPanel());
    panel->clear();

    slot->setModuleEnabled (true);
    // Messages are pumped until the timer stops, for at most 2000; the assertion fails if it never
    // stops.
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return ! slot->isTimerRunning(); }, 2000));
    testsupport::pumpFor (30);   // a fixed wait: no tick may follow

    // These must equal the switchOn row exactly, so any extra tick would add an entry and fail the
    // test.
    EXPECT_EQ (panel->alphas, (Floats { 1.0f, 0.0f, 0.5f, 1.0f }));
    EXPECT_EQ (panel->enabledValues, (Bools { true, false, true }));
    EXPECT_FLOAT_EQ (slot->slotAlpha, 1.0f);
}

// A library change that arrives mid-fade must cancel the fade and apply the new state in one step,
// without further ticks.
TEST_F (SlotBehaviour, APresetChangeDuringAFadeEndsInTheNewState)
{
    makeSlot();
    settle (false);
    auto* panel = dynamic_cast<RecordingPanel*> (slot->getShownPanel());

    slot->setModuleEnabled (true);
    tick();   // one millisecond into the fade
    // Clearing after the first tick leaves only the calls caused by the library's report.
    panel->clear();
    library().setSlotState (modulationSlot, false);   // as a preset load does
    testsupport::pumpFor (30);   // a fixed wait: no tick may follow

    EXPECT_FALSE (slot->isTimerRunning());
    EXPECT_FLOAT_EQ (slot->slotAlpha, 0.0f);
    EXPECT_FALSE (slot->slotEnabled);
    // A single alpha of 0 and a single enabled false show the state was applied once and the timer
    // did not fire again.
    EXPECT_EQ (panel->alphas, (Floats { 0.0f })) << "no tick after the change";
    EXPECT_EQ (panel->enabledValues, (Bools { false }));
    EXPECT_FALSE (slot->header->enableButton->getToggleState());
    EXPECT_FLOAT_EQ (slot->header->titleButton->moduleAlpha, 0.0f);
}

// The expected values are read back from the library after loadInitPreset, so the test holds
// whatever kind and state the blank preset stores.
TEST_F (SlotBehaviour, ABlankPresetLoadedDuringAFadeLeavesTheSlotAsTheLibraryHoldsIt)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 2);
    settle (true);
    slot->setModuleEnabled (false);
    tick();
    // The preset load lands one tick into a switch-off fade started from kind 2, on.
    library().loadInitPreset();
    testsupport::pumpFor (30);   // a fixed wait: no tick may follow

    const int kind = library().getSlotKind (modulationSlot);
    const bool on = library().getSlotState (modulationSlot);
    EXPECT_FALSE (slot->isTimerRunning());
    EXPECT_EQ (slot->activeIndex, kind);
    EXPECT_EQ (slot->slotEnabled, on);
    EXPECT_FLOAT_EQ (slot->slotAlpha, on ? 1.0f : 0.0f);
    auto* panel = dynamic_cast<RecordingPanel*> (slot->getShownPanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_FLOAT_EQ (panel->alphas.back(), on ? 1.0f : 0.0f);
    EXPECT_EQ (panel->enabledValues.back(), on);
    EXPECT_EQ (slot->header->enableButton->getToggleState(), on);
}

// After a kind change, only the new panel may be a child, polling and logging; the old panel is
// detached and stops polling.
TEST_F (SlotBehaviour, SwitchingKindShowsTheNewPanelAndStopsTheOldPanelsTimer)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 0);
    settle (true);
    ASSERT_EQ (slot->getShownPanel(), envelope);
    ASSERT_TRUE (envelope->isPolling());
    envelope->clear();

    library().setSlotKind (modulationSlot, 1);

    EXPECT_EQ (slot->getShownPanel(), lfo);
    EXPECT_EQ (lfo->getParentComponent(), slot.get());
    EXPECT_EQ (envelope->getParentComponent(), nullptr);
    EXPECT_EQ (sequencer->getParentComponent(), nullptr);
    // Index 0 puts the new panel behind the header in paint order.
    EXPECT_EQ (slot->getIndexOfChildComponent (lfo), 0) << "behind the header";
    EXPECT_FALSE (envelope->isPolling()) << "a hidden panel's display timer keeps running";
    // The old panel gets exactly one notice, "changed 0", before it is detached.
    EXPECT_EQ (envelope->log, (std::vector<std::string> { "changed 0" }));
    EXPECT_TRUE (lfo->isPolling());
    // The new panel's log fixes the order: alpha, then changed, then enabled, then selected.
    EXPECT_EQ (lfo->log, (std::vector<std::string> { "alpha 1.00", "changed 1", "enabled 1", "selected 1" }));
    EXPECT_EQ (slot->header->title, "lfo");
    EXPECT_EQ (slot->header->getBounds(), juce::Rectangle<int> (107, 1, 165, 25));
}

// Reporting the kind already shown must not restart a fade; it reapplies alpha 1 and enabled once,
// with the timer stopped.
TEST_F (SlotBehaviour, ChoosingTheShownKindAgainReappliesWithoutAFade)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 2);
    settle (true);
    sequencer->clear();

    library().setSlotKind (modulationSlot, 2);

    EXPECT_EQ (slot->getShownPanel(), sequencer);
    EXPECT_FALSE (slot->isTimerRunning());
    EXPECT_EQ (sequencer->alphas, (Floats { 1.0f }));
    EXPECT_EQ (sequencer->enabledValues, (Bools { true }));
}

// slotChanged for a different slot, with a different kind and flipped state, must leave index,
// state and the panel log untouched.
TEST_F (SlotBehaviour, NewsOfAnotherSlotChangesNothingHere)
{
    makeSlot();
    auto* shown = dynamic_cast<RecordingPanel*> (slot->getShownPanel());
    const int index = slot->activeIndex;
    const bool state = slot->slotEnabled;
    shown->clear();

    // (index + 1) % 3 keeps the kind inside the three panels, so only the slot number tells this
    // call apart from a real switch.
    slot->slotChanged (modulationSlot + 1, (index + 1) % 3, ! state);

    EXPECT_EQ (slot->activeIndex, index);
    EXPECT_EQ (slot->slotEnabled, state);
    EXPECT_TRUE (shown->log.empty());
}

// Kinds 3, -1 and 1000 fall outside the three panels: the lfo panel and title stay, but the on/off
// state still reaches the enable button.
TEST_F (SlotBehaviour, AKindOutsideThePanelsKeepsThePanelAndAppliesTheState)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 1);
    settle (true);

    for (int kind : { 3, -1, 1000 })
    {
        slot->slotChanged (modulationSlot, kind, false);
        EXPECT_EQ (slot->getShownPanel(), lfo) << kind;
        EXPECT_EQ (lfo->getParentComponent(), slot.get()) << kind;
        EXPECT_EQ (slot->header->title, "lfo") << kind;
        EXPECT_FALSE (slot->header->enableButton->getToggleState()) << kind;
        slot->slotChanged (modulationSlot, kind, true);
        EXPECT_TRUE (slot->header->enableButton->getToggleState()) << kind;
    }
}

// A slot built with a null scroller and no modules added: switching, a fade finished by two direct
// timerCallback calls, and the menu must all run with no panel to call.
TEST_F (SlotBehaviour, ASlotWithoutPanelsSwitchesAndFadesWithoutPanelCalls)
{
    ModuleSlot empty (&editor(), nullptr, modulationSlot, true, false);
    empty.setActiveModule (0, true);
    EXPECT_EQ (empty.getShownPanel(), nullptr);
    empty.setModuleEnabled (false);
    empty.timerCallback();
    empty.timerCallback();
    EXPECT_FALSE (empty.isTimerRunning());
    EXPECT_FALSE (empty.slotEnabled);
    ScriptedMenus menus (1);
    empty.showModuleMenu();
    // ScriptedMenus would answer item 1, but the shown menu has no items at all.
    EXPECT_EQ (describe (menus.shown.at (0)), std::vector<std::string> {});
}

// addModule ignores a pointer it already holds; the title arrow appears only once a second panel
// exists.
TEST (SlotPanels, ADuplicateIsAddedOnceAndTheSecondPanelBringsTheArrow)
{
    guitest::RecordingEditorInterface editor;
    RecordingMainPanel scroller;
    ModuleSlot slot (&editor, &scroller, 4, true, false);
    auto* first = new RecordingPanel (&editor, "analog", "analog oscillator", 11);
    slot.addModule (first);
    slot.addModule (first);
    EXPECT_EQ (slot.panels.size(), 1);
    EXPECT_FALSE (slot.header->titleButton->showArrow);
    // The slot passes its own slot number, 4, and its scroller to each panel it is given.
    EXPECT_EQ (first->slotId, 4);
    EXPECT_EQ (first->viewPortListener, &scroller);
    // Adding a panel does not make it a child; only showing it does.
    EXPECT_EQ (first->getParentComponent(), nullptr) << "only the shown panel is a child";

    slot.addModule (new RecordingPanel (&editor, "wavetable", "wavetable oscillator", 7));
    EXPECT_EQ (slot.panels.size(), 2);
    EXPECT_TRUE (slot.header->titleButton->showArrow);
    // With two panels added but none shown, the header title reads "Name".
    EXPECT_EQ (slot.header->title, "Name");
}

// Without a scroller the panels get a null viewPortListener, and setBounds on the slot resizes
// each panel to the slot's full bounds.
TEST (SlotPanels, ASlotWithoutScrollerLeavesThePanelsWithout)
{
    guitest::RecordingEditorInterface editor;
    ModuleSlot slot (&editor, nullptr, 17, true, false);
    auto* panel = new RecordingPanel (&editor, "phaser", "phaser", 59);
    slot.addModule (panel);
    EXPECT_EQ (panel->viewPortListener, nullptr);
    slot.setBounds (0, 0, 351, 201);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 351, 201)) << "every panel takes the slot's bounds";
}

// ScriptedMenus (3) answers item 3, which sets kind 2, the step sequencer; item ids are the kind
// plus one.
TEST_F (SlotBehaviour, TheModuleMenuListsEveryPanelAndAChoiceGoesToTheLibrary)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 0);
    ScriptedMenus menus (3);
    slot->showModuleMenu();

    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (describe (menus.shown[0]),
               (std::vector<std::string> { "1 envelope generator", "2 wavetable LFO", "3 step sequencer" }));
    // The menu is at least 164 wide and anchored on the header component.
    EXPECT_EQ (menus.minimumWidths[0], 164);
    EXPECT_EQ (menus.targets[0], slot->header.get());
    EXPECT_EQ (library().getSlotKind (modulationSlot), 2);
    EXPECT_EQ (slot->getShownPanel(), sequencer);

    // An answer of 0 is a dismissed menu and must leave kind 2 in place.
    menus.answer = 0;
    slot->showModuleMenu();
    EXPECT_EQ (library().getSlotKind (modulationSlot), 2) << "a dismissed menu changes nothing";
}

// The real popup window is opened by a mouse click on the title button; the script lambda keeps
// returning false until the window exists, then reads it and presses an item.
TEST_F (SlotBehaviour, TheRealMenuWindowOpensFromTheTitleAndItsItemChoosesTheModule)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 0);
    guitest::DesktopHost host (*slot);

    std::vector<guitest::MenuItemState> items;
    int width = 0;
    guitest::MenuScript script ({ [&] {
        auto* window = guitest::findMenuWindow();
        if (window == nullptr)
            return false;
        width = window->getWidth();
        items = guitest::menuItems (*window);
        return guitest::pressMenuItem ("wavetable LFO");
    } });
    mouse.click (*slot->header->titleButton);

    ASSERT_TRUE (script.finished()) << "the menu window did not show";
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].title, "envelope generator");
    EXPECT_EQ (items[1].title, "wavetable LFO");
    EXPECT_EQ (items[2].title, "step sequencer");
    // No item is ticked, even the envelope generator that is shown.
    for (const auto& item : items)
        EXPECT_FALSE (item.ticked) << item.title;
    EXPECT_GE (width, 164);
    EXPECT_EQ (library().getSlotKind (modulationSlot), 1);
    EXPECT_EQ (slot->getShownPanel(), lfo);

    // A second click opens the menu again; dismissing it must keep kind 1 and the lfo panel.
    guitest::MenuScript dismiss ({ [&] {
        if (guitest::findMenuWindow() == nullptr)
            return false;
        juce::PopupMenu::dismissAllActiveMenus();
        return true;
    } });
    mouse.click (*slot->header->titleButton);
    EXPECT_TRUE (dismiss.finished());
    EXPECT_EQ (library().getSlotKind (modulationSlot), 1);
    EXPECT_EQ (slot->getShownPanel(), lfo);
}

// The runner destroys the slot while the menu is open and then answers 3; the library must stay at
// kind 0.
TEST_F (SlotBehaviour, ASlotDeletedWhileItsMenuIsOpenChoosesNothing)
{
    makeSlot();
    library().setSlotKind (modulationSlot, 0);
    slotmenu::setRunner ([&] (const juce::PopupMenu&, const juce::PopupMenu::Options&) {
        slot.reset();   // the editor closes while the menu runs
        return 3;
    });
    // slot.reset inside the runner clears the unique_ptr, so the call is made through a raw
    // pointer taken beforehand.
    auto* raw = slot.get();
    raw->showModuleMenu();
    slotmenu::setRunner ({});
    EXPECT_EQ (library().getSlotKind (modulationSlot), 0);
}

// One mouse leave must send exactly one hide to every connection listener registered with the
// editor.
TEST_F (SlotBehaviour, LeavingTheSlotClosesEveryAmountPopup)
{
    CountingZone a, b;
    editor().addConnectionListener (&a);
    editor().addConnectionListener (&b);
    ModuleSlot bare (&editor(), nullptr, modulationSlot, true, false);
    bare.setSize (200, 100);
    {
        // The DesktopHost is scoped so the slot leaves the desktop before the counts are checked.
        guitest::DesktopHost host (bare);
        mouse.move (bare, { 100.0f, 80.0f });
        mouse.leave (bare);
    }
    EXPECT_EQ (a.hides, 1);
    EXPECT_EQ (b.hides, 1);
    // The listeners are locals, so they are removed before they go out of scope and the editor
    // cannot keep pointers to them.
    editor().removeConnectionListener (&a);
    editor().removeConnectionListener (&b);
}
} // namespace
} // namespace module_slot_test
} // namespace slottest
