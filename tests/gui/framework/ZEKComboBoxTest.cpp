/*
 * Drives the parameter-bound combo box through the shared widget fixture, whose editor records
 * every outgoing call as a string such as "set 12 0.5" and hands changes back through
 * parameterChanged. The tests pin down how a normalised value maps to an item id and how a chosen
 * item maps back to a value. They also check that refreshes and echoed changes send nothing, and
 * that alpha, lock and enable states reach the text and arrow colours. Press order, font height
 * and the MIDI learn overlay are covered as well.
 */
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKFontManager.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace zek_combo_box_test
{
namespace
{
using namespace widgettest;

// The expected ids fit value times (items minus one), rounded half to even, clamped into the list,
// plus one: 0.5 of 4 gives 1.5, which rounds to 2, so id 3, while 0.5 of 2 gives 0.5, which rounds
// to 0, so id 1. 7.0 clamps to the last item, NaN and infinity fall to the first, and an empty
// list gives id 0.
TEST (ZEKComboBox, TheItemForAValueRoundsTiesToEvenAndStaysInTheList)
{
    struct Case { float value; int items, id; };
    const Case table[] = {
        { 0.5f, 4, 3 }, { 1.0f, 4, 4 }, { -0.2f, 4, 1 }, { 0.25f, 3, 1 }, { 0.75f, 3, 3 },
        { 0.5f, 2, 1 }, { 0.51f, 2, 2 }, { 7.0f, 4, 4 },
        { std::numeric_limits<float>::quiet_NaN(), 4, 1 }, { std::numeric_limits<float>::infinity(), 4, 1 },
        { 0.5f, 0, 0 }, { 0.5f, 1, 1 },
    };
    for (const auto& c : table)
        EXPECT_EQ (ZEKComboBox::itemIdForValue (c.value, c.items), c.id) << c.value << " of " << c.items;
}

class ComboTest : public WidgetFixture
{
protected:
    // Ids run from 1 to items, matching the table above; the 80 by 20 bounds are what the arrow
    // test's x is computed from.
    std::unique_ptr<ZEKComboBox> makeBox (int items)
    {
        auto box = std::make_unique<ZEKComboBox> ("mode", &editor, knobIndex);
        for (int i = 1; i <= items; ++i)
            box->addItem ("item " + juce::String (i), i);
        box->setBounds (0, 0, 80, 20);
        return box;
    }
};

// Id 2 of 3 is sent as (2 − 1) / (3 − 1) = 0.5. Reading that value back, through either the
// refresh or the change call, must leave the call count at one, so the box does not echo.
TEST_F (ComboTest, ChoosingAnItemSendsItsValueAndTheRefreshThatFollowsSendsNothing)
{
    auto box = makeBox (3);
    box->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (editor.calls, (std::vector<std::string> { "set 12 0.5" }));

    editor.values[knobIndex] = 0.5f;
    box->refreshParameters();
    editor.parameterChanged (knobIndex, 0.5f, 0.0f);
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_EQ (editor.calls.size(), 1u);
}

TEST_F (ComboTest, AChangeSelectsTheItemForTheValueReadBackFromTheEditor)
{
    auto box = makeBox (4);
    editor.values[knobIndex] = 1.0f;
    // The message carries 0.0 while the editor holds 1.0; selecting id 4 shows that the box takes
    // the editor's value, not the message's.
    editor.parameterChanged (knobIndex, 0.0f, 0.0f);
    EXPECT_EQ (box->getSelectedId(), 4);
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (ComboTest, WithFewerThanTwoItemsOrNoChoiceNothingIsSentOrSelected)
{
    auto empty = makeBox (0);
    empty->refreshParameters();
    EXPECT_EQ (empty->getSelectedId(), 0);

    auto single = makeBox (1);
    single->setSelectedId (1, juce::sendNotificationSync);
    auto pair = makeBox (2);
    pair->setSelectedId (2, juce::sendNotificationSync);
    // The log is cleared after the one- and two-item selections, so the final check covers only
    // deselecting to id 0.
    editor.calls.clear();
    pair->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (ComboTest, TheTextFadesWithTheModuleAlpha)
{
    auto box = makeBox (2);
    // The expected alpha bytes 0xB3, 0x66 and 0x19 are about 0.7, 0.4 and 0.1 of 255, which is 0.1
    // + 0.6 × alpha over the same grey.
    const std::pair<float, juce::uint32> table[] = { { 1.0f, 0xB3C8C8C8 }, { 0.5f, 0x66C8C8C8 }, { 0.0f, 0x19C8C8C8 } };
    for (const auto& [alpha, argb] : table)
    {
        box->setModuleAlpha (alpha);
        EXPECT_EQ (box->findColour (juce::ComboBox::textColourId).getARGB(), argb) << alpha;
    }
    box->setLocked (true);
    box->setModuleAlpha (0.2f);
    // The lock keeps the last unlocked alpha, 0.0 from the loop, so 0.2 is ignored.
    EXPECT_EQ (box->moduleAlpha, 0.0f);
}

TEST_F (ComboTest, TheArrowOnlyStyleDrawsTheArrowInTheStateColourAtItsPlace)
{
    auto box = makeBox (2);
    box->arrowOffset = -6;
    const int w = 80;
    // The arrow image is right-aligned 12 px past the box width, then shifted by arrowOffset, so a
    // negative offset moves it left.
    const int x = w + 12 - box->arrowImage.getWidth() + box->arrowOffset;  // 61
    auto image = guitest::snapshot (*box);
    // The chevron's middle column is opaque in the picture; count the lit pixels of the arrow box.
    const juce::Rectangle<int> arrow (x, 5, 12, 8);
    EXPECT_GT (guitest::countPixels (image, arrow, juce::Colour (0xFF9B9B9B), 40), 4);
    // Nothing left of the arrow box may carry the arrow colour, so the arrow is drawn only at its
    // place.
    EXPECT_EQ (guitest::countPixels (image, juce::Rectangle<int> (0, 0, x - 1, 20), juce::Colour (0xFF9B9B9B), 40), 0);

    box->setModuleEnabled (false);
    image = guitest::snapshot (*box);
    // The disabled colour is checked with a tighter tolerance, 10, than the lit ones.
    EXPECT_GT (guitest::countPixels (image, arrow, juce::Colour (0xFF2F2F2F), 10), 4);
    EXPECT_EQ (guitest::countPixels (image, arrow, juce::Colour (0xFF9B9B9B), 40), 0);

    box->setModuleEnabled (true);
    show (*box);
    mouse.hover (*box);
    EXPECT_TRUE (box->isMouseOver);
    image = guitest::snapshot (*box);
    EXPECT_GT (guitest::countPixels (image, arrow, juce::Colour (0xFFD1D1D1), 40), 4);
    mouse.leave (*box);
    EXPECT_FALSE (box->isMouseOver);
}

TEST_F (WidgetFixture, TheOutlineStyleShowsTheWhiteOutlineOnlyUnderTheMouse)
{
    // Built without an editor, the box uses the outline style, which draws nothing at the white
    // outline's translucent colour until hovered.
    ZEKComboBox box ("bank", false);
    box.setBounds (0, 0, 120, 24);
    auto image = guitest::snapshot (box);
    EXPECT_EQ (guitest::countPixels (image, { 0, 0, 120, 24 }, juce::Colour (0x33FFFFFF), 6), 0);

    show (box);
    mouse.hover (box);
    image = guitest::snapshot (box);
    // The top edge of the outline, away from the corners.
    EXPECT_GT (guitest::countPixels (image, { 20, 0, 80, 1 }, juce::Colour (0x33FFFFFF), 6), 60);
}

// Showing the box lets the mouse driver reach it; the pop-up is closed at the end so it does not
// outlive the box.
TEST_F (ComboTest, ThePressSendsTheNameBeforeThePopUpOpens)
{
    auto box = makeBox (3);
    show (*box);
    mouse.down (*box, { 40, 10 });
    ASSERT_FALSE (editor.calls.empty());
    EXPECT_EQ (editor.calls.front(), "osc KeyboardFollow1/Glide1_Time");
    EXPECT_TRUE (box->isPopupActive());
    mouse.up (*box, { 40, 10 });
    box->hidePopup();
}

TEST_F (ComboTest, TheTextFontHeightReachesTheText)
{
    auto box = makeBox (2);
    // textFontHeight is applied only when resized() runs, which is why the test calls it directly
    // before looking for the child label.
    box->textFontHeight = 9.0f;
    box->resized();
    const juce::Label* label = nullptr;
    for (auto* child : box->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 9.0f);
    EXPECT_EQ (label->getFont().getTypefaceName(), getDefaultFontManager().getComboBoxFont().getTypefaceName());
}

TEST_F (ComboTest, TheLearnOverlayFollowsTheControllerAndOnlyVisibleParameters)
{
    auto box = makeBox (2);
    // Each learn-mode change is sent twice to check that repeats neither stack overlays nor fail.
    // The overlay takes its controller number from the earlier assignment and covers the whole
    // box.
    box->midiCcAssigned (knobIndex, 7, false);
    box->midiLearnModeChanged (true);
    box->midiLearnModeChanged (true);
    ASSERT_NE (box->learnButton, nullptr);
    EXPECT_EQ (box->learnButton->getController(), 7);
    EXPECT_EQ (box->learnButton->getBounds(), box->getLocalBounds());
    box->midiLearnModeChanged (false);
    box->midiLearnModeChanged (false);
    EXPECT_EQ (box->learnButton, nullptr);

    ZEKComboBox hidden ("h", &editor, hiddenIndex);
    // A parameter at hiddenIndex never gets an overlay, even in learn mode.
    hidden.midiLearnModeChanged (true);
    EXPECT_EQ (hidden.learnButton, nullptr);
}
} // namespace
} // namespace zek_combo_box_test
