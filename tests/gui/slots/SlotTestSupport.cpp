/*
 * Implements the shared slot-test helpers: a recursive describer that turns a popup menu into text
 * lines, and the SlotFixture's life cycle. The fixture registers its recording main panel with the
 * editor on construction and unregisters it on destruction, after the slot is gone. makeSlot
 * builds the three-panel MODULATION1 slot and primes it from the library. settle drives the fade
 * by calling the slot's timer callback directly instead of waiting for real time.
 */
#include "tests/gui/slots/SlotTestSupport.h"

namespace slottest
{
// Sub-menus recurse and collapse onto one line: a sub-menu "Mode" holding item 1 "a" and ticked
// item 2 "b" gives "Mode [1 a, 2 b ticked]", and its separators show as "---" inside the brackets.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.push_back ("---");
            continue;
        }
        if (item.subMenu != nullptr)
        {
            std::string line = item.text.toStdString() + " [";
            bool first = true;
            for (const auto& inner : describe (*item.subMenu))
            {
                line += (first ? "" : ", ") + inner;
                first = false;
            }
            lines.push_back (line + "]");
            continue;
        }
        lines.push_back (std::to_string (item.itemID) + " " + item.text.toStdString()
                         + (item.isTicked ? " ticked" : ""));
    }
    return lines;
}

SlotFixture::SlotFixture()
{
    editor().setMainComponent (&mainPanel, false);
}

SlotFixture::~SlotFixture()
{
    // The slot was built with the main panel as its scroller, so it is destroyed while the editor
    // still holds that panel, and only then is the panel unregistered.
    slot.reset();
    editor().setMainComponent (nullptr, false);
}

void SlotFixture::makeSlot (bool hasEnableButton, bool singleTitle)
{
    auto* e = &editor();
    slot = std::make_unique<ModuleSlot> (e, &mainPanel, modulationSlot, hasEnableButton, singleTitle);
    slot->addModule (envelope = new RecordingPanel (e, "envelope", "envelope generator", envelopeModule, true));
    slot->addModule (lfo = new RecordingPanel (e, "lfo", "wavetable LFO", lfoModule, true));
    slot->addModule (sequencer = new RecordingPanel (e, "sequencer", "step sequencer", sequencerModule, true));
    slot->setBounds (0, 0, 380, 120);

    for (auto* panel : slot->panels)
        panel->updateSubpresetButton();
    // The library's slot kind picks the active panel index and its slot state the on/off state, as
    // the module area does when priming.
    slot->setActiveModule (library().getSlotKind (modulationSlot), library().getSlotState (modulationSlot));
}

void SlotFixture::settle (bool on)
{
    slot->setModuleEnabled (on);
    // Two direct timer calls are enough to run the whole fade, so the timer must have stopped and
    // settledState must equal the requested state.
    tick();
    tick();
    EXPECT_FALSE (slot->isTimerRunning());
    EXPECT_EQ (slot->settledState, on);
}
} // namespace slottest
