/*
 * Tests the product's labels and buttons by drawing them into images and probing pixels, with a
 * few direct checks of computed colours and layouts. `columnsOf` finds the horizontal extent of
 * the pixels close to a colour, and `countShown` counts pixels in an area that show a colour at
 * any nonzero alpha. Tests on `WidgetFixture` use its editor, parameter indices, `show` and
 * `mouse` to drive parameter changes and hover or press states. `TextArrowButton` layouts are
 * checked against a parameter table of expected text rectangles and arrow points for a 100 x 20
 * button.
 */
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneLogoButton.h"
#include "gui/framework/SnapShotTextArrowButton.h"
#include "gui/framework/TextArrowButton.h"
#include "gui/framework/ZEK2dArrowButton.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEK2dPresetSaveButton.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEK3DArrowButton.h"
#include "gui/framework/ZEK3DToggleButton.h"
#include "gui/framework/ZEK3dButton.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKBrowserAddButton.h"
#include "gui/framework/ZEKBrowserDelButton.h"
#include "gui/framework/ZEKBrowserDelPresetButton.h"
#include "gui/framework/ZEKDeleteButton.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKNoteToggleButton.h"
#include "gui/framework/ZEKRandomButton.h"
#include "gui/framework/ZEKResetButton.h"
#include "gui/framework/ZEKYesNoButton.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace label_and_button_test
{
namespace
{
using namespace widgettest;

// The horizontal extent of the pixels close to `colour` in a row band.
juce::Range<int> columnsOf (const juce::Image& image, juce::Colour colour, int tolerance = 30)
{
    // The search covers every row. `lo` starts past the last column and `hi` at -1, so when
    // nothing matches the result is an empty range; matches at x 3 and x 57 give the range 3..58.
    int lo = image.getWidth(), hi = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (guitest::channelDifference (image.getPixelAt (x, y), colour) <= tolerance)
            {
                lo = juce::jmin (lo, x);
                hi = juce::jmax (hi, x);
            }
    return hi < 0 ? juce::Range<int>() : juce::Range<int> (lo, hi + 1);
}

// Pixels that show `colour` at any coverage: alpha above 0 and red, green and blue close.
int countShown (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Alpha only has to be nonzero, while red, green and blue must each lie within the
            // tolerance, so faint antialiased edges of the colour are counted too.
            if (p.getAlpha() > 0 && std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

TEST (OrvaneLabel, TextFadesWithTheModuleUnlessACustomColourIsUsed)
{
    OrvaneLabel label ("l", "Cutoff", juce::Justification::centred, false, 13.0f);
    // The byte rises linearly with module alpha as 25 + 154 x alpha: 0.5 gives 25 + 77 = 102 and
    // 1.0 gives 179.
    const std::pair<float, juce::uint8> table[] = { { 1.0f, 179 }, { 0.5f, 102 }, { 0.0f, 25 } };
    for (const auto& [alpha, byte] : table)
    {
        label.setModuleAlpha (alpha);
        EXPECT_EQ (label.getTextDrawColour().getAlpha(), byte) << alpha;
    }
    // With `true` the custom colour is drawn as it is, ignoring the module alpha.
    label.setCustomColour (juce::Colours::red, true);
    EXPECT_EQ (label.getTextDrawColour(), juce::Colours::red);
    // With `false` the custom colour is not drawn: the result is a fixed grey faded by the module
    // alpha, still 0 from the loop, whose byte 25 is the 0x19 shown.
    label.setCustomColour (juce::Colours::blue, false);
    EXPECT_EQ (label.getTextDrawColour().getARGB(), 0x19C8C8C8u);

    label.setModuleAlpha (1.0f);
    // Once locked, later module-alpha changes are ignored, so the byte stays at the 179 of alpha
    // 1.0.
    label.setLocked (true);
    label.setModuleAlpha (0.5f);
    EXPECT_EQ (label.getTextDrawColour().getAlpha(), 179);
}

TEST (OrvaneLabel, ASingleLineIsCutWithoutEllipsisAndABlockTakesAtMostTenLines)
{
    OrvaneLabel line ("l", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", juce::Justification::left, false, 13.0f);
    // In a 60 x 16 label the text runs from x 3 to 57, so white ink in columns 50..56 shows the
    // text was cut at the edge rather than ended with dots or squeezed.
    line.setBounds (0, 0, 60, 16);
    line.setCustomColour (juce::Colours::white, true);
    auto image = guitest::snapshot (line);
    // The text runs to the edge of its rectangle (x 3..57): no dots, no squeezing.
    EXPECT_GT (guitest::countPixels (image, { 50, 0, 7, 16 }, juce::Colours::white, 80), 4);

    juce::String many;
    for (int i = 0; i < 40; ++i)
        many << "word" << i << " ";
    OrvaneLabel block ("b", many, juce::Justification::topLeft, true, 10.0f);
    block.setBounds (0, 0, 60, 400);
    block.setCustomColour (juce::Colours::white, true);
    image = guitest::snapshot (block);
    // A band starts at each lit row that follows an unlit one. Forty words in 60 px would need far
    // more than ten lines, so at most ten bands shows the line limit, and at least two shows
    // wrapping.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < 400; ++y)
    {
        const bool lit = countShown (image, { 0, y, 60, 1 }, juce::Colours::white, 80) > 0;
        bands += lit && ! inBand ? 1 : 0;
        inBand = lit;
    }
    EXPECT_GE (bands, 2);
    EXPECT_LE (bands, 10);
}

TEST_F (WidgetFixture, ProductTogglesDrawTheirWordsAndStates)
{
    ZEKNoteToggleButton note ("Reset", &editor, otherIndex);
    note.setBounds (0, 0, 40, 15);
    // Setting the bound parameter to 1 turns the toggle on, and its word must then start within 3
    // px of the left edge.
    editor.parameterChanged (otherIndex, 1.0f, 0.0f);
    auto image = guitest::snapshot (note);
    const auto yellow = columnsOf (image, juce::Colour (0xFFFED114), 60);
    EXPECT_LT (yellow.getStart(), 3);  // left-aligned
    // Disabled, the word loses its on colour entirely and is drawn in the dark 0xFF2A2A2A.
    note.setModuleEnabled (false);
    image = guitest::snapshot (note);
    EXPECT_EQ (countShown (image, { 0, 0, 40, 15 }, juce::Colour (0xFFFED114)), 0);
    EXPECT_GT (countShown (image, { 0, 0, 40, 15 }, juce::Colour (0xFF2A2A2A), 2), 4);

    // The raised toggle differs between its states only in its text.
    ZEK3DToggleButton raised ("x", &editor, knobIndex, "same", "same");
    raised.setBounds (0, 0, 50, 18);
    // With identical on and off texts, equal exact counts of the body colour in both states show
    // that the body itself does not change.
    editor.parameterChanged (knobIndex, 0.0f, 0.0f);
    const auto off = guitest::snapshot (raised);
    editor.parameterChanged (knobIndex, 1.0f, 0.0f);
    const auto on = guitest::snapshot (raised);
    EXPECT_EQ (guitest::countPixels (off, { 0, 0, 50, 18 }, juce::Colour (0xFF1E1E1E), 0),
               guitest::countPixels (on, { 0, 0, 50, 18 }, juce::Colour (0xFF1E1E1E), 0));
}

TEST (ZEKYesNoButton, DrawsYesOrNoNeverItsName)
{
    ZEKYesNoButton button ("Level");
    button.setBounds (0, 0, 40, 17);
    // The button is named "Level", yet the measured ink widths must match the widths of "no" and
    // "yes" in the toggle font at 11 px within 3 px, so the name is never drawn.
    const auto no = columnsOf (guitest::snapshot (button), juce::Colour (0xFF626262), 40);
    button.setToggleState (true, juce::dontSendNotification);
    const auto yes = columnsOf (guitest::snapshot (button), juce::Colour (0xFFFED114), 60);
    EXPECT_FALSE (no.isEmpty());
    EXPECT_FALSE (yes.isEmpty());
    const auto font = getDefaultFontManager().getToggleTextFont().withHeight (11.0f);
    EXPECT_NEAR (no.getLength(), font.getStringWidthFloat ("no"), 3.0);
    EXPECT_NEAR (yes.getLength(), font.getStringWidthFloat ("yes"), 3.0);
}

TEST (ZEK2dToggleButton, DefaultsAndTheBrowserConfiguration)
{
    ZEK2dToggleButton button ("midi learn");
    button.setBounds (0, 0, 80, 22);
    auto image = guitest::snapshot (button);
    // By default the top border at the centre column is 0xFF1E1E1E and the text is
    // half-transparent white.
    EXPECT_TRUE (guitest::pixelIs (image, 40, 0, juce::Colour (0xFF1E1E1E), 6));
    EXPECT_FALSE (columnsOf (image, juce::Colour (0x7FFFFFFF), 20).isEmpty());

    // Each custom flag switches its group of colours on; without these flags the assigned colours
    // would not be used.
    button.customTextColours = button.customBorderColours = button.customFillColours = true;
    button.textOnColour = juce::Colour (0xFFFED114);
    button.textOffColour = juce::Colour (0xFF9D9D9D);
    button.fillColour = juce::Colour (0xFF232323);
    button.fillOverColour = juce::Colour (0xFF353535);
    button.borderColour = button.borderOverColour = juce::Colours::black;
    image = guitest::snapshot (button);
    EXPECT_TRUE (guitest::pixelIs (image, 5, 11, juce::Colour (0xFF232323)));
    EXPECT_TRUE (guitest::pixelIs (image, 40, 0, juce::Colours::black, 6));
    EXPECT_FALSE (columnsOf (image, juce::Colour (0xFF9D9D9D), 20).isEmpty());

    // With state texts on, the off state shows `offText`; it is empty here, so no grey text
    // appears at all.
    button.useStateTexts = true;
    button.onText = "on";
    button.offText = "";
    image = guitest::snapshot (button);
    EXPECT_TRUE (columnsOf (image, juce::Colour (0xFF9D9D9D), 20).isEmpty());
}

TEST_F (WidgetFixture, ZEK2dButtonBodyFollowsTheMouseAndItsTextSitsLeftOfCentre)
{
    ZEK2dButton button ("IIIIII");
    button.setBounds (0, 0, 60, 20);
    auto image = guitest::snapshot (button);
    // At rest the edge at x 0 is black and the body at x 5 is 0xFF272727.
    EXPECT_TRUE (guitest::pixelIs (image, 0, 10, juce::Colours::black));
    EXPECT_TRUE (guitest::pixelIs (image, 5, 10, juce::Colour (0xFF272727)));
    const auto centred = columnsOf (image, juce::Colour (0xFF9D9D9D), 12);
    ASSERT_FALSE (centred.isEmpty());

    // An offset of 1 moved the grey text 2 px to the right.
    button.textOffsetX = 1;
    const auto moved = columnsOf (guitest::snapshot (button), juce::Colour (0xFF9D9D9D), 12);
    EXPECT_EQ (moved.getStart() - centred.getStart(), 2);

    // `kerning` has no effect until `useKerning` is set, after which the same text spreads wider.
    button.kerning = 0.5f;
    EXPECT_EQ (columnsOf (guitest::snapshot (button), juce::Colour (0xFF9D9D9D), 12), moved);
    button.useKerning = true;
    EXPECT_GT (columnsOf (guitest::snapshot (button), juce::Colour (0xFF9D9D9D), 12).getLength(), moved.getLength());

    // `show` puts the button on screen so the mouse driver can hover it and press it.
    show (button);
    mouse.hover (button);
    // The body goes to 0xFF313131 under hover and to 0xFF1E1E1E while pressed.
    EXPECT_TRUE (guitest::pixelIs (guitest::snapshot (button), 5, 10, juce::Colour (0xFF313131)));
    mouse.down (button, { 30, 10 });
    EXPECT_TRUE (guitest::pixelIs (guitest::snapshot (button), 5, 10, juce::Colour (0xFF1E1E1E)));
    // Releases the button so no press remains held for later tests.
    mouse.up (button, { 30, 10 });
}

TEST_F (WidgetFixture, TheSaveButtonDrawsItsSlashAndStateTexts)
{
    ZEK2dPresetSaveButton button ("save");
    button.setBounds (0, 0, 40, 22);
    auto image = guitest::snapshot (button);
    // The slash is checked in the left strip, x 1..4 and y 6..14, where more than six pixels must
    // show the slash colour.
    EXPECT_GT (countShown (image, { 1, 6, 4, 9 }, juce::Colour (0xFFFED114), 4), 6);
    EXPECT_FALSE (columnsOf (image, juce::Colour (0xFFBEBEBE), 10).isEmpty());
    button.setEnabled (false);
    image = guitest::snapshot (button);
    // Disabled, the 0xFFFED114 colour reaches past x 15, so more than the slash is drawn in it.
    EXPECT_GT (columnsOf (image, juce::Colour (0xFFFED114), 30).getEnd(), 15);

    button.setEnabled (true);
    show (button);
    mouse.hover (button);
    // Hover turns the text to 0xFFC8C8C8, and pressing turns it to 0xFFE3E3E3.
    EXPECT_FALSE (columnsOf (guitest::snapshot (button), juce::Colour (0xFFC8C8C8), 10).isEmpty());
    mouse.down (button, { 20, 11 });
    EXPECT_FALSE (columnsOf (guitest::snapshot (button), juce::Colour (0xFFE3E3E3), 10).isEmpty());
    mouse.up (button, { 20, 11 });
}

TEST (ZEK3dButton, SmallFontIsTheLabelFontAtElevenForGood)
{
    ZEK3dButton button ("reset");
    // Sets both the stored height and the font, to 11 px on the label font's typeface; the drawn
    // body at (3, 8) is 0xFF232323.
    button.useSmallFont();
    EXPECT_EQ (button.fontHeight, 11.0f);
    EXPECT_FLOAT_EQ (button.font.getHeight(), 11.0f);
    EXPECT_EQ (button.font.getTypefaceName(), getDefaultFontManager().getLabelFont().getTypefaceName());
    button.setBounds (0, 0, 35, 17);
    EXPECT_TRUE (guitest::pixelIs (guitest::snapshot (button), 3, 8, juce::Colour (0xFF232323)));
}

TEST_F (WidgetFixture, TheBottomTabShowsOnlyTextAtAlphaZeroAndDropsItsArrowWhenPressed)
{
    ZEKBottomTabButton tab ("settings");
    tab.setBounds (0, 0, 100, 30);
    // A new tab starts at module alpha 0: its right corner is fully transparent and no pixel near
    // white appears in the arrow columns 82..99.
    EXPECT_EQ (tab.moduleAlpha, 0.0f);
    auto image = guitest::snapshot (tab);
    EXPECT_EQ (image.getPixelAt (95, 2).getAlpha(), 0);
    EXPECT_EQ (guitest::countPixels (image, { 82, 0, 18, 30 }, juce::Colours::white, 250), 0);

    tab.setModuleAlpha (1.0f);
    image = guitest::snapshot (tab);
    EXPECT_TRUE (guitest::pixelIs (image, 95, 2, juce::Colour (0xFF242424)));
    // `restTop` is the first row where not all 12 pixels of columns 82..93 are background, i.e.
    // the arrow's top row; pressing must move it down by exactly one row.
    int restTop = -1;
    for (int y = 0; y < 30 && restTop < 0; ++y)
        if (guitest::countPixels (image, { 82, y, 12, 1 }, juce::Colour (0xFF242424), 3) < 12)
            restTop = y;

    show (tab);
    mouse.down (tab, { 50, 15 });
    image = guitest::snapshot (tab);
    int downTop = -1;
    for (int y = 0; y < 30 && downTop < 0; ++y)
        if (guitest::countPixels (image, { 82, y, 12, 1 }, juce::Colour (0xFF242424), 3) < 12)
            downTop = y;
    mouse.up (tab, { 50, 15 });
    EXPECT_EQ (downTop - restTop, 1);

    // Both flags true give 0xFFE1E1E1, exactly one true gives 0xFFDDDDDD, and neither gives
    // 0xFFB2B2B2.
    EXPECT_EQ (ZEKBottomTabButton::textColourFor (true, true).getARGB(), 0xFFE1E1E1u);
    EXPECT_EQ (ZEKBottomTabButton::textColourFor (true, false).getARGB(), 0xFFDDDDDDu);
    EXPECT_EQ (ZEKBottomTabButton::textColourFor (false, true).getARGB(), 0xFFDDDDDDu);
    EXPECT_EQ (ZEKBottomTabButton::textColourFor (false, false).getARGB(), 0xFFB2B2B2u);
}

TEST (SequencerWordButtons, RandomRightResetCentredDarkWhenOff)
{
    ZEKRandomButton random ("Random");
    ZEKResetButton reset ("Reset");
    for (auto* b : { (juce::Button*) &random, (juce::Button*) &reset })
        b->setBounds (0, 0, 80, 15);
    // The words are white at alpha 76 out of 255.
    const auto white = juce::Colours::white.withAlpha ((juce::uint8) 76);
    const auto r = columnsOf (guitest::snapshot (random), white, 40);
    const auto c = columnsOf (guitest::snapshot (reset), white, 40);
    // In 80 px, Random's text must end past x 76, near the right edge; Reset's midpoint must lie
    // within 3 px of x 40, the centre.
    EXPECT_GT (r.getEnd(), 76);
    EXPECT_NEAR ((c.getStart() + c.getEnd()) / 2.0, 40.0, 3.0);
    reset.setModuleEnabled (false);
    // Disabled, Reset's word is drawn in the dark 0xFF2A2A2A.
    EXPECT_GT (countShown (guitest::snapshot (reset), { 0, 0, 80, 15 }, juce::Colour (0xFF2A2A2A), 2), 4);
}

// One row of the layout table: the mode passed to `layoutFor`, then the expected text rectangle
// and arrow point for a 100 x 20 button.
struct ArrowLayoutCase
{
    const char* name;
    int mode;
    juce::Rectangle<int> text;
    juce::Point<int> arrow;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const ArrowLayoutCase& c, std::ostream* os) { *os << c.name; }

class ArrowLayout : public ::testing::TestWithParam<ArrowLayoutCase> {};

TEST_P (ArrowLayout, PlacesTextAndArrow)
{
    const auto& c = GetParam();
    TextArrowButton button ("title");
    // Only the computed layout is checked; nothing is drawn.
    const auto l = button.layoutFor (c.mode, 100, 20);
    EXPECT_EQ (l.text, c.text);
    EXPECT_EQ (l.arrow, c.arrow);
}

// The button's text is never set in this table, so in mode 0 the arrow sits at (0, 0); in the
// other modes the arrow is placed by the mode alone.
INSTANTIATE_TEST_SUITE_P (Table, ArrowLayout, ::testing::Values (
    ArrowLayoutCase { "mode0_empty_text", 0, { 0, 0, 87, 20 }, { 0, 0 } },
    ArrowLayoutCase { "mode1", 1, { 0, 0, 100, 20 }, { 92, 7 } },
    ArrowLayoutCase { "mode2", 2, { 0, 0, 100, 20 }, { 84, 9 } },
    ArrowLayoutCase { "mode3", 3, { 3, 0, 71, 20 }, { 79, 10 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (TextArrowButton, StaysReadableWhenFadedAndFollowsItsText)
{
    TextArrowButton button ("title");
    button.setModuleAlpha (0.0f);
    // The draw alpha rises linearly as 51 + 153 x module alpha: 0 gives 51, 1 gives 204, so faded
    // text stays readable.
    EXPECT_EQ (button.getDrawColour().getAlpha(), 51);
    button.setModuleAlpha (1.0f);
    EXPECT_EQ (button.getDrawColour().getAlpha(), 204);
    button.text = "Filter";
    const auto l = button.layoutFor (0, 100, 20);
    // In mode 0 the arrow starts at the rounded-up width of the text; mode 4 lays out nothing to
    // draw.
    EXPECT_EQ (l.arrow.x, (int) std::ceil (button.font.getStringWidthFloat ("Filter")));
    EXPECT_FALSE (button.layoutFor (4, 100, 20).drawn);
}

TEST (SnapShotTextArrowButton, DrawsTwoSmallArrowsAtTheRightEdge)
{
    SnapShotTextArrowButton button ("subpreset");
    button.setBounds (0, 0, 60, 20);
    const auto image = guitest::snapshot (button);
    // Tolerance 255 accepts any colour, so this only requires some pixel in the arrow area at x
    // 54..59.
    EXPECT_GT (guitest::countPixels (image, { 54, 6, 6, 4 }, juce::Colour (0xFFDADADA), 255) , 0);
    int lit = 0;
    // Nothing at all may be drawn left of x 54, text included.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 54; ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (lit, 0);
    int arrowsLit = 0;
    for (int y = 6; y < 15; ++y)
        for (int x = 54; x < 60; ++x)
            arrowsLit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (arrowsLit, 4);
}

TEST_F (WidgetFixture, ArrowButtonsTakeTheirStateColours)
{
    ZEK2dArrowButton prev ("prev", 1);
    prev.setBounds (0, 0, 33, 11);
    // At rest the arrow is 0xFFBEBEBE; under hover it is 0xFFC8C8C8 and the rest colour
    // disappears.
    EXPECT_FALSE (columnsOf (guitest::snapshot (prev), juce::Colour (0xFFBEBEBE), 3).isEmpty());
    show (prev);
    mouse.hover (prev);
    EXPECT_FALSE (columnsOf (guitest::snapshot (prev), juce::Colour (0xFFC8C8C8), 3).isEmpty());
    EXPECT_TRUE (columnsOf (guitest::snapshot (prev), juce::Colour (0xFFBEBEBE), 3).isEmpty());
    host.reset();

    ZEK3DArrowButton wave ("wave 1");
    // Enabled at its default alpha the colour is white at 0xB3; disabled, it is an opaque dark
    // grey even at module alpha 0.2.
    EXPECT_EQ (wave.getDrawColour().getARGB(), 0xB3FFFFFFu);
    wave.setModuleEnabled (false);
    wave.setModuleAlpha (0.2f);
    EXPECT_EQ (wave.getDrawColour().getARGB(), 0xFF2E2E2Eu);
}

TEST_F (WidgetFixture, TheDeleteButtonPaintsNothingButReportsClicks)
{
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    } clicks;
    ZEKDeleteButton button ("Delete");
    button.setBounds (0, 0, 16, 16);
    button.addListener (&clicks);
    const auto image = guitest::snapshot (button);
    // All 256 pixels of the 16 x 16 button stay transparent black, yet a click still reaches the
    // listener exactly once.
    EXPECT_EQ (guitest::countPixels (image, { 0, 0, 16, 16 }, juce::Colours::transparentBlack, 0), 256);
    show (button);
    mouse.click (button);
    EXPECT_EQ (clicks.count, 1);
    button.removeListener (&clicks);
}

TEST (OrvaneLogoButton, DrawsFromAboveInTheToolbarAndNothingFromBadData)
{
    OrvaneLogoButton logo ("logo");
    // The default logo data must parse. In a 160 x 24 button the natural bounds stay 160 x 30, so
    // the mark is not scaled to fit.
    ASSERT_NE (logo.logo, nullptr);
    logo.setBounds (0, 0, 160, 24);
    EXPECT_EQ (logo.naturalBounds, juce::Rectangle<float> (0, 0, 160, 30));
    const auto firstLitRow = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return y;
        return -1;
    };
    juce::Image natural (juce::Image::ARGB, 160, 30, true);
    {
        juce::Graphics g (natural);
        logo.logo->draw (g, 1.0f);
    }
    // The 30-pixel mark keeps its size in 24 pixels: row y shows its row y + 3.
    const auto shown = guitest::snapshot (logo);
    ASSERT_GE (firstLitRow (natural), 0);
    int differing = 0;
    // The 30-pixel mark shown in 24 pixels loses (30 - 24) / 2 = 3 rows at each end, so shown row
    // y must equal natural row y + 3 within 8 alpha steps.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            differing += std::abs (shown.getPixelAt (x, y).getAlpha() - natural.getPixelAt (x, y + 3).getAlpha()) > 8 ? 1 : 0;
    EXPECT_EQ (differing, 0);

    const char junk[] = "not an image at all";
    // Bytes that are not an image leave `logo` null, and the button then draws nothing: all 160 x
    // 24 pixels stay transparent.
    OrvaneLogoButton broken ("logo", junk, sizeof (junk));
    EXPECT_EQ (broken.logo, nullptr);
    broken.setBounds (0, 0, 160, 24);
    EXPECT_EQ (guitest::countPixels (guitest::snapshot (broken), { 0, 0, 160, 24 }, juce::Colours::transparentBlack, 0), 160 * 24);
}

TEST (BrowserButtons, RingAndPlusOrMinusAndTheDeletePresetLooksLikeDelete)
{
    ZEKBrowserAddButton add ("New");
    ZEKBrowserDelButton del ("Delete");
    ZEKBrowserDelPresetButton delPreset ("Delete");
    for (auto* b : { (juce::Button*) &add, (juce::Button*) &del, (juce::Button*) &delPreset })
        b->setBounds (0, 0, 25, 25);
    const auto grey = juce::Colour (0xFF8E8E8E);
    const auto a = guitest::snapshot (add);
    const auto d = guitest::snapshot (del);
    const auto p = guitest::snapshot (delPreset);
    // Probes at the centre (11, 7) and along row 11 tell the plus from the minus; the top rows
    // hold the ring.
    EXPECT_GT (countShown (a, { 11, 7, 2, 2 }, grey), 0);   // the plus's vertical bar
    EXPECT_EQ (countShown (d, { 11, 7, 2, 2 }, grey), 0);   // no vertical bar
    EXPECT_GT (countShown (d, { 6, 11, 12, 2 }, grey), 8);  // the minus
    EXPECT_GT (countShown (d, { 0, 0, 25, 3 }, grey), 2);   // the ring
    // Comparing every pixel shows that the preset delete button draws exactly like the plain
    // delete button; ASSERT stops at the first difference instead of reporting up to 625.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ (d.getPixelAt (x, y).getARGB(), p.getPixelAt (x, y).getARGB());
}
} // namespace
} // namespace label_and_button_test
