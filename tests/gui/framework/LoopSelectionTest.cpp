/*
 * Tests ZEKLoopSelection, a loop bracket whose start and end steps come from editor parameters 300
 * and 301, each stored as step / 15. The fixture presets both values, builds the bracket, lays it
 * out at 192 by 11 pixels and enables its module. The tests then press, drag or feed values to it
 * and compare its startStep and endStep with the editor's recorded "set" calls. Painting is
 * checked with the module on and off.
 */
#include "gui/framework/ZEKLoopSelection.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace loop_selection_test
{
namespace
{
using namespace widgettest;

constexpr int startIndex = 300;
constexpr int endIndex = 301;

class LoopTest : public WidgetFixture
{
protected:
    // Writes the preset steps into the editor first, so the bracket starts out reading steps 4 and
    // 7. Passing laidOut false leaves it with zero size.
    std::unique_ptr<ZEKLoopSelection> makeBracket (int start = 4, int end = 7, bool laidOut = true)
    {
        editor.values[startIndex] = (float) start / 15.0f;
        editor.values[endIndex] = (float) end / 15.0f;
        auto b = std::make_unique<ZEKLoopSelection> (juce::Colour (0xFF00FF00), &editor, startIndex, endIndex);
        if (laidOut)
            b->setBounds (0, 0, 192, 11);
        b->moduleEnabled = true;
        return b;
    }

    // Builds the call string the editor records for a step: "set", the index, and juce::String's
    // text for step / 15. Step 15 therefore gives "1" and step 0 gives "0".
    static std::string sent (int index, int step)
    {
        return "set " + std::to_string (index) + " " + juce::String ((float) step / 15.0f).toStdString();
    }
};

TEST_F (LoopTest, APressPicksTheEdgeOrTheWholeLoop)
{
    auto b = makeBracket();
    // With the loop at steps 4 to 7, x 50 selects the start edge (1), 94 the end edge (2) and 70
    // the inside (3). x 20, 48 and 96 select nothing (0), so the zones do not reach 48 or 96.
    const std::pair<float, int> table[] = { { 50, 1 }, { 94, 2 }, { 70, 3 }, { 20, 0 }, { 48, 0 }, { 96, 0 } };
    for (const auto& [x, mode] : table)
        EXPECT_EQ (b->modeForPress (x), mode) << "x " << x;
}

TEST_F (LoopTest, TheStartEdgeFollowsTheStepUnderTheMouseButNeverPassesTheEnd)
{
    auto b = makeBracket();
    show (*b);
    mouse.drag (*b, { 50, 5 }, { 95, 5 }, 11);
    EXPECT_EQ (b->startStep, 7);

    auto jump = makeBracket();
    show (*jump);
    mouse.down (*jump, { 50, 5 });
    // A single jump onto a step past the end is refused, so the start stays at 4, while the
    // gradual drag above may reach step 7 and equal the end.
    mouse.dragTo (*jump, { 100, 5 }, 1);
    mouse.up (*jump, { 100, 5 });
    EXPECT_EQ (jump->startStep, 4);
}

TEST_F (LoopTest, TheStartEdgeDraggedOffTheLeftGivesStepZero)
{
    auto b = makeBracket();
    show (*b);
    mouse.drag (*b, { 50, 5 }, { -30, 5 }, 4);
    EXPECT_EQ (b->startStep, 0);
    EXPECT_EQ (editor.calls.back(), "set 300 0");
}

TEST_F (LoopTest, TheWholeLoopStopsAtEitherEndKeepingItsLength)
{
    auto right = makeBracket();
    show (*right);
    // Dragging the whole loop far right stops it at steps 12 to 15, keeping the span of 3. The
    // start is written before the end, and 15 / 15 is written as "1".
    mouse.drag (*right, { 70, 5 }, { 200, 5 }, 1);
    EXPECT_EQ (right->startStep, 12);
    EXPECT_EQ (right->endStep, 15);
    EXPECT_EQ (editor.calls, (std::vector<std::string> { sent (startIndex, 12), "set 301 1" }));

    editor.calls.clear();
    auto left = makeBracket();
    show (*left);
    mouse.drag (*left, { 70, 5 }, { 0, 5 }, 1);
    EXPECT_EQ (left->startStep, 0);
    EXPECT_EQ (left->endStep, 3);

    editor.calls.clear();
    auto still = makeBracket();
    show (*still);
    // A 5-pixel move does not reach another step, so no parameter is written at all.
    mouse.drag (*still, { 70, 5 }, { 75, 5 }, 2);
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (LoopTest, ValuesBecomeStepsCleanedAndClamped)
{
    auto b = makeBracket();
    const std::pair<float, int> table[] = { { 1.0f, 15 }, { 0.5f, 7 }, { 2.0f, 15 }, { -1.0f, 0 },
                                            { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& [v, step] : table)
    {
        // Goes through the editor, which notifies the bracket listening on the end index.
        editor.parameterChanged (endIndex, v, 0.0f);
        EXPECT_EQ (b->endStep, step) << v;
    }
}

TEST_F (LoopTest, ADragBeforeTheFirstLayoutDoesNothing)
{
    auto b = makeBracket (4, 7, false);
    // Forces the start-edge mode directly, since a press on a zero-width bracket cannot select
    // one.
    b->dragMode = 1;
    // A synthetic drag at (60, 5) whose press was at (10, 5) and which counts as already dragged,
    // so the bracket's drag code runs without a prior mouseDown.
    b->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 60, 5 }, {}, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, b.get(), b.get(), juce::Time::getCurrentTime(), { 10, 5 },
                                    juce::Time::getCurrentTime(), 1, true));
    EXPECT_TRUE (editor.calls.empty());
    EXPECT_EQ (b->startStep, 4);
}

TEST_F (LoopTest, TheBarIsGreyWithItsModuleOff)
{
    auto b = makeBracket();
    auto image = guitest::snapshot (*b);
    // Inside the loop the bracket's colour is drawn at alpha 0x66. Outside it, at x 52, the pixel
    // stays near black within a tolerance of 40.
    EXPECT_TRUE (guitest::pixelIs (image, 70, 5, juce::Colour (0x6600FF00)));
    EXPECT_TRUE (guitest::pixelIs (image, 52, 5, juce::Colours::black, 40));
    b->moduleEnabled = false;
    image = guitest::snapshot (*b);
    // With the module off, the same pixel is opaque 0x303030 instead of the bracket's colour.
    EXPECT_TRUE (guitest::pixelIs (image, 70, 5, juce::Colour (0xFF303030)));
}
} // namespace
} // namespace loop_selection_test
