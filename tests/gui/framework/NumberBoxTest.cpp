/*
 * Exercises the BPM number box and the slider label through a shared widget fixture that records
 * every call sent to the editor and holds the parameter values. Each test seeds editor.values or
 * calls parameterChanged, builds the widget on that editor, then drives it by mouse drags or
 * direct calls. It checks three things: what the widget displays, what it tells its listeners, and
 * which "set" strings reach the editor. Drag tests are table driven, so each row gives a start
 * value, a pixel offset and the expected result.
 */
#include "gui/framework/ZEKBPMEditor.h"
#include "gui/framework/ZEKSliderLabel.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace number_box_test
{
namespace
{
using namespace widgettest;

// Parameter index the BPM box is built on; every "set 637 …" string checked below carries it.
constexpr int tempoIndex = 637;

// Counts paints, to tell a repaint from none.
template <typename Box>
struct Counted : Box
{
    using Box::Box;
    // The count goes up before the base class paints, so reading paints after a wait shows whether
    // any repaint happened at all.
    void paint (juce::Graphics& g) override { ++paints; Box::paint (g); }
    int paints = 0;
};

// One drag row: start is the stored tempo, pressX picks the horizontal press point, dy is the
// vertical pixel offset (negative is up), and sent is the tempo expected in the last set call.
struct TempoDragCase
{
    const char* name;
    float start;
    float pressX;
    int dy;
    float sent;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const TempoDragCase& c, std::ostream* os) { *os << c.name; }

class TempoDrag : public WidgetFixture, public ::testing::WithParamInterface<TempoDragCase> {};

TEST_P (TempoDrag, SendsTheRawTempoWithoutGestureOrName)
{
    const auto& c = GetParam();
    editor.values[tempoIndex] = c.start;
    ZEKBPMEditor box (&editor, tempoIndex);
    box.setSize (33, 17);
    show (box);
    // The press and release share an x, so only dy moves the value; the four steps make the drag
    // arrive as several move events.
    mouse.drag (box, { c.pressX, 8 }, { c.pressX, 8.0f + (float) c.dy }, 4);

    const auto sets = editor.callsStartingWith ("set ");
    ASSERT_FALSE (sets.empty());
    EXPECT_EQ (sets.back(), "set 637 " + juce::String (c.sent).toStdString());
    // Every call the editor saw must be a "set" call, so the drag sends no gesture or name calls.
    EXPECT_EQ (sets.size(), editor.calls.size());
    // The box keeps showing the start tempo, because its display changes only when the editor
    // reports a value back.
    EXPECT_EQ (box.displayedValue, c.start);  // only what comes back is shown
}

// On the 33 px box, pressing at x 5 moves one beat per pixel: 120 up 10 gives 130. Pressing at x
// 17 moves a hundredth per pixel: 120 up 50 gives 120.5. Results are clamped to 0 below and 320
// above.
INSTANTIATE_TEST_SUITE_P (Table, TempoDrag, ::testing::Values (
    TempoDragCase { "up_10_left", 120.0f, 5.0f, -10, 130.0f },
    TempoDragCase { "down_200_floor", 120.0f, 5.0f, 200, 0.0f },
    TempoDragCase { "up_20_ceiling", 315.0f, 5.0f, -20, 320.0f },
    TempoDragCase { "up_50_right_half_fine", 120.0f, 17.0f, -50, 120.5f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (WidgetFixture, TempoBoxShowsWholeBeatsAndRepaintsOnlyOnAChange)
{
    editor.values[tempoIndex] = 120.0f;
    Counted<ZEKBPMEditor> box (&editor, tempoIndex);
    box.setSize (33, 17);
    EXPECT_EQ (box.displayedValue, 120.0f);
    EXPECT_EQ (box.dragStartValue, 120.0f);
    EXPECT_EQ (ZEKBPMEditor::textFor (120.5f), "120");
    EXPECT_EQ (ZEKBPMEditor::textFor (99.99f), "99");
    // The text keeps whole beats only: 120.5 shows as 120, 99.99 as 99, and NaN as 0.
    EXPECT_EQ (ZEKBPMEditor::textFor (std::numeric_limits<float>::quiet_NaN()), "0");

    show (box);
    guitest::waitForExposePaints (box.paints);
    const int before = box.paints;
    editor.values[tempoIndex] = 99.99f;
    // refreshParameters alone must not repaint here, even though the stored value changed; the
    // fixed wait then confirms that no paint arrived.
    box.refreshParameters();
    // A fixed wait: nothing may repaint.
    testsupport::pumpFor (40);
    EXPECT_EQ (box.paints, before);
    // A parameterChanged from the editor is what triggers the repaint; pumpMessages waits until
    // the paint count has risen.
    editor.parameterChanged (tempoIndex, 99.99f, 0.0f);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return box.paints > before; }));

    const auto image = guitest::snapshot (box);
    EXPECT_TRUE (guitest::pixelIs (image, 2, 8, juce::Colour (0xFF353535)));
}

struct LabelDragCase
{
    const char* name;
    float limit;
    int dy;
    float expected;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const LabelDragCase& c, std::ostream* os) { *os << c.name; }

class SliderLabelDrag : public WidgetFixture, public ::testing::WithParamInterface<LabelDragCase> {};

TEST_P (SliderLabelDrag, MovesOneUnitPerFivePixelsUnderTheLimit)
{
    const auto& c = GetParam();
    // The last argument -1 gives this label no limit parameter, so the test sets limit directly.
    ZEKSliderLabel label ("numvoice", &editor, 632, -1);
    label.rangeMinimum = 1.0f;
    label.rangeMaximum = 32.0f;
    label.interval = 1.0f;
    label.limit = c.limit;
    // The start value is 8, or 3 when the limit is below 8, so the drag always begins inside the
    // limit.
    label.displayedValue = 8.0f > c.limit ? 3.0f : 8.0f;
    label.setSize (35, 17);
    show (label);
    mouse.drag (label, { 17, 8 }, { 17, 8.0f + (float) c.dy }, std::abs (c.dy));
    EXPECT_EQ (label.displayedValue, c.expected);
}

// At one unit per five pixels the result is rounded: 3 px is 0.6 and gives 8→9, 7 px is 1.4 and
// gives 9, 8 px is 1.6 and gives 10. Down 100 px floors at the minimum 1. With limit 4, dragging
// up stops at 4.
INSTANTIATE_TEST_SUITE_P (Table, SliderLabelDrag, ::testing::Values (
    LabelDragCase { "up_3", 32.0f, -3, 9.0f },
    LabelDragCase { "up_7", 32.0f, -7, 9.0f },
    LabelDragCase { "up_8", 32.0f, -8, 10.0f },
    LabelDragCase { "down_100", 32.0f, 100, 1.0f },
    LabelDragCase { "limit_4_far_up", 4.0f, -400, 4.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

class SliderLabelTest : public WidgetFixture
{
protected:
    struct Listener : SliderLabelListener
    {
        void sliderLabelValueChanged (ZEKSliderLabel* l) override { heard.push_back (l->displayedValue); }
        std::vector<float> heard;
    };

    std::unique_ptr<ZEKSliderLabel> makeLabel()
    {
        // The label for parameter 634 takes its limit from parameter 632.
        auto l = std::make_unique<ZEKSliderLabel> ("numunison", &editor, 634, 632);
        l->rangeMinimum = 1.0f;
        l->rangeMaximum = 32.0f;
        l->interval = 1.0f;
        l->limit = 32.0f;
        l->setSize (35, 17);
        return l;
    }
};

TEST_F (SliderLabelTest, ALowerLimitParameterLowersTheValueTellsTheListenersOnceAndSends)
{
    auto label = makeLabel();
    Listener listener;
    // Adding the same listener twice must still produce one notification per change.
    label->addListener (&listener);
    label->addListener (&listener);
    label->setNotifyListeners (true);
    // A normalised 7/31 over the range 1..32 gives 1 + 7 = 8. Nothing is sent back to the editor.
    editor.parameterChanged (634, 7.0f / 31.0f, 0.0f);
    EXPECT_EQ (label->displayedValue, 8.0f);
    EXPECT_TRUE (editor.calls.empty());

    // A limit of 1 + 5 = 6 is below the shown 8, so the value drops to 6. Listeners hear it once,
    // and the new value goes out as (6 − 1) / 31.
    editor.parameterChanged (632, 5.0f / 31.0f, 0.0f);
    EXPECT_EQ (label->limit, 6.0f);
    EXPECT_EQ (label->displayedValue, 6.0f);
    EXPECT_EQ (listener.heard, (std::vector<float> { 6.0f }));
    EXPECT_EQ (editor.calls, (std::vector<std::string> { "set 634 " + juce::String (5.0f / 31.0f).toStdString() }));
}

TEST_F (SliderLabelTest, WithNotificationOffADragStillSends)
{
    auto label = makeLabel();
    Listener listener;
    label->addListener (&listener);
    label->displayedValue = 8.0f;
    show (*label);
    // Listeners are never enabled in this test, yet the drag must still send a set for 634.
    mouse.drag (*label, { 17, 8 }, { 17, 0 }, 8);
    EXPECT_TRUE (listener.heard.empty());
    EXPECT_FALSE (editor.callsStartingWith ("set 634").empty());
}

TEST_F (SliderLabelTest, ConstrainingSnapsAndAtTheMaximumTakesTheLimit)
{
    auto label = makeLabel();
    label->limit = 20.0f;
    // 25.4 snaps to the interval as 25. The range maximum 32 gives way to the limit 20. 0.2 and
    // NaN both end at the minimum 1.
    EXPECT_EQ (label->constrain (25.4), 25.0f);
    EXPECT_EQ (label->constrain (32.0), 20.0f);
    EXPECT_EQ (label->constrain (0.2), 1.0f);
    EXPECT_EQ (label->constrain (std::numeric_limits<double>::quiet_NaN()), 1.0f);

    // A normalised 1.0 is the range maximum, so the shown value is capped at the limit.
    editor.parameterChanged (634, 1.0f, 0.0f);
    EXPECT_EQ (label->displayedValue, 20.0f);
}

TEST_F (SliderLabelTest, AnEmptyRangeTakesTheMinimumAndSendsZero)
{
    auto label = makeLabel();
    label->rangeMaximum = 1.0f;
    label->displayedValue = 5.0f;
    // With minimum and maximum both 1 the range is empty: the value falls to 1 and the normalised
    // value sent is 0.
    label->setLimit (1.0f);
    EXPECT_EQ (label->displayedValue, 1.0f);
    EXPECT_EQ (editor.calls, (std::vector<std::string> { "set 634 0" }));
}

TEST_F (SliderLabelTest, ShowsWholeNumbersWithoutAPoint)
{
    auto label = makeLabel();
    label->displayedValue = 8.0f;
    EXPECT_EQ (label->getText(), "8");
    label->interval = 0.5f;
    // With interval 0.5, 2.4 snaps to 2.5, and only a fractional value shows a decimal point.
    label->displayedValue = label->constrain (2.4);
    EXPECT_EQ (label->getText(), "2.5");
}

TEST_F (SliderLabelTest, TheLimitStartsAtTheRangeMaximum)
{
    ZEKSliderLabel label ("x", &editor, 634, -1);
    EXPECT_EQ (label.limit, label.rangeMaximum);
    // With no limit index, construction registers exactly one parameter listener.
    EXPECT_EQ (editor.parameterListeners.getNumListeners(), 1);
}
} // namespace
} // namespace number_box_test
