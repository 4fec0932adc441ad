/*
 * Checks the rotary knob and its tempo-sync subclass, mostly through static helpers that map
 * numbers to geometry, frames, colours and division text. Each of these tests walks a table of
 * inputs, edge values included. The instance tests build the knob on a recording editor and check
 * three things: whether the arc colour follows the module enabled, alpha and dimmed state; whether
 * the sync knob registers for both its value and sync parameters; and whether changes from the
 * store update the display and the value popup without being sent back.
 */
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "tests/gui/framework/WidgetTestSupport.h"

#include <cmath>

namespace orvane_knob_test
{
namespace
{
using namespace widgettest;

TEST (OrvaneKnob, PlaceAtGivesTheSquareOfItsSizeClass)
{
    // Size classes 0 and 1 give 26 px and class 2 gives 31 px; class 3 and out-of-range classes
    // such as 7 and -1 all give 36 px.
    const std::pair<int, int> table[] = { { 0, 26 }, { 1, 26 }, { 2, 31 }, { 3, 36 }, { 7, 36 }, { -1, 36 } };
    guitest::RecordingEditorInterface editor;
    for (const auto& [sizeClass, side] : table)
    {
        OrvaneKnob knob ("k", &editor, 1, sizeClass, false, juce::Colours::white);
        knob.placeAt (10, 20);
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (10, 20, side, side)) << "class " << sizeClass;
    }
}

TEST (OrvaneKnob, TheFrameIsTheCeilingOfTheProportionAcrossTheStrip)
{
    // The frame is ceil(p × 127), clamped to 0..127. For example 0.5 gives ceil(63.5) = 64, 0.001
    // gives 1, and 126/127 stays 126 while anything just above it becomes 127. Negative values and
    // NaN give 0, and values above 1 give 127.
    const std::pair<double, int> table[] = {
        { 0.0, 0 }, { 0.5, 64 }, { 1.0, 127 }, { 126.0 / 127.0, 126 }, { 126.0 / 127.0 + 1.0e-9, 127 },
        { 0.001, 1 }, { -0.5, 0 }, { 2.0, 127 }, { std::nan (""), 0 }
    };
    for (const auto& [p, frame] : table)
        EXPECT_EQ (OrvaneKnob::frameForProportion (p, 128), frame) << "p " << p;
}

TEST (OrvaneKnob, TheStripHas128SquareFramesAndTheKnobDrawsTheFrameItself)
{
    guitest::RecordingEditorInterface editor;
    OrvaneKnob knob ("k", &editor, 1, 3, false, juce::Colours::white);
    ASSERT_TRUE (knob.stripImage.isValid());
    // The strip stacks 128 square frames, so its height is 128 times its width.
    EXPECT_EQ (knob.stripImage.getHeight() / knob.stripImage.getWidth(), 128);

    // Frame 0 drawn from its own rows equals the first 75 rows scaled: the
    // knob at value 0 paints what the strip's first frame holds, not a row above.
    knob.setBounds (0, 0, 75, 75);
    knob.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    // Clearing the base image and painting on black leaves only the frame's alpha to compare.
    knob.baseImage = {};
    knob.setValue (0.0, juce::dontSendNotification);
    const auto painted = guitest::snapshot (knob);
    int differing = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 75; ++x)
        {
            const int stripAlpha = knob.stripImage.getPixelAt (x, y).getAlpha();
            const int paintedAlpha = painted.getPixelAt (x, y).getAlpha();
            // Alpha differences of up to 8 are allowed for scaling and blending; any larger
            // difference counts as a mismatch.
            differing += std::abs (stripAlpha - paintedAlpha) > 8 ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
}

TEST (OrvaneKnob, BaseColourFollowsHoverButNotWhenOffOrDimmed)
{
    struct Case { bool enabled, dimmed, hovered; juce::uint32 argb; };
    // Hover lightens the base only when the knob is enabled and not dimmed; every disabled or
    // dimmed row gives the same dark grey.
    const Case table[] = {
        { true, false, false, 0xFF434343 }, { true, false, true, 0xFF696969 },
        { false, false, false, 0xFF282828 }, { false, false, true, 0xFF282828 },
        { true, true, false, 0xFF282828 }, { true, true, true, 0xFF282828 },
    };
    for (const auto& c : table)
        EXPECT_EQ (OrvaneKnob::baseColourFor (c.enabled, c.dimmed, c.hovered).getARGB(), c.argb)
            << c.enabled << c.dimmed << c.hovered;
}

TEST (OrvaneKnob, TheInactiveArcIsTranslucentWhiteAtTheFadedAlpha)
{
    guitest::RecordingEditorInterface editor;
    OrvaneKnob knob ("k", &editor, 1, 3, false, juce::Colour (0xFF123456));
    EXPECT_EQ (knob.getArcColour().getARGB(), 0xFF123456u);

    knob.setModuleEnabled (false);
    // Once the module is disabled the arc turns white with its own alpha, and a module alpha of
    // 0.5 lowers that alpha from 80 to 55.
    EXPECT_EQ (knob.getArcColour().getARGB(), 0x50FFFFFFu);  // 80
    knob.setModuleAlpha (0.5f);
    EXPECT_EQ (knob.getArcColour().getARGB(), 0x37FFFFFFu);  // 55

    knob.setModuleEnabled (true);
    // Dimming an enabled knob gives the same faded white, because the module alpha is still 0.5.
    knob.dimmed = true;
    EXPECT_EQ (knob.getArcColour().getARGB(), 0x37FFFFFFu);
}

TEST (OrvaneSyncKnob, TheDivisionStepsChangeExactlyAtTheFloatsNearestKOver27)
{
    for (int k = 1; k < 27; ++k)
    {
        // Each boundary is k/27 worked out in float and then widened to double. The step must
        // change exactly there, and the double just below it must still read as the step that
        // begins at (k − 1)/27.
        const double boundary = (double) ((float) k / 27.0f);
        const auto at = OrvaneSyncKnob::divisionText (boundary);
        const auto below = OrvaneSyncKnob::divisionText (std::nextafter (boundary, 0.0));
        EXPECT_NE (at, below) << "k " << k;
        EXPECT_EQ (below, OrvaneSyncKnob::divisionText ((double) (k - 1) / 27.0 + 1.0e-6)) << "k " << k;
    }
    EXPECT_EQ (OrvaneSyncKnob::divisionText (0.0), "64*bpm");
    EXPECT_EQ (OrvaneSyncKnob::divisionText (0.5), "bpm");
    EXPECT_EQ (OrvaneSyncKnob::divisionText (0.999), "bpm/64");
    // 13/27 ≈ 0.481 and 14/27 ≈ 0.519, so both 0.5 and a value just above 13/27 fall in the "bpm"
    // step.
    EXPECT_EQ (OrvaneSyncKnob::divisionText (13.0 / 27.0 + 1.0e-7), "bpm");
    EXPECT_EQ (OrvaneSyncKnob::divisionText (std::nan ("")), "64*bpm");
}

class SyncKnobTest : public WidgetFixture
{
protected:
    static constexpr int syncIndex = 13;
    std::unique_ptr<OrvaneSyncKnob> makeKnob()
    {
        auto k = std::make_unique<OrvaneSyncKnob> ("rate", &editor, knobIndex, 3, false, juce::Colours::white, syncIndex);
        k->placeAt (0, 0);
        return k;
    }
};

TEST_F (SyncKnobTest, SyncIsOnOnlyAtExactlyOneAndOffShowsTwoDecimalsAndTheUnit)
{
    auto knob = makeKnob();
    knob->displayKind = 2;
    // Sync turns on only at exactly 1.0, so 0.9999 leaves it off, and the text is then the second
    // argument with two decimals and "s".
    knob->parameterChanged (syncIndex, 0.9999f, 0.0f);
    EXPECT_FALSE (knob->syncOn);
    EXPECT_EQ (knob->getValueText (0.5, 0.25), "0.25 s");

    knob->parameterChanged (syncIndex, 1.0f, 0.0f);
    EXPECT_TRUE (knob->syncOn);
    EXPECT_EQ (knob->getValueText (0.5, 0.25), "bpm");

    editor.values[syncIndex] = 0.9999f;
    knob->refreshParameters();
    EXPECT_FALSE (knob->syncOn);
}

TEST_F (SyncKnobTest, AValueFromTheStoreIsShownWithoutBeingSentBack)
{
    auto knob = makeKnob();
    const float thirteen = 13.0f / 27.0f;
    editor.parameterChanged (knobIndex, thirteen, 0.0f);
    // The value reaches the knob asynchronously, so the test pumps messages until it lies within
    // 0.006 of 13/27.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return std::abs (knob->getValue() - thirteen) <= 0.006; }))
        << knob->getValue();
    testsupport::pumpFor (30);   // a fixed wait: nothing may be sent back
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (SyncKnobTest, BothRegistrationsGetTheIndexLessCallsAndGoWithTheKnob)
{
    auto knob = makeKnob();
    // The knob registers once for its value index and once for its sync index.
    EXPECT_EQ (editor.parameterListeners.getNumListeners (knobIndex), 1);
    EXPECT_EQ (editor.parameterListeners.getNumListeners (syncIndex), 1);

    editor.values[knobIndex] = 0.3f;
    editor.values[syncIndex] = 1.0f;
    // refreshAll must update both the value and the sync state.
    editor.refreshAll();
    EXPECT_NEAR (knob->getValue(), 0.3, 1.0e-6);
    EXPECT_TRUE (knob->syncOn);

    editor.setMidiLearnMode (true);
    // MIDI learn mode adds a single child, the learn button, and leaving the mode destroys it.
    EXPECT_EQ (knob->getNumChildComponents(), 1);
    editor.setMidiLearnMode (false);
    EXPECT_EQ (knob->learnButton, nullptr);

    knob.reset();
    // Destroying the knob removes both registrations.
    EXPECT_EQ (editor.parameterListeners.getNumListeners(), 0);
}

TEST_F (SyncKnobTest, AChangeDuringThePressRenewsTheBubbleFromTheMessage)
{
    auto knob = makeKnob();
    knob->showValuePopup = true;
    knob->parameterChanged (syncIndex, 1.0f, 0.0f);
    show (*knob);
    mouse.down (*knob, { 18, 18 });
    ASSERT_NE (knob->valuePopup, nullptr);
    // A value change while the mouse is held must rewrite the open popup right away: with sync on,
    // 0.999 reads "bpm/64".
    knob->parameterChanged (knobIndex, 0.999f, 0.0f);
    EXPECT_EQ (knob->valuePopup->valueText, "bpm/64");
    EXPECT_EQ (knob->valuePopup->nameText, "Glide Time");
    mouse.up (*knob, { 18, 18 });
}
} // namespace
} // namespace orvane_knob_test
