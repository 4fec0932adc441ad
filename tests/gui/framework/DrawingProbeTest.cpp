// Pixel probes of what the look-and-feels draw, each into an image of its
// own. Colour tolerances are per channel.

#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/PresetBrowserLnF.h"
#include "gui/framework/ZEKLookAndFeel2.h"
#include "gui/framework/ZEKWindowButtons.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace drawing_probe_test
{
using namespace juce;

namespace
{
// Renders `paint` into a fresh ARGB image cleared to transparent, after filling it with
// `background`, so every probe starts from known pixels and one test's drawing never leaks into
// another's image.
Image draw (int w, int h, const std::function<void (Graphics&)>& paint, Colour background = Colours::transparentBlack)
{
    Image img (Image::ARGB, w, h, true);
    Graphics g (img);
    g.fillAll (background);
    paint (g);
    return img;
}

::testing::AssertionResult near (Colour actual, uint32 expected, int tolerance = 2)
{
    // Passes when the largest difference over the four channels (alpha, red, green, blue) is
    // within `tolerance`; for example, actual 0xFF606062 against 0xFF606060 differs by 2, so it
    // passes at the default tolerance and fails at 0.
    const Colour e (expected);
    const int d = jmax (std::abs (actual.getAlpha() - e.getAlpha()), std::abs (actual.getRed() - e.getRed()),
                        std::abs (actual.getGreen() - e.getGreen()), std::abs (actual.getBlue() - e.getBlue()));
    // A tolerance of 0 demands the exact colour, which the flat fills below rely on.
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    // The failure message shows both colours with alpha, so a mismatch can be read off the test
    // log without rerunning.
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (true) << " expected "
                                         << e.toDisplayString (true) << " (tolerance " << tolerance << ")";
}

// Bounds of the pixels that pass `inked`.
Rectangle<int> inkBounds (const Image& img, const std::function<bool (Colour)>& inked,
                          Rectangle<int> within = {})
{
    // An empty `within`, the default, means the whole image.
    if (within.isEmpty())
        within = img.getBounds();
    // The extremes start inverted, so that the first matching pixel sets all four of them.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (inked (img.getPixelAt (x, y)))
            {
                // Grows the box to take in this pixel; for example, hits at (3, 4) and (5, 9) give
                // x 3 to 5 and y 4 to 9, returned as Rectangle (3, 4, 3, 6).
                x0 = jmin (x0, x); y0 = jmin (y0, y);
                x1 = jmax (x1, x); y1 = jmax (y1, y);
            }
    // When no pixel matched, x0 is still INT_MAX and x1 INT_MIN, so an empty rectangle comes back,
    // which the "nothing drawn" checks test with isEmpty.
    return x0 > x1 ? Rectangle<int>() : Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Exact, pixel-by-pixel equality, used to prove that a state such as hover or press changes
// nothing at all.
bool sameImage (const Image& a, const Image& b)
{
    // Images of different sizes are never the same.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The most strongly inked pixel: opaque and bright first.
Colour brightest (const Image& img, Rectangle<int> area)
{
    // Starts from transparent black, whose key is 0, so an area with no ink returns transparent
    // black.
    Colour best (0x00000000u);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = img.getPixelAt (x, y);
            // Weighs alpha by brightness: opaque white scores 255 × 2 = 510 and opaque 0x7F grey
            // about 255 × 1.5 ≈ 382, so the fully lit text pixel wins over anti-aliased edges.
            const auto key = [] (Colour k) { return (float) k.getAlpha() * (1.0f + k.getBrightness()); };
            // Strictly greater keeps the first pixel found when two score the same.
            if (key (c) > key (best))
                best = c;
        }
    return best;
}

// Each test gets fresh instances of the three look-and-feels as members, so no colour set on one
// of them carries over to the next test.
class DrawingProbe : public ::testing::Test
{
protected:
    OrvaneLookAndFeel lnf;
    ZEKLookAndFeel2 lnf2;
    PresetBrowserLnF browser;
};
}

// ---------------------------------------------------------------- scroll bar

struct ScrollCase { const char* name; int thickness, inset; };
// Parameterised by the bar's thickness and the inset expected for the thumb at that thickness.
class ScrollBarThumb : public DrawingProbe, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P (ScrollBarThumb, InsetByTheBarsSmallerSide)
{
    // A vertical bar, drawn by the fixture's look-and-feel.
    ScrollBar bar (true);
    bar.setLookAndFeel (&lnf);
    const int t = GetParam().thickness, i = GetParam().inset;
    // A 100-long track whose thumb starts at 10 and is 30 long.
    const auto img = draw (t, 100, [&] (Graphics& g) { lnf.drawScrollbar (g, bar, 0, 0, t, 100, true, 10, 30, false, false); });
    // The thumb is inset by `inset` on every side; at thickness 15 with inset 1 that is Rectangle
    // (1, 11, 13, 28).
    EXPECT_EQ (inkBounds (img, [] (Colour c) { return c.getAlpha() > 0; }), Rectangle<int> (i, 10 + i, t - 2 * i, 30 - 2 * i));
    // The middle of the thumb is exactly 0x606060 grey, with no gradient or blending.
    EXPECT_TRUE (near (img.getPixelAt (t / 2, 25), 0xFF606060, 0));

    // A thumb of size 0 must leave the image untouched.
    const auto none = draw (t, 100, [&] (Graphics& g) { lnf.drawScrollbar (g, bar, 0, 0, t, 100, true, 10, 0, false, false); });
    EXPECT_TRUE (inkBounds (none, [] (Colour c) { return c.getAlpha() > 0; }).isEmpty());
    // Detaches the look-and-feel before the bar is destroyed.
    bar.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Widths, ScrollBarThumb, ::testing::Values (ScrollCase { "w15", 15, 1 }, ScrollCase { "w16", 16, 2 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------- toggle

TEST_F (DrawingProbe, ToggleOutlineTextColourAndPressShift)
{
    // Sized to match the image, since the drawing takes its bounds from the component.
    ToggleButton toggle ("On");
    toggle.setSize (40, 20);
    // Sets the toggle state first, because drawToggleButton reads it from the component rather
    // than from its arguments.
    auto paint = [&] (bool on, bool highlighted, bool down)
    {
        toggle.setToggleState (on, dontSendNotification);
        return draw (40, 20, [&] (Graphics& g) { lnf.drawToggleButton (g, toggle, highlighted, down); });
    };

    const auto on = paint (true, false, false);
    // The outline is 0x222222 on the left, right and top edges.
    EXPECT_TRUE (near (on.getPixelAt (0, 10), 0xFF222222, 0));
    EXPECT_TRUE (near (on.getPixelAt (39, 10), 0xFF222222, 0));
    EXPECT_TRUE (near (on.getPixelAt (20, 0), 0xFF222222, 0));
    // Inside the outline, an on toggle's strongest ink is near white, and an off one's near mid
    // grey.
    EXPECT_TRUE (near (brightest (on, { 2, 2, 36, 16 }), 0xFFFFFFFF, 40));

    const auto off = paint (false, false, false);
    EXPECT_TRUE (near (brightest (off, { 2, 2, 36, 16 }), 0xFF7F7F7F, 20));

    // Text pixels are the visible ones whose red exceeds 0x40, which leaves out the dark 0x222222
    // outline.
    const auto text = [] (Colour c) { return c.getAlpha() > 0 && c.getRed() > 0x40; };
    // The search is kept one pixel inside the border so the outline never counts as text.
    const auto idleInk = inkBounds (on, text, { 1, 1, 38, 18 });
    const auto downInk = inkBounds (paint (true, false, true), text, { 1, 1, 38, 18 });
    ASSERT_FALSE (idleInk.isEmpty());
    // Pressing moves the text exactly one pixel right and one pixel down.
    EXPECT_EQ (downInk, idleInk.translated (1, 1));

    EXPECT_TRUE (sameImage (paint (true, true, false), on)); // hover changes nothing
}

// ---------------------------------------------------------------- bubble

TEST_F (DrawingProbe, BubbleBodyIsBlackAndFivePixelsTaller)
{
    // A bubble whose content is 10 by 10 and paints nothing, so only the look-and-feel's body is
    // inked.
    struct Bubble : BubbleComponent { void getContentSize (int& w, int& h) override { w = h = 10; } void paintContent (Graphics&, int, int) override {} } bubble;
    // The tip position (40, 70) lies below the body area (10, 10, 60, 30).
    const auto img = draw (100, 80, [&] (Graphics& g) { lnf.drawBubble (g, bubble, { 40.0f, 70.0f }, { 10.0f, 10.0f, 60.0f, 30.0f }); });
    // The ink spans the body's width but is 35 high, 5 pixels more than the given 30.
    EXPECT_EQ (inkBounds (img, [] (Colour c) { return c.getAlpha() > 0; }), Rectangle<int> (10, 10, 60, 35));
    // Row 43 lies in those extra rows and is still solid black.
    EXPECT_TRUE (near (img.getPixelAt (40, 43), 0xFF000000, 0));
    EXPECT_LT (img.getPixelAt (10, 10).getAlpha(), 255); // rounded corner
    EXPECT_EQ (img.getPixelAt (40, 60).getAlpha(), 0);   // no tip
}

// ---------------------------------------------------------------- popup menu

TEST_F (DrawingProbe, PopupBackgroundHasAGreyEdgeAroundBlack)
{
    // The background fills the whole 100 by 60 image.
    const auto img = draw (100, 60, [&] (Graphics& g) { lnf.drawPopupMenuBackground (g, 100, 60); });
    // The outermost pixel on each side is the 0x363636 edge; one pixel in is black.
    EXPECT_TRUE (near (img.getPixelAt (0, 30), 0xFF363636, 0));
    EXPECT_TRUE (near (img.getPixelAt (50, 0), 0xFF363636, 0));
    EXPECT_TRUE (near (img.getPixelAt (1, 30), 0xFF000000, 0));
    EXPECT_TRUE (near (img.getPixelAt (50, 58), 0xFF000000, 0));
    // Rounded where the menu window can be see-through; square (the grey
    // edge in the corner too) in an opaque one, as on this display.
    if (ZEKLookAndFeel::menuWindowsAreOpaque())
    {
        EXPECT_TRUE (near (img.getPixelAt (0, 0), 0xFF363636, 0));
    }
    else
    {
        EXPECT_LT (img.getPixelAt (0, 0).getAlpha(), 255);
    }
}

namespace
{
// One popup-menu item state: `variant` picks the second look-and-feel, and the two flags are
// passed as the item's highlighted and active arguments.
struct ItemCase
{
    const char* name;
    bool variant, highlighted, active;
};
// Parameterised over all eight combinations of the three flags.
class PopupItem : public DrawingProbe, public ::testing::WithParamInterface<ItemCase> {};
}

// A highlighted item keeps its opaque yellow even when inactive; its text is
// black, at 0.3 opacity when inactive. A plain item's text is the menu text
// colour, at 0.3 opacity when inactive.
TEST_P (PopupItem, HighlightTextAndOpacity)
{
    // The reference stays valid for the whole test body, since gtest holds the parameter.
    const auto& c = GetParam();
    // Both look-and-feels are drawn through the same ZEKLookAndFeel interface, so one test body
    // covers both.
    ZEKLookAndFeel& l = c.variant ? (ZEKLookAndFeel&) lnf2 : (ZEKLookAndFeel&) lnf;
    // A dark, non-black background, so that text drawn at 0.3 opacity blends to a value that can
    // be measured.
    const Colour bg (0xFF101010u);
    const auto img = draw (200, 24, [&] (Graphics& g) {
        // The item is not a separator and has no tick, no submenu, no icon and no text colour of
        // its own.
        l.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, false, false, "Item text", {}, nullptr, nullptr);
    }, bg);

    // The yellow 0xFED114 fills the item to within a pixel of its right and top edges.
    if (c.highlighted)
    {
        EXPECT_TRUE (near (img.getPixelAt (195, 12), 0xFFFED114, 0));
        EXPECT_TRUE (near (img.getPixelAt (100, 1), 0xFFFED114, 0));
        // The corner shows mostly the background, within 60 per channel, because the highlight is
        // rounded.
        EXPECT_TRUE (near (img.getPixelAt (1, 1), 0xFF101010, 60)); // rounded corner
        // darkest text pixel: black, or yellow seen through 0.3 black
        uint8 darkest = 255;
        // The green channel separates black text from yellow: yellow seen through black at 0.3
        // opacity keeps 0.7 of its 0xD1 green, about 146.
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 196; ++x)
                darkest = jmin (darkest, img.getPixelAt (x, y).getGreen());
        // Active text gives near zero green; inactive text gives about 146, give or take 8.
        if (c.active)
            EXPECT_LT (darkest, 20);
        else
            EXPECT_NEAR (darkest, 0xD1 * 0.7, 8);
    }
    else
    {
        // A plain item's strongest text pixel is searched for inside a 2-pixel margin.
        const auto b = brightest (img, { 2, 2, 196, 20 });
        // Active text is the menu colour, red 0xC8 = 200; inactive text is 0.3 of the way from the
        // 0x10 background, so 16 + 184 × 0.3 = 71.2, which truncates to 71.
        const int expected = c.active ? 0xC8 : (int) (0x10 + (0xC8 - 0x10) * 0.3);
        EXPECT_NEAR (b.getRed(), expected, 8);
        // The far right pixel keeps the bare background, so no highlight was drawn.
        EXPECT_TRUE (near (img.getPixelAt (195, 12), 0xFF101010, 0)); // no highlight
    }
}

// Each case name becomes the test name, through the lambda at the end.
INSTANTIATE_TEST_SUITE_P (States, PopupItem, ::testing::Values (
    ItemCase { "plain", false, false, true },
    ItemCase { "plain_inactive", false, false, false },
    ItemCase { "highlighted", false, true, true },
    ItemCase { "highlighted_inactive", false, true, false },
    ItemCase { "variant_plain", true, false, true },
    ItemCase { "variant_plain_inactive", true, false, false },
    ItemCase { "variant_highlighted", true, true, true },
    ItemCase { "variant_highlighted_inactive", true, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A separator item nine pixels high, placed at y 5 in a 20-high image.
TEST_F (DrawingProbe, SeparatorRowsInANineHighItem)
{
    // Both look-and-feels must draw the same separator.
    for (ZEKLookAndFeel* l : { (ZEKLookAndFeel*) &lnf, (ZEKLookAndFeel*) &lnf2 })
    {
        const auto img = draw (100, 20, [&] (Graphics& g) {
            // The third argument marks the item as a separator.
            l->drawPopupMenuItem (g, { 0, 5, 100, 9 }, true, true, false, false, false, "x", {}, nullptr, nullptr);
        });
        // A dark row at 0x33 black sits at y 8, with a light row at 0x66 white under it.
        EXPECT_TRUE (near (img.getPixelAt (50, 8), 0x33000000, 1));
        EXPECT_TRUE (near (img.getPixelAt (50, 9), 0x66FFFFFF, 1));
        // The two rows are the only ink: inset 5 pixels from each side and exactly two rows high.
        EXPECT_EQ (inkBounds (img, [] (Colour c) { return c.getAlpha() > 0; }), Rectangle<int> (5, 8, 90, 2));
    }
}

// Only the second look-and-feel is checked here.
TEST_F (DrawingProbe, VariantTickDotAndTextStart)
{
    // Pure green, so the text can be picked out from the tick.
    const Colour textColour (0xFF00FF00u);
    const auto ticked = draw (200, 24, [&] (Graphics& g) {
        // Ticked, with the colour passed as the item's own text colour.
        lnf2.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, true, false, "Item", {}, nullptr, &textColour);
    });
    // The tick is the strong ink in the left 20 pixels.
    const auto dot = inkBounds (ticked, [] (Colour c) { return c.getAlpha() > 0x80; }, { 0, 0, 20, 24 });
    // It is a small dot at x 9, at most 4 wide, centred on the item's middle row 12.
    EXPECT_EQ (dot.getX(), 9);
    EXPECT_LE (dot.getWidth(), 4);
    EXPECT_EQ (dot.getCentreY(), 12);

    // text starts at x + 1 + min ((h - 2) * 5 / 4, w - 2)
    const auto text = inkBounds (ticked, [] (Colour c) { return c.getAlpha() > 0x30; }, { 20, 0, 180, 24 });
    // With h 24 and w 200, min ((24 − 2) × 5 / 4, 198) = 27 in integer division, so the text
    // starts at x 28, allowing up to 3 pixels more for the glyph's side bearing.
    EXPECT_GE (text.getX(), 1 + 22 * 5 / 4);
    EXPECT_LE (text.getX(), 1 + 22 * 5 / 4 + 3);
    // The text is drawn in the colour passed in, not in the look-and-feel's own.
    EXPECT_TRUE (near (brightest (ticked, text), 0xFF00FF00, 40)); // the given colour

    // The same item unticked.
    const auto plain = draw (200, 24, [&] (Graphics& g) {
        lnf2.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, "Item", {}, nullptr, &textColour);
    });
    // Without a tick the left 20 pixels stay empty.
    EXPECT_TRUE (inkBounds (plain, [] (Colour c) { return c.getAlpha() > 0; }, { 0, 0, 20, 24 }).isEmpty());
}

// Item height paired with the expected font height: 18 gives 18 / 1.3 ≈ 13.85, while 19 and 30
// both keep 14.
TEST_F (DrawingProbe, VariantFontShrinksOnlyBelowNineteen)
{
    for (const auto& c : { std::pair<int, float> { 18, 18.0f / 1.3f }, { 19, 14.0f }, { 30, 14.0f } })
    {
        // Drawn directly rather than through `draw`, so that the Graphics object can be read after
        // the call.
        Image img (Image::ARGB, 200, 40, true);
        Graphics g (img);
        lnf2.drawPopupMenuItem (g, { 0, 0, 200, c.first }, false, true, false, false, false, "Item", {}, nullptr, nullptr);
        // Reads the font that drawPopupMenuItem left set on the context, which is the one it used
        // for the text.
        EXPECT_NEAR (g.getCurrentFont().getHeight(), c.second, 1.0e-4f) << c.first;
    }
}

// In a 10-high item the text font shrinks to 10 / 1.3; the arrow keeps the
// size of the full popup font (a 6 px strip where the reduced font gives 3).
TEST_F (DrawingProbe, SubMenuArrowUsesTheUnreducedFont)
{
    // Both look-and-feels must keep the arrow's size the same.
    for (ZEKLookAndFeel* l : { (ZEKLookAndFeel*) &lnf, (ZEKLookAndFeel*) &lnf2 })
    {
        // The arrow is sized from 0.6 of the full popup font's ascent.
        const float arrowH = 0.6f * l->getPopupMenuFont().getAscent();
        ASSERT_GE ((int) arrowH, 6); // the reduced font would give 3
        // A 10-high item, where the text font is reduced, and an 18-high one must give the same
        // arrow.
        for (int h : { 10, 18 })
        {
            const auto img = draw (200, 20, [&] (Graphics& g) {
                // An item with empty text and a submenu, so the arrow is the only ink.
                l->drawPopupMenuItem (g, { 0, 0, 200, h }, false, true, false, false, true, "", {}, nullptr, nullptr);
            });
            const auto arrow = inkBounds (img, [] (Colour c) { return c.getAlpha() > 0x40; });
            // The arrow ends at the item's right edge, starting arrowH pixels before it.
            EXPECT_EQ (arrow.getX(), 199 - (int) arrowH) << h;
            EXPECT_NEAR ((float) arrow.getWidth(), 0.6f * arrowH, 1.5f) << h;
        }
    }
}

// Draws the browser's background and then a red square over it in the same context.
TEST_F (DrawingProbe, PresetBrowserBackgroundDiamondAndNoRotationLeft)
{
    const auto img = draw (360, 200, [&] (Graphics& g) {
        browser.drawPopupMenuBackground (g, 360, 200);
        g.setColour (Colours::red);
        g.fillRect (300, 150, 10, 10);
    });
    // Down the middle column at x 179 the diamond's 0x202020 reaches from y 5 to y 40, while x 140
    // at y 5 and x 250 at y 40 are black, so the shape narrows away from the centre.
    EXPECT_TRUE (near (img.getPixelAt (179, 40), 0xFF202020, 0));
    EXPECT_TRUE (near (img.getPixelAt (179, 5), 0xFF202020, 0));
    EXPECT_TRUE (near (img.getPixelAt (140, 5), 0xFF000000, 0));
    EXPECT_TRUE (near (img.getPixelAt (250, 40), 0xFF000000, 0));
    // Corner radius 10 where the window can be see-through, square where it is opaque.
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), ZEKLookAndFeel::menuWindowsAreOpaque() ? 255 : 0);
    // The red square lands exactly on its rectangle, so the background left no rotation or offset
    // on the context.
    EXPECT_EQ (inkBounds (img, [] (Colour c) { return c.getRed() > 200 && c.getGreen() < 50; }), Rectangle<int> (300, 150, 10, 10));
}

// ---------------------------------------------------------------- combo box

TEST_F (DrawingProbe, ComboArrowOnlyWhenEnabled)
{
    // The box's enabled state decides whether the arrow is drawn at all.
    ComboBox box;
    box.setSize (100, 24);
    // A 100 by 24 box that is not pressed; the four button-area arguments are zero.
    const auto img = draw (100, 24, [&] (Graphics& g) { lnf.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box); });
    const auto arrow = inkBounds (img, [] (Colour c) { return c.getAlpha() > 0; });
    // The arrow, the only ink, lies within (77, 7, 12, 8) and is more than 6 pixels wide.
    EXPECT_TRUE (Rectangle<int> (77, 7, 12, 8).contains (arrow)) << arrow.toString();
    EXPECT_GT (arrow.getWidth(), 6);
    // White at alpha 0xCC, with 0x30 of slack because the arrow's edges are anti-aliased.
    EXPECT_TRUE (near (brightest (img, arrow), 0xCCFFFFFF, 0x30)); // half size: edges blend
    // No pixel goes above alpha 0xCC plus one for rounding, so nothing else is drawn more opaque.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            EXPECT_LE (img.getPixelAt (x, y).getAlpha(), 0xCC + 1);

    // Disabled, the box draws nothing.
    box.setEnabled (false);
    const auto disabled = draw (100, 24, [&] (Graphics& g) { lnf.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (inkBounds (disabled, [] (Colour c) { return c.getAlpha() > 0; }).isEmpty());
}

// ---------------------------------------------------------------- sliders

TEST_F (DrawingProbe, LinearBarGradientAndShortBarsShowOnlyTheBackground)
{
    // A bar slider with a transparent background, so only the filled part shows ink.
    Slider slider (Slider::LinearBar, Slider::NoTextBox);
    slider.setColour (Slider::backgroundColourId, Colours::transparentBlack);
    // A blue fill, so that the gradient's brightness can be compared from top to bottom.
    slider.setColour (Slider::thumbColourId, Colour (0xFF3060C0u));
    slider.setSize (100, 20);
    // Slider position 50 in a 100-wide bar: the fill covers the left half.
    const auto img = draw (100, 20, [&] (Graphics& g) { lnf.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0, 0, Slider::LinearBar, slider); });
    // Both probes lie inside the fill, near its top and near its bottom.
    const auto top = img.getPixelAt (25, 4), bottom = img.getPixelAt (25, 16);
    EXPECT_EQ (top.getAlpha(), 255);
    EXPECT_NE (top, bottom); // a vertical gradient
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    // The right half, past the position, stays transparent.
    EXPECT_EQ (img.getPixelAt (75, 10).getAlpha(), 0);

    // Positions below 1 pixel draw no fill, so with the transparent background nothing shows.
    for (float pos : { 0.5f, 0.99f })
    {
        const auto shortBar = draw (100, 20, [&] (Graphics& g) { lnf.drawLinearSlider (g, 0, 0, 100, 20, pos, 0, 0, Slider::LinearBar, slider); });
        EXPECT_TRUE (inkBounds (shortBar, [] (Colour c) { return c.getAlpha() > 0; }).isEmpty()) << pos;
    }
}

TEST_F (DrawingProbe, LinearHorizontalTicksStopBeforeTheThumb)
{
    // A horizontal slider with a transparent background, so only ticks, track and thumb can leave
    // ink.
    Slider slider (Slider::LinearHorizontal, Slider::NoTextBox);
    slider.setColour (Slider::backgroundColourId, Colours::transparentBlack);
    slider.setSize (140, 20);
    // The track is inset by the thumb radius on both sides, as a slider lays itself out.
    const int r = lnf.getSliderThumbRadius (slider);
    const auto img = draw (140, 20, [&] (Graphics& g) {
        // Thumb at x 60.
        lnf.drawLinearSlider (g, r, 0, 140 - 2 * r, 20, 60.0f, 0, 0, Slider::LinearHorizontal, slider);
    });
    // Ticks are the pixels above alpha 0x40.
    const auto tick = [] (Colour c) { return c.getAlpha() > 0x40; };
    // The band y 7 to 12 holds the ticks; from x 20 to 39 some must be drawn.
    EXPECT_FALSE (inkBounds (img, tick, { 20, 7, 20, 6 }).isEmpty());          // ticks before the thumb
    // From 2 pixels past the thumb's right edge, and for 30 pixels on, the band is empty.
    EXPECT_TRUE (inkBounds (img, tick, { 60 + r + 2, 7, 30, 6 }).isEmpty());   // none after it
}

// `pie` and `outline` are the expected results: whether the outer ring is filled and whether the
// red outline shows.
struct RotaryCase { const char* name; int size; bool enabled; bool pie; bool outline; };
// Parameterised over size and enabled state.
class Rotary : public DrawingProbe, public ::testing::WithParamInterface<RotaryCase> {};

TEST_P (Rotary, PieAboveTwelveSmallFormBelowNoOutlineWhenDisabled)
{
    // Outline red and fill white, so the two can be told apart by colour.
    const auto& c = GetParam();
    Slider slider (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    slider.setColour (Slider::rotarySliderOutlineColourId, Colours::red);
    slider.setColour (Slider::rotarySliderFillColourId, Colours::white);
    slider.setEnabled (c.enabled);
    slider.setSize (c.size, c.size);
    // The slider's arc runs from −0.75π to 0.75π, and the value 1.0 puts it at the arc's end.
    const float pi = MathConstants<float>::pi;
    const auto img = draw (c.size, c.size, [&] (Graphics& g) {
        lnf.drawRotarySlider (g, 0, 0, c.size, c.size, 1.0f, -0.75f * pi, 0.75f * pi, slider);
    });
    // Size 30 gives radius 13; size 28 gives 12.
    const int radius = c.size / 2 - 2;
    // the pixel just inside the outer edge: on the pie, outside the small form's ring
    const auto ringPoint = img.getPixelAt (c.size / 2 - radius, c.size / 2);
    // Below radius 13 the small form draws no pie there.
    EXPECT_EQ (ringPoint.getAlpha() > 0x60, c.pie) << ringPoint.toDisplayString (true);
    // Red means red above 3 × green + 40; white and grey fail because their red equals their
    // green.
    const bool hasRed = ! inkBounds (img, [] (Colour p) { return p.getAlpha() > 0x40 && p.getRed() > 3 * p.getGreen() + 40; }).isEmpty();
    EXPECT_EQ (hasRed, c.outline);
}

// The 13 and 12 radii bound the switch, and the disabled case keeps the pie but loses the outline.
INSTANTIATE_TEST_SUITE_P (Sizes, Rotary, ::testing::Values (
    RotaryCase { "radius13", 30, true, true, true },
    RotaryCase { "radius12", 28, true, false, false },
    RotaryCase { "radius13_disabled", 30, false, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// The pie's fill takes its alpha byte by the alpha rule: 0.7 of an opaque
// colour is 179, not JUCE's rounded 178. A disabled slider fills in a fixed
// colour of alpha 0x80.
struct RotaryAlphaCase { const char* name; bool enabled; int alpha; };
// Makes gtest print a failing case by its name.
void PrintTo (const RotaryAlphaCase& c, std::ostream* os) { *os << c.name; }
// Parameterised by enabled state and the expected alpha byte.
class RotaryAlpha : public DrawingProbe, public ::testing::WithParamInterface<RotaryAlphaCase> {};

TEST_P (RotaryAlpha, PieFillAlphaByte)
{
    // The fill is opaque white, so the pixel's alpha is the fill's alpha byte alone.
    const auto& c = GetParam();
    Slider slider (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    slider.setColour (Slider::rotarySliderFillColourId, Colours::white);
    slider.setEnabled (c.enabled);
    // Size 30: radius 13, the pie form.
    slider.setSize (30, 30);
    const float pi = MathConstants<float>::pi;
    const auto img = draw (30, 30, [&] (Graphics& g) {
        lnf.drawRotarySlider (g, 0, 0, 30, 30, 1.0f, -0.75f * pi, 0.75f * pi, slider);
    });
    // 10.5 px left of the centre at 9 o'clock: inside the ring (radius 13,
    // inner 9.1), away from its outline and from the pointer.
    EXPECT_EQ (img.getPixelAt (4, 15).getAlpha(), c.alpha) << img.getPixelAt (4, 15).toDisplayString (true);
}

// Enabled gives 0.7 of 255, which truncates 178.5 to 179; disabled gives 0x80.
INSTANTIATE_TEST_SUITE_P (States, RotaryAlpha, ::testing::Values (
    RotaryAlphaCase { "enabled_not_over", true, 179 },
    RotaryAlphaCase { "disabled", false, 0x80 }),
    [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------- windows, tabs, tables, alerts

TEST_F (DrawingProbe, TitleBarIsBlackWithRoundCornersAndNoText)
{
    // The window's own red background colour never reaches the title-bar drawing.
    DocumentWindow window ("Some title", Colours::red, DocumentWindow::allButtons, false);
    // A 200 by 20 title bar, drawn active, with the title spanning x 20 to 180.
    const auto img = draw (200, 20, [&] (Graphics& g) { lnf.drawDocumentWindowTitleBar (window, g, 200, 20, 20, 160, nullptr, true); });
    // The top-left corner is transparent, so the corners are rounded.
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0);
    // No opaque pixel other than black, so no title text is drawn.
    EXPECT_EQ (inkBounds (img, [] (Colour c) { return c.getAlpha() == 255 && c.getARGB() != 0xFF000000; }), Rectangle<int>());
    // The middle is solid black.
    EXPECT_TRUE (near (img.getPixelAt (100, 10), 0xFF000000, 0));
}

TEST_F (DrawingProbe, TableHeaderIsOneFlatArea)
{
    // Two 50-wide columns in a 120-wide header, so the probes fall on column boundaries, inside
    // columns and in the empty space after them.
    TableHeaderComponent header;
    header.addColumn ("a", 1, 50);
    header.addColumn ("b", 2, 50);
    header.setSize (120, 20);
    // Both look-and-feels must fill the header with the same single colour.
    for (ZEKLookAndFeel* l : { (ZEKLookAndFeel*) &lnf, (ZEKLookAndFeel*) &lnf2 })
    {
        const auto img = draw (120, 20, [&] (Graphics& g) { l->drawTableHeaderBackground (g, header); });
        // The corners and the middle all read exactly 0x1E1E1E, so there are no dividers or
        // gradient.
        for (auto p : { Point<int> (0, 0), Point<int> (60, 10), Point<int> (119, 19) })
            EXPECT_TRUE (near (img.getPixelAt (p.x, p.y), 0xFF1E1E1E, 0));
    }
}

TEST_F (DrawingProbe, TabShapeFollowsTheBarOrientation)
{
    // Tabs at the top, so the shape should overhang below.
    TabbedButtonBar bar (TabbedButtonBar::TabsAtTop);
    bar.addTab ("tab", Colours::grey, -1);
    bar.setBounds (0, 0, 200, 30);
    // Called directly to lay the tab button out within the bar's bounds.
    bar.resized();
    auto* button = bar.getTabButton (0);
    ASSERT_NE (button, nullptr);
    const auto area = button->getActiveArea();
    // The active area must have real height before any bounds are compared.
    ASSERT_GT (area.getHeight(), 10) << area.toString();
    Path shape;
    // The shape is built neither pressed nor hovered.
    lnf.createTabButtonShape (*button, shape, false, false);
    const auto b = shape.getBounds();
    // Traces the area, the shape's bounds and the tab overlap, to help read a failure.
    SCOPED_TRACE (area.toString() + " / " + b.toString() + " overlap " + String (lnf.getTabButtonOverlap (area.getHeight())));
    // The shape reaches 4 pixels past each side of the area and 4 below it, but starts at the top.
    EXPECT_NEAR (b.getX(), -4.0f, 1.5f);
    EXPECT_NEAR (b.getRight(), (float) area.getWidth() + 4.0f, 1.5f);
    EXPECT_NEAR (b.getY(), 0.0f, 0.5f);
    EXPECT_NEAR (b.getBottom(), (float) area.getHeight() + 4.0f, 0.5f);
    // the overhang below the tab, and the corners rounded
    EXPECT_TRUE (shape.contains ((float) area.getWidth() / 2.0f, (float) area.getHeight() + 3.0f));
    // A point just inside the lower-left corner of the bounds lies outside the shape, because that
    // corner is rounded.
    EXPECT_FALSE (shape.contains (-3.9f, (float) area.getHeight() + 3.9f));
}

TEST_F (DrawingProbe, AlertTextMovesEightyRightWithAnIcon)
{
    // Returns the left edge of the lime text drawn in an alert box with the given icon.
    auto textLeft = [&] (MessageBoxIconType icon)
    {
        AlertWindow alert ("", "Message", icon);
        alert.setSize (300, 120);
        alert.setColour (AlertWindow::textColourId, Colours::lime);
        TextLayout layout;
        AttributedString s ("Message text");
        s.setColour (Colours::lime);
        // The layout is built from lime text, so the text can be found by colour.
        layout.createLayout (s, 200.0f);
        // The text area starts at x 20.
        const auto img = draw (300, 120, [&] (Graphics& g) { lnf.drawAlertBox (g, alert, { 20, 30, 260, 40 }, layout); });
        // Text pixels are strongly green and weakly red and blue.
        return inkBounds (img, [] (Colour c) { return c.getGreen() > 150 && c.getRed() < 100 && c.getBlue() < 100; }).getX();
    };
    const int plain = textLeft (MessageBoxIconType::NoIcon);
    // With no icon, the text starts at the area's left edge.
    EXPECT_NEAR (plain, 20, 2);
    // Both question and warning icons push the text exactly 80 pixels right.
    EXPECT_EQ (textLeft (MessageBoxIconType::QuestionIcon), plain + 80);
    EXPECT_EQ (textLeft (MessageBoxIconType::WarningIcon), plain + 80);
}

// ---------------------------------------------------------------- title-bar buttons

TEST (WindowButtons, DiscsAndHoverMarks)
{
    // Generic over the button type; each button is resized to 22 by 20 and painted into a fresh
    // image.
    auto paint = [] (auto& b, bool over, bool down)
    {
        b.setSize (22, 20);
        Image img (Image::ARGB, 22, 20, true);
        Graphics g (img);
        b.paintButton (g, over, down);
        return img;
    };
    ZEKCloseWindowButton close ("close");
    ZEKMinimiseWindowButton minimise ("minimise");
    ZEKMaximiseWindowButton maximise ("maximise");

    // Each disc has its own fill colour: 0xFF6259 for close, 0xFFC12F for minimise and 0xDDDDDD
    // for maximise.
    EXPECT_TRUE (near (paint (close, false, false).getPixelAt (6, 9), 0xFFFF6259, 0));
    EXPECT_TRUE (near (paint (minimise, false, false).getPixelAt (8, 9), 0xFFFFC12F, 0));
    EXPECT_TRUE (near (paint (maximise, false, false).getPixelAt (10, 9), 0xFFDDDDDD, 0));
    // The rim above the close disc is checked loosely, since anti-aliasing blends it.
    EXPECT_TRUE (near (paint (close, false, false).getPixelAt (6, 4), 0xFFF24941, 90)); // outer rim, anti-aliased

    // cx = 11, cy = 10: the cross runs from x 4.6 to 9.4 about y 10
    const auto closeIdle = paint (close, false, false), closeOver = paint (close, true, false);
    // Hovering over close draws something.
    EXPECT_FALSE (sameImage (closeIdle, closeOver));
    // At (7, 10), on the cross, both green and red drop, so the cross is dark.
    EXPECT_LT (closeOver.getPixelAt (7, 10).getGreen(), 0x40);
    EXPECT_LT (closeOver.getPixelAt (7, 10).getRed(), 0xC0);

    const auto minOver = paint (minimise, true, false);
    // In the strip from x 16 to 21, the ink on a hovered minimise button is at most two rows high.
    const auto bar = inkBounds (minOver, [] (Colour c) { return c.getAlpha() > 0; }, { 16, 0, 6, 20 });
    EXPECT_FALSE (bar.isEmpty());
    EXPECT_LE (bar.getHeight(), 2);
    // The alpha is forced to 255 before comparing, since anti-aliasing varies it and only the
    // 0x995700 hue matters.
    EXPECT_TRUE (near (brightest (minOver, bar).withAlpha ((uint8) 255), 0xFF995700, 4));

    // Neither pressing nor hovering changes how the maximise button is drawn.
    EXPECT_TRUE (sameImage (paint (maximise, false, true), paint (maximise, false, false)));
    EXPECT_TRUE (sameImage (paint (maximise, true, false), paint (maximise, false, false)));
}
} // namespace drawing_probe_test
