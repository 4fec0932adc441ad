// The amount pop-up of a connected zone: where it opens, what its slider
// writes (record, voices), how it closes, and the one-at-a-time rule with
// its nested modal loops. A press on a connected zone blocks in the pop-up's
// loop, so everything after the press runs from a step script inside it.

#include "SlotsFixture.h"
#include "engine/VoiceBase.h"
#include "framework/ConnectionManager.h"
#include "framework/ConnectionRecord.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"
#include "gui/slots/AmountSlider.h"
#include "gui/slots/ConnectionAmountPopup.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"

#include <cmath>

namespace amount_popup_test
{
namespace
{
// Works on zone 0's connection record, which p() returns and which can be null once the connection
// goes.
class AmountPopup : public SlotsFixture
{
public:
    ConnectionRecord* p() { return zone (0).record; }

    void setP (float amount)
    {
        // ASSERT_NE in a void helper returns only from setP, so the caller continues and fails on
        // its own checks.
        ASSERT_NE (p(), nullptr);
        p()->amount = amount;
        // Refreshes the editor so the zones pick up the new amount.
        editor().refreshAll();
    }

    // Presses the zone; the script runs inside the pop-up's loop. Its
    // first step releases the press.
    void pressZoneAndRun (ConnectionTarget& z, guitest::StepScript& script)
    {
        // The pointer moves in first so the press lands on a hovered zone. The script starts
        // before the press because mouse.down blocks in the pop-up's loop until the script ends
        // it.
        mouse.move (z, centre (z));
        script.start();
        mouse.down (z, centre (z));
        // finish reports whether every step ran. Pending messages are delivered afterwards.
        EXPECT_TRUE (script.finish());
        deliver();
    }

    // Dereferences the open pop-up, so it is only valid inside a script step.
    AmountSlider& slider (ConnectionTarget& z) { return *z.amountPopup->slider; }

    // The amount of the record's connection in note voice 0, as the render reads it.
    float voiceAmount (const ConnectionRecord& r)
    {
        // Searches every entry of note voice 0's connection store by connection id. If none
        // matches, it records a failure and returns NaN.
        auto* store = synth().getNoteVoice (0)->getConnectionManager()->getConnectionStore();
        for (int i = 0; i < store->getNumEntries(); ++i)
            if (auto* entry = store->getEntry (i))
                for (auto* c : entry->connections)
                    if (c->connectionId == r.connectionId)
                        return c->amount.load();
        ADD_FAILURE() << "no connection " << r.connectionId << " in voice 0";
        return NAN;
    }

    static bool onThousandthGrid (double v)
    {
        // The +1 shift maps -1..1 onto 0..2000 steps. For example, 0.274 gives 1274 steps, and
        // anything within 0.001 of a step passes.
        const double steps = (v + 1.0) / 0.001;
        return std::abs (steps - std::round (steps)) < 1.0e-3;
    }
};

struct PositionCase
{
    const char* name;
    int side;
    float amount;
    float zoom;
    bool withParent;
};

class PopupPosition : public AmountPopup, public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P (PopupPosition, OpensBesideTheZone)
{
    const auto c = GetParam();
    setP (c.amount);
    auto& z = zone (0);
    // Sides 0 to 3 take different formulas in topForSide.
    z.setPopupSide (c.side);
    // With a parent the pop-up opens inside mainPanel; without one it goes on the desktop.
    if (c.withParent)
    {
        z.valuePopupEnabled = true;
        z.valuePopupParent = &mainPanel();
    }
    // Zoom is set both on the editor and as the panel's transform, as the two cases below expect.
    editor().setInterfaceZoomFactor (c.zoom);
    mainPanel().setTransform (juce::AffineTransform::scale (c.zoom));
    deliver();

    // The zone's top-left in the parent's unzoomed coordinates.
    const auto inParent = mainPanel().getLocalPoint (&z, juce::Point<int>());
    juce::Rectangle<int> opened;
    juce::Point<int> openedOnScreen;
    bool onDesktop = false;

    guitest::StepScript script;
    // The first step releases the press. The second records where the pop-up opened, then hides it
    // so the loop returns.
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&]
        {
            ASSERT_NE (z.amountPopup, nullptr);
            opened = z.amountPopup->getBounds();
            openedOnScreen = z.amountPopup->getScreenPosition();
            onDesktop = z.amountPopup->isOnDesktop();
            z.hideAmountPopup();
        });
    pressZoneAndRun (z, script);

    // The pop-up is 16 x 75 in every case.
    EXPECT_EQ (opened.getWidth(), 16);
    EXPECT_EQ (opened.getHeight(), 75);
    EXPECT_EQ (z.amountPopup, nullptr);
    const int tolerance = c.zoom == 1.0f ? 0 : 1;   // the screen quotients are truncated apart
    if (c.withParent)
    {
        EXPECT_FALSE (onDesktop);
        const int d = inParent.y;
        // 16 px to the right of the zone, with the top from the same formula the placement test
        // checks.
        EXPECT_NEAR (opened.getX(), inParent.x + 16, tolerance);
        EXPECT_NEAR (opened.getY(), ConnectionAmountPopup::topForSide (d, c.side, c.amount), tolerance);
    }
    else
    {
        EXPECT_TRUE (onDesktop);
        const auto zoneOnScreen = z.getScreenPosition();
        // On the desktop the top is 37 px above the zone's screen top. The x is the zone's screen
        // x divided by the zoom, truncated, plus 16.
        EXPECT_EQ (openedOnScreen.y, zoneOnScreen.y - 37);
        EXPECT_NEAR (openedOnScreen.x, (int) (zoneOnScreen.x / c.zoom) + 16, tolerance);
    }
}

// Covers all four sides, amounts of +1, -1 and 0.5, two cases at zoom 1.25 and two on the desktop.
const PositionCase positions[] = {
    { "side0_plus1_parent", 0, 1.0f, 1.0f, true },
    { "side0_minus1_parent", 0, -1.0f, 1.0f, true },
    { "side0_half_parent", 0, 0.5f, 1.0f, true },
    { "side1_plus1_parent", 1, 1.0f, 1.0f, true },
    { "side2_minus1_parent", 2, -1.0f, 1.0f, true },
    { "side3_half_parent", 3, 0.5f, 1.0f, true },
    { "side0_plus1_parent_zoom125", 0, 1.0f, 1.25f, true },
    { "side2_half_parent_zoom125", 2, 0.5f, 1.25f, true },
    { "side1_minus1_desktop", 1, -1.0f, 1.0f, false },
    { "side0_half_desktop", 0, 0.5f, 1.0f, false },
};

INSTANTIATE_TEST_SUITE_P (Cases, PopupPosition, ::testing::ValuesIn (positions),
                          [] (const ::testing::TestParamInfo<PositionCase>& info) { return std::string (info.param.name); });

TEST (AmountPopupPlacement, SideFormulasAgainstTheZoneTop)
{
    const int d = 200;
    // Worked from a zone top of 200: side 0 gives 205 at +1 and 134 at -1, and side 2 at 0.3 gives
    // (int) 169.5 = 169.
    EXPECT_EQ (ConnectionAmountPopup::topForSide (d, 0, 1.0f), d + 5);
    EXPECT_EQ (ConnectionAmountPopup::topForSide (d, 0, -1.0f), d - 66);
    EXPECT_EQ (ConnectionAmountPopup::topForSide (d, 2, 0.3f), (int) (d - 30.5));
    EXPECT_EQ (ConnectionAmountPopup::topForSide (d, 1, 0.3f), d - 66);
    EXPECT_EQ (ConnectionAmountPopup::topForSide (d, 3, 0.3f), d + 5);
    // Truncation toward zero near the panel's top.
    EXPECT_EQ (ConnectionAmountPopup::topForSide (20, 2, 0.0f), -10);
}

TEST_F (AmountPopup, APopupSideOutsideZeroToThreeIsIgnored)
{
    // A valid side is set first, so the rejected 4 and -1 can be seen to leave it at 2.
    zone (0).setPopupSide (2);
    zone (0).setPopupSide (4);
    zone (0).setPopupSide (-1);
    EXPECT_EQ (zone (0).popupSide, 2);
}

//==============================================================================
TEST_F (AmountPopup, Dragging73PixelsDownFromPlusOneReachesMinusOneAndStays)
{
    auto& z = zone (0);
    z.valuePopupEnabled = true;
    z.valuePopupParent = &mainPanel();
    // The render's silent-slice count must not change while the amount is dragged.
    const auto silentBefore = synth().getNumSilentSlices();
    double afterFullDrag = 0.0, afterFurther = 0.0;

    guitest::StepScript script;
    // Pressed at y 10 and dragged to y 83, which is 73 px, the slider's whole span from +1 to -1.
    // A further drag to 120 stays clamped at -1.
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 10.0f }); })
        .then ([&] { mouse.dragTo (slider (z), { 7.0f, 83.0f }, 4); afterFullDrag = slider (z).value; })
        .then ([&] { mouse.dragTo (slider (z), { 7.0f, 120.0f }, 3); afterFurther = slider (z).value; })
        .then ([&] { mouse.up (slider (z), { 7.0f, 120.0f }); });
    pressZoneAndRun (z, script);

    EXPECT_DOUBLE_EQ (afterFullDrag, -1.0);
    EXPECT_DOUBLE_EQ (afterFurther, -1.0);
    EXPECT_EQ (z.amountPopup, nullptr);
    ASSERT_NE (p(), nullptr);
    EXPECT_FLOAT_EQ (p()->amount, -1.0f);
    // The zone's own amount and the record agree after release.
    EXPECT_FLOAT_EQ (z.amount, -1.0f);
    EXPECT_EQ (synth().getNumSilentSlices(), silentBefore);
}

TEST_F (AmountPopup, StepsAreThousandthsAndTheBubbleShowsThreeDecimals)
{
    auto& z = zone (0);
    z.valuePopupEnabled = true;
    z.valuePopupParent = &mainPanel();
    juce::String name, value;
    double stepped = 0.0;
    float voiceBefore = 0.0f, voiceAfter = 0.0f;
    // Read before the drag, so the test can show the voices moved.
    voiceBefore = voiceAmount (*p());

    guitest::StepScript script;
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 20.0f }); })
        .then ([&]
        {
            // 26.5 px down from +1: 1 - 53/73 = 0.27397...
            mouse.dragTo (slider (z), { 7.0f, 46.5f }, 1);
            stepped = slider (z).value;
            ASSERT_NE (slider (z).valueBubble, nullptr);
            name = slider (z).valueBubble->nameText;
            value = slider (z).valueBubble->valueText;
            voiceAfter = voiceAmount (*p());
        })
        .then ([&] { mouse.up (slider (z), { 7.0f, 46.5f }); });
    pressZoneAndRun (z, script);

    // 0.27397 rounds to the thousandth 0.274, which the bubble shows with three decimals.
    EXPECT_NEAR (stepped, 0.274, 1.0e-6);
    EXPECT_TRUE (onThousandthGrid (stepped));
    EXPECT_EQ (name, "amount");
    EXPECT_EQ (value, "0.274");

    // The voices follow at once, the same as a direct write of that amount.
    EXPECT_NE (voiceAfter, voiceBefore);
    // A direct write of 0.274 must leave voice 0 at the value the drag already produced.
    synth().setConnectionAmount (*p(), 0.274f);
    EXPECT_FLOAT_EQ (voiceAmount (*p()), voiceAfter);
    EXPECT_NEAR (p()->amount, 0.274f, 1.0e-6f);
}

TEST_F (AmountPopup, PressAndReleaseWithoutMovingChangesNothingAndCloses)
{
    setP (0.25f);
    auto& z = zone (0);
    // The log is emptied, so any write during the press and release would show up in it.
    log->clear();
    guitest::StepScript script;
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 30.0f }); })
        .then ([&] { mouse.up (slider (z), { 7.0f, 30.0f }); });
    pressZoneAndRun (z, script);

    EXPECT_EQ (z.amountPopup, nullptr);
    EXPECT_FLOAT_EQ (p()->amount, 0.25f);
    EXPECT_TRUE (log->entries.empty());
}

// A save stores the amount: a drag that changes it marks the current preset
// modified; a press that changes nothing does not.
TEST_F (AmountPopup, ADragThatChangesTheAmountMarksThePresetModified)
{
    auto& library = real.library();
    auto* current = library.getCurrentPreset();
    ASSERT_NE (current, nullptr);
    setP (0.25f);
    deliver();

    struct Case
    {
        const char* name;
        float toY;
        bool marks;
    };
    // press_only releases at its press row 30, with no drag. drag_down moves 20 px down.
    for (const auto& c : { Case { "press_only", 30.0f, false }, Case { "drag_down", 50.0f, true } })
    {
        SCOPED_TRACE (c.name);
        // Reset for each case, so the second case cannot inherit the first one's mark.
        current->modified = false;
        auto& z = zone (0);
        guitest::StepScript script;
        script.then ([&] { mouse.up (z, centre (z)); })
            .then ([&] { mouse.down (slider (z), { 7.0f, 30.0f }); })
            .then ([&] { if (c.toY != 30.0f) mouse.dragTo (slider (z), { 7.0f, c.toY }, 2); })
            .then ([&] { mouse.up (slider (z), { 7.0f, c.toY }); });
        pressZoneAndRun (z, script);
        // The amount changed exactly when the preset was marked modified.
        EXPECT_EQ (p()->amount != 0.25f, c.marks);
        EXPECT_EQ (library.getCurrentPreset()->modified, c.marks);
    }
}

TEST_F (AmountPopup, WithValuePopupsOffThereIsNoBubbleButTheAmountChanges)
{
    auto& z = zone (0);
    z.valuePopupEnabled = false;
    bool bubbleSeen = true;
    guitest::StepScript script;
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 10.0f }); })
        .then ([&] { mouse.dragTo (slider (z), { 7.0f, 30.0f }, 2); bubbleSeen = slider (z).valueBubble != nullptr; })
        .then ([&] { mouse.up (slider (z), { 7.0f, 30.0f }); });
    pressZoneAndRun (z, script);

    EXPECT_FALSE (bubbleSeen);
    // A 20 px drag down from row 10 ends with the amount below 0.5.
    EXPECT_LT (p()->amount, 0.5f);
}

TEST_F (AmountPopup, AnOutOfRangeOrNaNRecordAmountIsEditedAsTheNearestInRange)
{
    // 3 becomes 1 and -7 becomes -1, while NaN becomes 0. The zone shows the replacement, and the
    // slider opens at it.
    for (const auto& [stored, shown] : { std::pair<float, float> { 3.0f, 1.0f }, { -7.0f, -1.0f }, { NAN, 0.0f } })
    {
        p()->amount = stored;
        editor().refreshAll();
        EXPECT_FLOAT_EQ (zone (0).amount, shown);

        // 99 lies outside the slider's range, so a step that never ran cannot pass for a real
        // value.
        double opened = 99.0;
        guitest::StepScript script;
        script.then ([&] { mouse.up (zone (0), centre (zone (0))); })
            .then ([&] { opened = slider (zone (0)).value; zone (0).hideAmountPopup(); });
        pressZoneAndRun (zone (0), script);
        EXPECT_DOUBLE_EQ (opened, shown);
    }
}

//==============================================================================
TEST_F (AmountPopup, ARemovalWhileOpenClosesItAndTheSliderNeverWritesAFreedRecord)
{
    auto& z = zone (0);
    bool closedByRemoval = false;
    guitest::StepScript script;
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 10.0f }); })
        .then ([&]
        {
            // What a preset load does first.
            synth().clearConnections();
            // The pop-up must already be closed within the same step as the removal.
            closedByRemoval = z.amountPopup == nullptr;
        })
        .then ([&] { mouse.dragTo (z, centre (z) + juce::Point<float> (0.0f, 20.0f), 2); })
        .then ([&] { mouse.up (z, centre (z)); });
    pressZoneAndRun (z, script);

    EXPECT_TRUE (closedByRemoval);
    EXPECT_FALSE (z.connected);
    EXPECT_EQ (z.record, nullptr);
}

TEST_F (AmountPopup, AReplacingAddWhileOpenIsTheRecordTheSliderWrites)
{
    auto& z = zone (0);
    ConnectionRecord* replacement = nullptr;
    guitest::StepScript script;
    script.then ([&] { mouse.up (z, centre (z)); })
        .then ([&] { replacement = connect (lfo1, 0, 0, 0.0f); })
        .then ([&] { mouse.down (slider (z), { 7.0f, 36.0f }); })
        .then ([&] { mouse.dragTo (slider (z), { 7.0f, 26.0f }, 1); })
        .then ([&] { mouse.up (slider (z), { 7.0f, 26.0f }); });
    pressZoneAndRun (z, script);

    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (z.record, replacement);
    EXPECT_GT (replacement->amount, 0.2f);
}

TEST_F (AmountPopup, PressingASecondConnectedZoneClosesTheFirstInANestedLoop)
{
    // Zone 1 needs its own connection so that pressing it opens a second pop-up.
    ASSERT_NE (connect (lfo1, 0, 1, 0.5f), nullptr);
    auto& first = zone (0);
    auto& second = zone (1);
    bool firstClosed = false, secondOpen = false;
    int loopsReturned = 0;

    // The first pop-up opens 16 px right of the first zone and covers most
    // of its neighbour: the press goes to the neighbour's uncovered edge.
    const juce::Point<float> edge { 1.0f, 6.0f };
    guitest::StepScript script;
    script.then ([&] { mouse.up (first, centre (first)); mouse.move (second, edge); })
        .thenBlocking ([&]
        {
            mouse.down (second, edge);
            ++loopsReturned;
        })
        .then ([&]
        {
            firstClosed = first.amountPopup == nullptr;
            secondOpen = second.amountPopup != nullptr;
            mouse.up (second, edge);
        })
        .then ([&] { mouse.down (slider (second), { 7.0f, 30.0f }); })
        .then ([&] { mouse.up (slider (second), { 7.0f, 30.0f }); });

    // Driven by hand rather than with pressZoneAndRun, so the outer loop's return is counted too.
    mouse.move (first, centre (first));
    script.start();
    mouse.down (first, centre (first));
    ++loopsReturned;
    EXPECT_TRUE (script.finish());

    EXPECT_TRUE (firstClosed);
    EXPECT_TRUE (secondOpen);
    EXPECT_EQ (second.amountPopup, nullptr);
    // Both the nested loop and the outer loop returned.
    EXPECT_EQ (loopsReturned, 2);
}

TEST_F (AmountPopup, APanelDeletedWhileItsPopupIsOpenTakesThePopupWithIt)
{
    auto& z = zone (0);
    juce::Component::SafePointer<juce::Component> popup;
    guitest::StepScript script;
    // Pressed through the main panel, which outlives the zone.
    const auto at = mainPanel().getLocalPoint (&z, centre (z));
    script.then ([&] { popup = z.amountPopup; mouse.up (mainPanel(), at); })
        .then ([&] { area->knobPanel.reset(); })
        .then ([&] { mouse.click (mainPanel(), emptySpot()); });
    mouse.move (mainPanel(), at);
    script.start();
    mouse.down (mainPanel(), at);
    EXPECT_TRUE (script.finish());

    // The SafePointer shows the pop-up was deleted with its panel, and no connection listener
    // remains registered.
    EXPECT_EQ (popup, nullptr);
    EXPECT_EQ (editor().getConnectionManager()->connectionListeners.size(), 0);
}

TEST_F (AmountPopup, PressingAnEmptyZoneOpensNothing)
{
    // Zone 2 has no connection, so a click on it opens nothing.
    mouse.click (zone (2));
    EXPECT_EQ (zone (2).amountPopup, nullptr);
}

TEST_F (AmountPopup, PressAndMoveAtOnceClosesThePopupAndCarriesTheConnection)
{
    ASSERT_NE (connect (lfo1, 0, 1, 0.5f), nullptr);
    auto& z = zone (1);
    bool popupGone = false;
    int drags = -1;
    guitest::StepScript script;
    script.then ([&]
    {
        // The first step drags instead of releasing, which closes the pop-up and starts dragging
        // the connection.
        mouse.dragTo (mainPanel(), emptySpot(), 2);
        popupGone = z.amountPopup == nullptr;
        drags = mainPanel().getNumCurrentDrags();
    })
        .then ([&] { mouse.dragTo (mainPanel(), emptySpot() + juce::Point<float> (5.0f, 5.0f), 3); })
        .then ([&] { drags = juce::jmax (drags, mainPanel().getNumCurrentDrags()); mouse.up (mainPanel(), emptySpot()); });
    pressZoneAndRun (z, script);
    // Waits for the drag to end before checking where the connection went.
    guitest::waitForDragEnd (mainPanel());

    EXPECT_TRUE (popupGone);
    EXPECT_EQ (drags, 1);
    EXPECT_FALSE (zone (1).connected);   // dropped outside: deleted
}

//==============================================================================
struct SliderPaintCase
{
    const char* name;
    double value;
    int barFrom, barTo;       // rows of the 0x55 bar (none when from > to)
    int handleFrom, handleTo; // rows of the handle
};

class SliderPaint : public ::testing::TestWithParam<SliderPaintCase>
{
};

TEST_P (SliderPaint, BarAndHandleRows)
{
    const auto c = GetParam();
    const auto colour = juce::Colour (0xFF7AFD00u);
    AmountSlider slider (nullptr, colour);
    // A 14 x 73 slider, checked down column 7 over rows 1 to 71.
    slider.setSize (14, 73);
    slider.value = c.value;
    const auto image = guitest::snapshot (slider);

    const auto background = ZEKPalette::colour (ZEKPalette::displayBackground);
    // The bar colour is the display background with the slider colour laid over it at alpha 0x55.
    const auto bar = background.overlaidWith (colour.withAlpha ((juce::uint8) 0x55));
    for (int y = 1; y < 72; ++y)
    {
        // Handle rows take precedence over bar rows, and the remaining rows show the background.
        const auto expected = (y >= c.handleFrom && y <= c.handleTo) ? colour
                              : (y >= c.barFrom && y <= c.barTo)     ? bar
                                                                     : background;
        EXPECT_TRUE (guitest::pixelIs (image, 7, y, expected)) << "row " << y;
    }
    // Two fixed pixels on the left edge are checked against exact colours that do not depend on
    // the value.
    EXPECT_TRUE (guitest::pixelIs (image, 0, 0, juce::Colour (0xFF111111u)));
    EXPECT_TRUE (guitest::pixelIs (image, 0, 30, juce::Colour (0xFF090909u)));
}

// At zero there is no bar, since rows 1 to 0 are empty, and the handle sits at rows 34 to 37. At
// +1 the bar fills rows 1 to 35 under the handle at 1 to 4; at -1 it fills rows 36 to 70 under the
// handle at 67 to 70.
const SliderPaintCase sliderRows[] = {
    { "zero", 0.0, 1, 0, 34, 37 },
    { "plus_one", 1.0, 1, 35, 1, 4 },
    { "minus_one", -1.0, 36, 70, 67, 70 },
};

INSTANTIATE_TEST_SUITE_P (Amounts, SliderPaint, ::testing::ValuesIn (sliderRows),
                          [] (const ::testing::TestParamInfo<SliderPaintCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace amount_popup_test
