// The filter response display and the filter-type selector.

#include "framework/ZEKGUIConnectionManager.h"
#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace filter_display_test
{
namespace
{
class FilterFixture : public ::testing::Test
{
protected:
    FilterFixture()
    {
        // Registers the three type parameters and a fourth at index 600, added with its last
        // argument false. The overlay test uses 600 as the selector that gets no learn overlay.
        store.add (145, "Filter/Type", "Type");
        store.add (148, "DualFilter/Filter1Type", "Type 1");
        store.add (151, "DualFilter/Filter2Type", "Type 2");
        store.add (600, "Hidden/Type", "Type", "", false);
        editor.parameterManager = &store;
    }

    // Writes cutoff, resonance and type for the single filter (indices 143 to 145) before building
    // slot 0, then sizes and refreshes it. The width defaults to 327.
    std::unique_ptr<ZEKFilterResponse> single (float f, float r, float type, int width = 327)
    {
        editor.values[143] = f;
        editor.values[144] = r;
        editor.values[145] = type;
        auto d = std::make_unique<ZEKFilterResponse> (&editor, 0);
        d->setBounds (0, 0, width, 95);
        d->refreshParameters();
        return d;
    }

    // Level 0 is +30 dB at the top and level 95 is -30 dB at the bottom. For example, level 95 × 2
    // / 60 ≈ 3.17 reads as 28 dB.
    static double dbOf (const ZEKFilterResponse& d, int k) { return 30.0 - 60.0 * d.getPoint (0, k).level / 95.0; }

    // The point nearest a frequency.
    static int pointAt (const ZEKFilterResponse& d, double hz)
    {
        // Distances are compared on a log scale, so nearness is judged in octaves. On a tie the
        // lower index is kept.
        int best = 0;
        for (int k = 0; k < d.pointCount; ++k)
            if (std::abs (std::log (d.getPoint (0, k).frequency / hz)) < std::abs (std::log (d.getPoint (0, best).frequency / hz)))
                best = k;
        return best;
    }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};

TEST_F (FilterFixture, ThreeHundredFiftyPointsFrom5HzWithTheRightEdgeNear10kHz)
{
    auto d = single (1.0f, 0.0f, 0.0f);
    EXPECT_EQ (d->pointCount, 350);
    EXPECT_DOUBLE_EQ (d->getPoint (0, 0).frequency, 5.0);
    // Points start at 5 Hz. Point 325, the right edge of a 327-pixel display, sits near 9800 Hz.
    EXPECT_NEAR (d->getPoint (0, 325).frequency, 9800.0, 50.0);
    // cutoffFor maps 0 to 6.875 Hz and 1 to about 10567 Hz.
    EXPECT_NEAR (ZEKFilterResponse::cutoffFor (1.0f), 10567.1f, 0.1f);
    EXPECT_FLOAT_EQ (ZEKFilterResponse::cutoffFor (0.0f), 6.875f);
}

struct PeakRow
{
    const char* name;
    float type;
    double expectedDb;
};

class FilterPeak : public FilterFixture, public ::testing::WithParamInterface<PeakRow> {};

TEST_P (FilterPeak, FullResonancePeaksAtTheCutoff)
{
    // Cutoff value 0.6 at full resonance, with the magnitude read exactly at the mapped cutoff.
    auto d = single (0.6f, 1.0f, GetParam().type);
    const double fc = ZEKFilterResponse::cutoffFor (0.6f);
    EXPECT_NEAR (20.0 * std::log10 (d->magnitudeAt (0, fc)), GetParam().expectedDb, 0.2);
}

// Type values step by 0.2. The three 12 dB kinds peak at +20 dB and the three 24 dB kinds at +28
// dB.
INSTANTIATE_TEST_SUITE_P (Types, FilterPeak, ::testing::Values (
    PeakRow { "lp12", 0.0f, 20.0 }, PeakRow { "bp12", 0.2f, 20.0 }, PeakRow { "hp12", 0.4f, 20.0 },
    PeakRow { "lp24", 0.6f, 28.0 }, PeakRow { "bp24", 0.8f, 28.0 }, PeakRow { "hp24", 1.0f, 28.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (FilterFixture, NoResonanceLowPassPassesTheCutoffAt0dBAfterASmallBump)
{
    auto d = single (0.6f, 0.0f, 0.0f);
    const double fc = ZEKFilterResponse::cutoffFor (0.6f);
    // Without resonance the low-pass sits at 0 dB exactly at its cutoff.
    EXPECT_NEAR (20.0 * std::log10 (d->magnitudeAt (0, fc)), 0.0, 0.05);
    double bump = -100.0;
    // Scans upward from a fifth of the cutoff in 1% steps and keeps the highest level, which is a
    // bump of about 1.25 dB.
    for (double f = fc * 0.2; f < fc; f *= 1.01)
        bump = std::max (bump, 20.0 * std::log10 (d->magnitudeAt (0, f)));
    EXPECT_NEAR (bump, 1.249, 0.01);
}

TEST_F (FilterFixture, LevelsStayInsideTheDisplayAndAbsentPartsLieOnTheBottom)
{
    auto d = single (0.6f, 1.0f, 0.6f);
    const int k = pointAt (*d, ZEKFilterResponse::cutoffFor (0.6f));
    // The +28 dB peak lands at level 95 × 2 / 60 ≈ 3.17.
    EXPECT_NEAR (d->getPoint (0, k).level, 95.0f * 2.0f / 60.0f, 0.3f); // +28 dB
    // Every level is clamped into the range 0 to 95.
    for (int i = 0; i < d->pointCount; ++i)
        ASSERT_TRUE (d->getPoint (0, i).level >= 0.0f && d->getPoint (0, i).level <= 95.0f) << i;
    auto closed = single (0.0f, 0.0f, 0.0f);
    // A fully closed low-pass has nothing left at point 300, so that point lies on the bottom at
    // 95.
    EXPECT_FLOAT_EQ (closed->getPoint (0, 300).level, 95.0f);
}

TEST_F (FilterFixture, AWide900PixelDisplayKeepsTo800PointsAndRecomputesOnResize)
{
    // A 900-pixel width is capped at 800 points.
    auto d = single (0.5f, 0.3f, 0.0f, 900);
    EXPECT_EQ (d->pointCount, 800);
    const float before = d->getPoint (0, 100).level;
    // Resizing recomputes at once: the display now has 350 points, and point 100 stands for
    // another frequency with another level.
    d->setSize (327, 95);
    EXPECT_EQ (d->pointCount, 350);
    EXPECT_NE (d->getPoint (0, 100).level, before); // other frequencies, levels recomputed at once
    auto image = guitest::snapshot (*d);
    EXPECT_EQ (image.getWidth(), 327);
}

TEST_F (FilterFixture, ATypeOutsideTheListIsIgnoredAnd595ChangesNothing)
{
    auto d = single (0.5f, 0.5f, 0.4f);
    // Type value 0.4 selects type 2 (0.4 × 5).
    EXPECT_EQ (d->type[0], 2);
    // Both 1.2 and NaN are rejected and leave type 2 in place.
    d->parameterChanged (145, 1.2f, 0.0f);
    d->parameterChanged (145, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_EQ (d->type[0], 2);
    const auto before = guitest::snapshot (*d);
    // Index 595 leaves the count of pixels in the curve colour unchanged.
    d->parameterChanged (595, 1.0f, 0.0f);
    const auto after = guitest::snapshot (*d);
    EXPECT_EQ (guitest::countPixels (after, after.getBounds(), juce::Colour (0xFFCDA700), 0),
               guitest::countPixels (before, before.getBounds(), juce::Colour (0xFFCDA700), 0));
}

TEST_F (FilterFixture, OpenLowPassFillsBelowTheCurveInTheCurveColourAndDarkensWhenOff)
{
    auto d = single (1.0f, 0.0f, 0.0f);
    auto image = guitest::snapshot (*d);
    // With the low-pass fully open, the area below the curve at x 5 is filled in the curve colour,
    // while the area above keeps the background colour.
    EXPECT_TRUE (guitest::pixelIs (image, 5, 80, juce::Colour (0xFFCDA700), 0));
    EXPECT_TRUE (guitest::pixelIs (image, 5, 20, juce::Colour (0xFF262626), 0));
    // Disabling the module repaints the fill in a darker colour.
    d->setModuleEnabled (false);
    image = guitest::snapshot (*d);
    EXPECT_TRUE (guitest::pixelIs (image, 5, 80, juce::Colour (0xFF282828), 0));
}

TEST_F (FilterFixture, OutlinesStopAtTheBottomForLowPassAndSkipItOtherwise)
{
    // A closed-down low-pass: the curve reaches the bottom, and its outline stops there.
    auto lp = single (0.35f, 0.0f, 0.0f);
    auto image = guitest::snapshot (*lp);
    int firstBottom = 0;
    // firstBottom is the first point whose level has reached the bottom, 95.
    while (firstBottom < lp->pointCount && lp->getPoint (0, firstBottom).level < 95.0f)
        ++firstBottom;
    // Requires at least 20 points of room before the right edge so the region checked next lies
    // inside the display.
    ASSERT_LT (firstBottom + 20, 325);
    // Right of the stop nothing of the curve colour shows near the bottom edge.
    EXPECT_EQ (guitest::countPixels (image, { firstBottom + 4, 60, 20, 30 }, juce::Colour (0xFFCDA700), 40), 0);

    // A band-pass: outline from its first point above the bottom, nothing drawn at the far left.
    auto bp = single (0.5f, 0.5f, 0.2f);
    image = guitest::snapshot (*bp);
    // Tolerance 40 also counts near colours, yet the leftmost 6 columns must contain none.
    EXPECT_EQ (guitest::countPixels (image, { 0, 0, 6, 90 }, juce::Colour (0xFFCDA700), 40), 0);
    const int peak = pointAt (*bp, ZEKFilterResponse::cutoffFor (0.5f));
    // More than 10 pixels around the band-pass peak carry the curve colour.
    EXPECT_GT (guitest::countPixels (image, { peak - 2, 0, 5, 90 }, juce::Colour (0xFFCDA700), 40), 10);
}

TEST_F (FilterFixture, DualModeDrawsFilter1OverFilter2sAreaAndKeepsFilter2sOutline)
{
    // Indices 146 and 149 get 0.3 and 0.7, and 147 and 150 get 0.2. Both types, 148 and 151, are
    // 0.
    for (int i : { 146, 149 })
        editor.values[i] = i == 146 ? 0.3f : 0.7f;
    editor.values[147] = editor.values[150] = 0.2f;
    editor.values[148] = 0.0f;
    editor.values[151] = 0.0f;
    // Slot 1 builds the dual display, which reads the indices set above.
    ZEKFilterResponse d (&editor, 1);
    d.setBounds (0, 0, 327, 95);
    d.refreshParameters();
    auto image = guitest::snapshot (d);
    // Low down at the left both areas overlap: filter 1's colour wins.
    EXPECT_TRUE (guitest::pixelIs (image, 20, 85, juce::Colour (0xFFCDA700), 0));
    // Where only filter 2 passes (between the cutoffs) its colour shows.
    const int k = (int) (std::log2 (ZEKFilterResponse::cutoffFor (0.6f) / 5.0) * 327.0 / 11.0);
    // k is the column of cutoffFor(0.6), since the x axis spans 11 octaves from 5 Hz over 327
    // pixels.
    EXPECT_TRUE (guitest::pixelIs (image, k, 85, juce::Colour (0xFFAA5B00), 0));
    // Its outline is drawn over filter 1's area too: across filter 1's resonance bump.
    EXPECT_GE (guitest::countPixels (image, { 80, 35, 40, 20 }, juce::Colour (0xFFAA5B00), 30), 3);
    // When disabled, filter 2's area at that column turns to its own darker colour.
    d.setModuleEnabled (false);
    image = guitest::snapshot (d);
    EXPECT_TRUE (guitest::pixelIs (image, k, 85, juce::Colour (0xFF2A2A2A), 0));
}

//==============================================================================
// Filter-type selector

TEST_F (FilterFixture, SingleLayoutRowTwoColumnTwoWrites08AndTheDualLayoutSwapsTheMiddleRow)
{
    ZEKFilterTypeSelectComponent single (&editor, 145, false, juce::Colours::red);
    single.setSize (103, 33);
    host = std::make_unique<guitest::DesktopHost> (single);
    // In the 103 × 33 single layout, x 51 and y 24 hit the middle column of the second row. That
    // is position 4, which writes 4 × 0.2 = 0.8 and sends the parameter's name by OSC.
    mouse.click (single, { 51.0f, 24.0f });
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 145 0.8");
    EXPECT_EQ (editor.callsStartingWith ("osc").back(), "osc Filter/Type");
    EXPECT_EQ (single.getSelectedPosition(), 4);
    host.reset();

    ZEKFilterTypeSelectComponent dual (&editor, 148, true, juce::Colour (0xFFFF9924));
    dual.setSize (69, 49);
    host = std::make_unique<guitest::DesktopHost> (dual);
    // In the dual layout's middle row, the left button writes 0.8 and the right button writes 0.2,
    // which is position 1.
    mouse.click (dual, { 17.0f, 24.0f });
    EXPECT_EQ (editor.callsStartingWith ("set 148").back(), "set 148 0.8");
    mouse.click (dual, { 51.0f, 24.0f });
    EXPECT_EQ (editor.callsStartingWith ("set 148").back(), "set 148 0.2");
    EXPECT_EQ (dual.getSelectedPosition(), 1);
    // Under the dual flag, pictureFor maps each button's index back to its own slot i, so the
    // glyphs follow the swapped layout.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (ZEKFilterTypeSelectButton::pictureFor (dual.buttons[i]->index, true), i) << i;
}

TEST_F (FilterFixture, ValuesRoundHalvesToEvenAndOutsideValuesKeepTheSelection)
{
    ZEKFilterTypeSelectComponent s (&editor, 145, false, juce::Colours::red);
    // The position is value × 5 rounded half to even: 0.5 gives 2.5, which rounds to 2, and 0.7
    // gives 3.5, which rounds to 4.
    s.parameterChanged (145, 0.5f, 0.0f);
    EXPECT_EQ (s.getSelectedPosition(), 2);
    s.parameterChanged (145, 0.7f, 0.0f);
    EXPECT_EQ (s.getSelectedPosition(), 4);
    // Values outside 0 to 1 keep position 4, and parameterChanged never writes back to the editor.
    s.parameterChanged (145, 1.3f, 0.0f);
    s.parameterChanged (145, -0.2f, 0.0f);
    EXPECT_EQ (s.getSelectedPosition(), 4);
    EXPECT_TRUE (editor.callsStartingWith ("set").empty());
}

TEST_F (FilterFixture, AccentHoverPressAndDisabledLooks)
{
    ZEKFilterTypeSelectComponent single (&editor, 145, false, juce::Colours::red);
    ZEKFilterTypeSelectComponent dual (&editor, 151, true, juce::Colour (0xFFFF9924));
    // The single selector uses accent 0xFFFED114 instead of the red it was given, while the dual
    // selector keeps its given colour.
    EXPECT_EQ (single.buttons[0]->accent, juce::Colour (0xFFFED114));
    EXPECT_EQ (dual.buttons[0]->accent, juce::Colour (0xFFFF9924));

    // lookFor takes three flags. These checks read the background, gradient and glyph for several
    // combinations of them.
    const auto& b = *single.buttons[1];
    EXPECT_EQ (b.lookFor (false, true, false).background, juce::Colour (0xFF282828));
    EXPECT_TRUE (b.lookFor (false, true, true).gradient);
    EXPECT_EQ (b.lookFor (false, true, true).glyph, juce::Colour (0xFFFED114));
    EXPECT_EQ (b.lookFor (true, false, false).background, juce::Colour (0xFF353535));
    // Disabling the module changes what lookFor returns for the same flags.
    single.setModuleEnabled (false);
    EXPECT_EQ (b.lookFor (true, false, false).background, juce::Colour (0xFF232323));
    EXPECT_EQ (b.lookFor (true, false, false).glyph, juce::Colours::white.withAlpha ((juce::uint8) 76));
    EXPECT_EQ (b.lookFor (false, false, false).glyph, juce::Colours::white.withAlpha ((juce::uint8) 127));

    // The pressed gradient and a selected glyph on screen.
    single.setModuleEnabled (true);
    single.setSize (103, 33);
    // Selects position 0 before the snapshot is taken.
    single.parameterChanged (145, 0.0f, 0.0f);
    auto image = guitest::snapshot (single);
    EXPECT_TRUE (guitest::pixelIs (image, 0, 16, juce::Colour (0xFF070707), 0));
    EXPECT_TRUE (guitest::pixelIs (image, 3, 2, juce::Colour (0xFF353535), 0));
    // The selected glyph in the first button shows the accent colour in more than 5 pixels.
    EXPECT_GT (guitest::countPixels (image, { 1, 1, 33, 15 }, juce::Colour (0xFFFED114), 60), 5);
}

TEST_F (FilterFixture, OneOverlayCoversTheSelectorOnlyForAHostVisibleParameterAndNoTooltips)
{
    ZEKFilterTypeSelectComponent s (&editor, 145, false, juce::Colours::red);
    ZEKFilterTypeSelectComponent hidden (&editor, 600, true, juce::Colours::red);
    s.setSize (103, 33);
    editor.setMidiLearnMode (true);
    // Learn mode places one overlay over the whole 103 × 33 selector.
    ASSERT_NE (s.midiLearnOverlay, nullptr);
    EXPECT_EQ (s.midiLearnOverlay->getBounds(), juce::Rectangle<int> (0, 0, 103, 33));
    // The parameter at index 600 was added with its last argument false, and its selector gets no
    // overlay.
    EXPECT_EQ (hidden.midiLearnOverlay, nullptr);
    editor.setMidiLearnMode (false);
    EXPECT_EQ (s.midiLearnOverlay, nullptr);
    // A tooltip set on a button is not kept.
    s.buttons[0]->setTooltip ("x");
    EXPECT_TRUE (s.buttons[0]->getTooltip().isEmpty());
}
TEST (FilterTypeGlyphs, SixWhiteLinesOnTransparentSteeperFor24dB)
{
    for (int i = 0; i < 6; ++i)
    {
        // Each of the six types yields a 34 × 20 image that is transparent at its bottom-left
        // pixel and has more than 20 white pixels.
        const auto g = ZEKFilterTypeSelectButton::glyphFor (i);
        ASSERT_TRUE (g.isValid()) << i;
        EXPECT_EQ (g.getWidth(), 34);
        EXPECT_EQ (g.getHeight(), 20);
        EXPECT_EQ (g.getPixelAt (0, 19).getAlpha(), 0);
        EXPECT_GT (guitest::countPixels (g, g.getBounds(), juce::Colours::white, 0), 20) << i;
    }
    // Index 6 is past the last type and yields an invalid image.
    EXPECT_FALSE (ZEKFilterTypeSelectButton::glyphFor (6).isValid());
    // The 24 dB low-pass drops vertically: one column carries the whole fall.
    const auto lp24 = ZEKFilterTypeSelectButton::glyphFor (3);
    // In the 24 dB low-pass glyph, column 25 is opaque at rows 14 and 16; in the 12 dB glyph the
    // same column is transparent at row 8.
    EXPECT_GT (lp24.getPixelAt (25, 16).getAlpha(), 200);
    EXPECT_GT (lp24.getPixelAt (25, 14).getAlpha(), 200);
    const auto lp12 = ZEKFilterTypeSelectButton::glyphFor (0);
    EXPECT_EQ (lp12.getPixelAt (25, 8).getAlpha(), 0);
}
} // namespace
} // namespace filter_display_test
