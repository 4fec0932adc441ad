/*
 * Exercises the parameter-bound knob and the unbound slider and knob through the widget fixture,
 * whose editor logs each call as a string and feeds changes back through parameterChanged. A press
 * sends the parameter's name, then a gesture wraps the value sends. A double click sends a reset
 * value, and the knob moves only when the editor's change returns. While pressed, incoming changes
 * refresh the value bubble but leave the slider alone. Other tests cover bubble placement and
 * lifetime, value text formats per display kind, indexes outside the store, the learn overlay, and
 * clamping of non-finite or out-of-range input.
 */
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneSlider.h"
#include "tests/gui/framework/WidgetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek_knob_test
{
namespace
{
using namespace widgettest;
using Calls = std::vector<std::string>;

class KnobTest : public WidgetFixture
{
protected:
    std::unique_ptr<OrvaneKnob> makeKnob (int index = knobIndex, bool bipolar = false)
    {
        // index chooses which stored parameter the knob binds to: knobIndex is logged as 12, while
        // missingIndex and hiddenIndex exercise the no-info and hidden cases.
        auto knob = std::make_unique<OrvaneKnob> ("knob", &editor, index, 3, bipolar, juce::Colours::yellow);
        knob->placeAt (0, 0);
        return knob;
    }
};

TEST_F (KnobTest, ADragSendsTheNameThenOpensTheGestureThenOneValuePerStepThenClosesIt)
{
    auto knob = makeKnob();
    show (*knob);
    // Dragging up 16 px in 4 steps is enough to produce at least two value sends.
    mouse.drag (*knob, { 18, 18 }, { 18, 2 }, 4);

    ASSERT_GE (editor.calls.size(), 4u);
    EXPECT_EQ (editor.calls.front(), "osc KeyboardFollow1/Glide1_Time");
    EXPECT_EQ (editor.calls[1], "begin 12");
    EXPECT_EQ (editor.calls.back(), "end 12");
    const auto sets = editor.callsStartingWith ("set ");
    EXPECT_GE (sets.size(), 2u);
    // Exactly three calls are not sets: the name, begin and end, so nothing else is interleaved
    // with the gesture.
    EXPECT_EQ (sets.size(), editor.calls.size() - 3);
    EXPECT_GT (knob->getValue(), 0.0);
}

TEST_F (KnobTest, AnUnboundSliderDragsWithoutTouchingTheEditor)
{
    OrvaneSlider slider ("amount", juce::Colours::yellow);
    slider.setSize (100, 10);
    show (slider);
    mouse.drag (slider, { 10, 5 }, { 80, 5 }, 4);
    // A drag from x 10 to 80 across 100 px ends past the middle of the range, with no editor to
    // notify.
    EXPECT_GT (slider.getValue(), 0.5);
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (KnobTest, ADoubleClickSendsTheResetValueAndMovesOnlyWhenTheChangeComesBack)
{
    for (const bool bipolar : { false, true })
    {
        SCOPED_TRACE (bipolar ? "bipolar" : "unipolar");
        editor.calls.clear();
        auto knob = makeKnob (knobIndex, bipolar);
        knob->setValue (0.8, juce::dontSendNotification);
        show (*knob);
        mouse.doubleClick (*knob);

        const auto sets = editor.callsStartingWith ("set ");
        ASSERT_FALSE (sets.empty());
        // The reset value is 0.5 for a bipolar knob and 0 otherwise, while the knob stays at 0.8
        // until the change returns.
        EXPECT_EQ (sets.back(), bipolar ? "set 12 0.5" : "set 12 0");
        EXPECT_DOUBLE_EQ (knob->getValue(), 0.8);

        editor.parameterChanged (knobIndex, bipolar ? 0.5f : 0.0f, 0.0f);
        EXPECT_DOUBLE_EQ (knob->getValue(), bipolar ? 0.5 : 0.0);
        // Drops the host before the knob goes out of scope at the end of the loop body, so the
        // next pass starts with a fresh host.
        host.reset();
    }
}

TEST_F (KnobTest, AnUnboundKnobTellsItsOwnerOfTheDoubleClickResetLater)
{
    struct Owner : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override { heard.push_back (s->getValue()); }
        std::vector<double> heard;
    } owner;

    ZEKKnob knob ("amount");
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 1.0, 0.01);
    knob.setSize (36, 36);
    knob.setValue (0.7, juce::dontSendNotification);
    knob.addListener (&owner);
    show (knob);
    // The driver pumps after each event, which delivers the asynchronous news.
    mouse.doubleClick (knob);
    // The reset reaches listeners asynchronously, so the test pumps until the first notice
    // arrives.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return ! owner.heard.empty(); }));
    testsupport::pumpFor (30);   // a fixed wait: no second change may follow
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    // Exactly one notice, at 0.0, shows the reset is reported once.
    ASSERT_EQ (owner.heard.size(), 1u);
    EXPECT_EQ (owner.heard[0], 0.0);
    EXPECT_TRUE (editor.calls.empty());
    knob.removeListener (&owner);
}

TEST_F (KnobTest, AChangeArrivingWhilePressedLeavesTheSliderAndRefreshesTheBubble)
{
    juce::Component parent;
    parent.setSize (200, 200);
    auto knob = makeKnob();
    knob->placeAt (80, 80);
    knob->showValuePopup = true;
    knob->valuePopupParent = &parent;
    parent.addAndMakeVisible (*knob);
    knob->setValue (0.25, juce::dontSendNotification);
    editor.plainValues[knobIndex] = 0.25f;
    // The host is built around the parent, so the knob is on screen inside it when pressed.
    host = std::make_unique<guitest::DesktopHost> (parent);

    mouse.down (*knob, { 18, 18 });
    ASSERT_NE (knob->valuePopup, nullptr);
    EXPECT_EQ (knob->valuePopup->nameText, "Glide Time");
    EXPECT_EQ (knob->valuePopup->valueText, "0.25 s");
    EXPECT_EQ (knob->valuePopup->getParentComponent(), &parent);
    // The bubble is the parent's last child, so it is painted above its siblings.
    EXPECT_EQ (parent.getChildren().getLast(), knob->valuePopup.get());
    EXPECT_TRUE (knob->valuePopup->isVisible());

    // The bubble's value line is read from the editor, not from the message.
    editor.plainValues[knobIndex] = 1.5f;
    // The slider keeps 0.25 during the press, while the bubble shows the editor's plain value of
    // 1.5 s rather than the message's 99.
    editor.parameterChanged (knobIndex, 0.9f, 99.0f);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.25);
    EXPECT_EQ (knob->valuePopup->valueText, "1.50 s");

    mouse.up (*knob, { 18, 18 });
    EXPECT_EQ (knob->valuePopup, nullptr);
    // After release, the same kind of change moves the slider to 0.9.
    editor.parameterChanged (knobIndex, 0.9f, 1.5f);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.9);
}

TEST_F (KnobTest, TheBubbleClosesTheAmountPopUpsAndGoesToTheDesktopWithoutAParent)
{
    struct Target : ZEKGUIConnectionListener
    {
        void connectionAdded (const ConnectionRecord*, bool) override {}
        void connectionRemoved (int, int, int) override {}
        void findConnection() override {}
        void setDropHighlight (bool) override {}
        void hideAmountPopup() override { ++hidden; }
        int hidden = 0;
    } first, second;
    // Two listeners check that the press closes every amount pop-up, once each.
    editor.addConnectionListener (&first);
    editor.addConnectionListener (&second);

    auto knob = makeKnob();
    knob->showValuePopup = true;
    show (*knob);
    mouse.down (*knob, { 18, 18 });
    ASSERT_NE (knob->valuePopup, nullptr);
    // With no valuePopupParent set, the bubble goes onto the desktop itself.
    EXPECT_TRUE (knob->valuePopup->isOnDesktop());
    EXPECT_EQ (first.hidden, 1);
    EXPECT_EQ (second.hidden, 1);

    // Switched off during the press: the bubble still goes at mouse-up.
    knob->showValuePopup = false;
    mouse.up (*knob, { 18, 18 });
    EXPECT_EQ (knob->valuePopup, nullptr);
    editor.removeConnectionListener (&first);
    editor.removeConnectionListener (&second);
}

TEST_F (KnobTest, WithoutTheSwitchThereIsNoBubble)
{
    auto knob = makeKnob();
    show (*knob);
    mouse.down (*knob, { 18, 18 });
    EXPECT_EQ (knob->valuePopup, nullptr);
    mouse.up (*knob, { 18, 18 });
}

TEST_F (KnobTest, AKnobDeletedWhilePressedTakesItsBubbleAndOverlayWithIt)
{
    auto knob = makeKnob();
    knob->showValuePopup = true;
    show (*knob);
    mouse.down (*knob, { 18, 18 });
    editor.setMidiLearnMode (true);
    juce::Component::SafePointer<juce::Component> bubble (knob->valuePopup.get());
    juce::Component::SafePointer<juce::Component> overlay (knob->learnButton.get());
    ASSERT_NE (bubble, nullptr);
    ASSERT_NE (overlay, nullptr);
    // The host goes first, then the knob; the null safe pointers show that the bubble and overlay
    // were deleted along with it. A listener count of zero shows the knob unregistered from the
    // editor.
    host.reset();
    knob.reset();
    EXPECT_EQ (bubble, nullptr);
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (editor.parameterListeners.getNumListeners(), 0);
}

struct ValueTextCase
{
    const char* name;
    // The kind values used below select plain text (0), semitones (1), percent (2) and bipolar
    // (3).
    int kind;
    int semitoneMinimum, semitoneMaximum;
    double normalised, plain;
    const char* expected;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const ValueTextCase& c, std::ostream* os) { *os << c.name; }

class KnobValueText : public WidgetFixture, public ::testing::WithParamInterface<ValueTextCase> {};

TEST_P (KnobValueText, ShowsTheKindsText)
{
    const auto& c = GetParam();
    // A single-space unit gives "2.00  " for the blank-unit case: the value, a separator and the
    // blank.
    store.infos[knobIndex].unitLabel = c.kind == 0 && c.plain == 2.0 ? " " : "s";
    OrvaneKnob knob ("knob", &editor, knobIndex, 3, false, juce::Colours::yellow);
    knob.displayKind = c.kind;
    knob.semitoneMinimum = c.semitoneMinimum;
    knob.semitoneMaximum = c.semitoneMaximum;
    EXPECT_EQ (knob.getValueText (c.normalised, c.plain), juce::String (c.expected));
}

INSTANTIATE_TEST_SUITE_P (Table, KnobValueText, ::testing::Values (
    ValueTextCase { "semitones_middle", 1, -24, 24, 0.5, 0, "0 Semitones" },
    ValueTextCase { "semitones_099", 1, -24, 24, 0.99, 0, "23 Semitones" },
    ValueTextCase { "semitones_top", 1, -24, 24, 1.0, 0, "24 Semitones" },
    ValueTextCase { "semitones_001", 1, -24, 24, 0.01, 0, "-24 Semitones" },
    ValueTextCase { "percent_0999", 2, 0, 0, 0.999, 0, "99 %" },
    ValueTextCase { "bipolar_bottom", 3, 0, 0, 0.0, 0, "-100" },
    ValueTextCase { "bipolar_02549", 3, 0, 0, 0.2549, 0, "-49" },
    ValueTextCase { "bipolar_top", 3, 0, 0, 1.0, 0, "100" },
    ValueTextCase { "plain_seconds", 0, 0, 0, 0.3, 0.5, "0.50 s" },
    ValueTextCase { "plain_blank_unit", 0, 0, 0, 0.3, 2.0, "2.00  " },
    ValueTextCase { "nan_percent", 2, 0, 0, std::numeric_limits<double>::quiet_NaN(), 0, "0 %" },
    ValueTextCase { "inf_semitones_is_zero", 1, -24, 24, std::numeric_limits<double>::infinity(), 0, "-24 Semitones" },
    ValueTextCase { "nan_plain", 0, 0, 0, 0.0, std::numeric_limits<double>::quiet_NaN(), "0.00 s" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (KnobTest, OutsideTheStoreAKnobHasNoOverlayNoNameAndNoUnit)
{
    // With no stored info there is no unit, so the text ends in a bare separator. There is no
    // overlay, and a drag sends no name but still opens one gesture.
    auto knob = makeKnob (missingIndex);
    EXPECT_EQ (knob->parameterInfo, nullptr);
    EXPECT_EQ (knob->getValueText (0.5, 0.25), "0.25 ");
    knob->midiLearnModeChanged (true);
    EXPECT_EQ (knob->learnButton, nullptr);
    knob->showValuePopup = true;
    show (*knob);
    mouse.drag (*knob, { 18, 18 }, { 18, 4 }, 2);
    EXPECT_TRUE (editor.callsStartingWith ("osc").empty());
    EXPECT_EQ (editor.callsStartingWith ("begin").size(), 1u);
}

TEST_F (KnobTest, TheLearnOverlayComesOnceShowsTheControllerAndGoesHarmlessly)
{
    auto knob = makeKnob();
    knob->midiCcAssigned (knobIndex, 21, false);
    knob->midiLearnModeChanged (true);
    knob->midiLearnModeChanged (true);
    ASSERT_NE (knob->learnButton, nullptr);
    // The overlay is the knob's only child, so the second learn-mode call added nothing.
    EXPECT_EQ (knob->getNumChildComponents(), 1);
    EXPECT_EQ (knob->learnButton->getController(), 21);
    EXPECT_EQ (knob->learnButton->getBounds(), knob->getLocalBounds());
    EXPECT_TRUE (knob->learnModeOn);

    // Removing the assigned controller resets the overlay's number to −1 while the overlay stays
    // up.
    knob->midiCcRemoved (knobIndex, 21, false);
    EXPECT_EQ (knob->learnButton->getController(), -1);

    knob->midiLearnModeChanged (false);
    knob->midiLearnModeChanged (false);
    EXPECT_EQ (knob->learnButton, nullptr);
    EXPECT_FALSE (knob->learnModeOn);

    auto hidden = makeKnob (hiddenIndex);
    hidden->midiLearnModeChanged (true);
    EXPECT_EQ (hidden->learnButton, nullptr);
}

TEST_F (KnobTest, OutsideValuesAreCleanedBeforeTheyReachTheSlider)
{
    auto knob = makeKnob();
    for (const float v : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
    {
        // NaN and negative infinity become 0. Positive infinity also gives 0 after a 0.5, while
        // 7.0 clamps to 1; none of these is sent back to the editor.
        knob->parameterChanged (knobIndex, v, v);
        EXPECT_EQ (knob->getValue(), 0.0);
    }
    knob->parameterChanged (knobIndex, 0.5f, 0.0f);
    knob->parameterChanged (knobIndex, std::numeric_limits<float>::infinity(), 0.0f);
    EXPECT_EQ (knob->getValue(), 0.0);
    knob->parameterChanged (knobIndex, 7.0f, 0.0f);
    EXPECT_EQ (knob->getValue(), 1.0);
    EXPECT_TRUE (editor.calls.empty());
}
} // namespace
} // namespace zek_knob_test
