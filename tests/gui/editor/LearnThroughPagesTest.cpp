// MIDI learn through the three pages in one window, as the product editor
// will hold them: which controls offer an overlay, and the whole flow from
// arming an overlay to the mapping table and back.

#include "gui/editor/MidiCCEditor.h"
#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneVoiceProgramPanel.h"
#include "gui/framework/MidiLearnRemoveButton.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKKnob.h"
#include "tests/gui/editor/PagesTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace learn_through_pages_test
{
namespace
{
// Index of the parameter that the arpeggiator rate overlay learns for; both tests arm and check
// it.
constexpr int arpRate = 568;

// Puts the keyboard, voice program and control pages of one editor into a single host panel, so
// overlays can be found by walking one tree.
class LearnThroughPages : public pagetest::PagesFixture
{
protected:
    void makePages()
    {
        window = std::make_unique<guitest::HostPanel> (1069, 682);
        keyboardPage = std::make_unique<OrvaneKeyboardPanel> (&editor());
        voicePage = std::make_unique<OrvaneVoiceProgramPanel> (&editor());
        controlPage = std::make_unique<OrvaneControlPanel> (&editor());
        // The pages are stacked without overlap: 20+202=222 is above 240, 240+202=442 is above
        // 460, and 460+202=662 fits inside the 682 high panel.
        keyboardPage->setBounds (7, 20, 1055, 202);
        voicePage->setBounds (7, 240, 1055, 202);
        controlPage->setBounds (7, 460, 1055, 202);
        // Each pointer is cast to juce::Component* so the braced list has one element type to
        // iterate.
        for (juce::Component* page : { (juce::Component*) keyboardPage.get(), (juce::Component*) voicePage.get(),
                                       (juce::Component*) controlPage.get() })
            window->addAndMakeVisible (page);
        show (window);
        // Called after the pages are shown, so they pick up the editor's current state; the queued
        // messages are then delivered.
        editor().refreshAll();
        deliver();
    }

    // Every overlay in the window, by the parameter it learns for.
    std::multimap<int, MidiLearnToggleButton*> overlays()
    {
        std::multimap<int, MidiLearnToggleButton*> found;
        // Held in a std::function so the lambda can call itself; it also walks into each overlay's
        // own children.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* overlay = dynamic_cast<MidiLearnToggleButton*> (child))
                    found.emplace (overlay->getParameterIndex(), overlay);
                walk (*child);
            }
        };
        walk (*window);
        return found;
    }

    ~LearnThroughPages() override
    {
        // Learn mode goes off while the pages still exist; the pages are then deleted in the order
        // they were made, before the window and the base fixture.
        editor().setMidiLearnMode (false);
        keyboardPage.reset();
        voicePage.reset();
        controlPage.reset();
    }

    std::unique_ptr<guitest::HostPanel> window;
    std::unique_ptr<OrvaneKeyboardPanel> keyboardPage;
    std::unique_ptr<OrvaneVoiceProgramPanel> voicePage;
    std::unique_ptr<OrvaneControlPanel> controlPage;
};

TEST_F (LearnThroughPages, OnlyHostVisibleParametersGetAnOverlay)
{
    makePages();
    editor().setMidiLearnMode (true);
    deliver();
    const auto found = overlays();

    for (const auto& [index, overlay] : found)
    {
        // Index 574 (hold) is learnable and 575 (curve point) is not, so every overlay's index
        // must be below 575.
        EXPECT_LT (index, 575) << index;
        EXPECT_EQ (found.count (index), 1u) << index;
        // Each overlay must cover its parent control exactly.
        EXPECT_EQ (overlay->getBounds(), overlay->getParentComponent()->getLocalBounds()) << index;
    }
    struct Row { int index; bool learnable; const char* what; };
    for (const auto& r : { Row { arpRate, true, "arpeggiator rate" }, Row { 574, true, "hold" }, Row { 0, true, "glide 1" },
                           Row { 2, true, "bend" }, Row { 564, true, "detune" }, Row { 643, false, "mode" },
                           Row { 637, false, "tempo box" }, Row { 632, false, "polyphony" }, Row { 642, false, "arpeggiator on" },
                           Row { 575, false, "curve point" } })
        EXPECT_EQ (found.count (r.index), r.learnable ? 1u : 0u) << r.what;

    // The walk ignores visibility, so an empty result means the overlays are removed from the
    // tree, not just hidden.
    editor().setMidiLearnMode (false);
    EXPECT_TRUE (overlays().empty());
}

TEST_F (LearnThroughPages, ArmLearnShowRemove)
{
    makePages();
    editor().setMidiLearnMode (true);
    auto* rate = overlays().find (arpRate)->second;
    mouse.click (*rate);
    EXPECT_TRUE (rate->getToggleState());

    // While the overlay is armed, controller 20 on channel 1 is bound to the rate, whatever its
    // value.
    real.play ({ juce::MidiMessage::controllerEvent (1, 20, 0) });
    deliver();
    EXPECT_EQ (rate->getController(), 20);
    ASSERT_NE (rate->getRemoveButton(), nullptr);

    auto& table = *controlPage->getMappingTable();
    ASSERT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getRow (0)->controller, 20);
    EXPECT_EQ (table.getRow (0)->name, editor().getParameterName (arpRate));
    // A new mapping spans the full range 0 to 1, compared to three decimals, with scope 1.
    EXPECT_EQ (juce::String (table.getRow (0)->minimum, 3), "0.000");
    EXPECT_EQ (juce::String (table.getRow (0)->maximum, 3), "1.000");
    EXPECT_EQ (table.getRow (0)->scope, 1);

    // The controller now moves the parameter and the slider shows it.
    editor().setMidiLearnMode (false);
    real.play ({ juce::MidiMessage::controllerEvent (1, 20, 64) });
    deliver();
    // The stored value must be 0.5 within float tolerance, while the slider may be off by 0.01.
    EXPECT_FLOAT_EQ (stored (arpRate), 0.5f);
    auto* slider = dynamic_cast<ZEKKnob*> (pagetest::findChild (*keyboardPage, "Rate"));
    ASSERT_NE (slider, nullptr);
    EXPECT_NEAR (slider->getValue(), 0.5, 0.01);

    // Learn on again shows the mapping; its "x" removes the row.
    editor().setMidiLearnMode (true);
    // Looked up again because switching learn mode off removed the earlier overlays.
    rate = overlays().find (arpRate)->second;
    EXPECT_EQ (rate->getController(), 20);
    ASSERT_NE (rate->getRemoveButton(), nullptr);
    mouse.click (*rate->getRemoveButton());
    deliver();
    EXPECT_EQ (table.getNumRows(), 0);
    // -1 is the controller an overlay reports when it has no mapping.
    EXPECT_EQ (rate->getController(), -1);
    EXPECT_EQ (rate->getRemoveButton(), nullptr);
}
} // namespace
} // namespace learn_through_pages_test
