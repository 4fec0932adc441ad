/*
 * The framework's dark look-and-feel. The constructor fills JUCE's colour table from the palette
 * and from fixed colours, and the draw overrides read those colours back through findColour while
 * they paint scroll bars, buttons, alerts, menus, combo boxes, sliders, window frames, tabs and
 * table headers. Every font comes through fonts(), so a subclass with no font manager of its own
 * still draws text. Two pieces of state outlive a single paint: the static firstTitleBarHeightSet
 * flag, which all instances share, and a property stored on each DocumentWindow whose title-bar
 * change has already been posted.
 */
#include "gui/framework/ZEKLookAndFeel.h"

#include "dsp/MathConstants.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKWindowButtons.h"

#include <BinaryData.h>

using namespace juce;

namespace
{
// Shorthand for ZEKPalette::colour, so the colour table below reads as palette lookups. The index
// is one of the ZEKPalette constants.
Colour palette (int index) { return ZEKPalette::colour (index); }

// Property key set on a DocumentWindow the first time its title bar is painted.
// drawDocumentWindowTitleBar checks it so that the async background and height change is posted at
// most once per window.
const Identifier titleBarPostedId ("zekTitleBarPosted");
}

// The dark scheme supplies every colour not set below. The setColour calls are this instance's own
// entries, so any component using this look-and-feel finds them through findColour.
ZEKLookAndFeel::ZEKLookAndFeel()
    : LookAndFeel_V4 (LookAndFeel_V4::getDarkColourScheme())
{
    // drawPopupMenuBackground paints the menu itself, so this entry stays transparent.
    // drawPopupMenuUpDownArrow also fades from this colour.
    setColour (PopupMenu::backgroundColourId, Colours::transparentBlack);
    // Highlighted menu items: drawPopupMenuItem fills a rounded rectangle with the accent colour
    // and draws the text in this colour.
    setColour (PopupMenu::highlightedTextColourId, Colours::black);
    setColour (PopupMenu::highlightedBackgroundColourId, palette (ZEKPalette::accent));
    setColour (PopupMenu::textColourId, palette (ZEKPalette::text));
    setColour (Label::textColourId, palette (ZEKPalette::labelText));
    // drawLinearSlider takes this thumb colour as the base for the LinearBar fill and for the two-
    // and three-value thumbs.
    setColour (Slider::thumbColourId, Colours::black.brighter (0.4f));
    setColour (Slider::trackColourId, Colours::grey);
    // drawRotarySlider draws its arc and pointer in this colour, at 0.7 alpha normally and full
    // alpha under the mouse.
    setColour (Slider::rotarySliderFillColourId, Colours::white);
    // drawScrollbar fills the whole bar with this colour first, so the track is see-through and
    // only the thumb is visible.
    setColour (ScrollBar::backgroundColourId, Colours::transparentBlack);
    setColour (ComboBox::backgroundColourId, Colours::black);
    setColour (ComboBox::textColourId, palette (ZEKPalette::labelText));
    setColour (ComboBox::outlineColourId, Colour (0x991111AAu));
    setColour (ComboBox::buttonColourId, Colours::white);
    setColour (TextButton::buttonColourId, palette (ZEKPalette::buttonBackground));
    setColour (TextButton::buttonOnColourId, Colour (0xFF101010u));
    setColour (TextButton::textColourOffId, palette (ZEKPalette::labelText));
    // The background, outline, focused outline and shadow of the text editor share one colour, so
    // the frame does not stand out from the fill.
    setColour (TextEditor::backgroundColourId, Colour (0xFF1D1D1Du));
    setColour (TextEditor::textColourId, Colours::black);
    setColour (TextEditor::highlightColourId, Colours::white);
    setColour (TextEditor::highlightedTextColourId, Colours::black);
    setColour (TextEditor::outlineColourId, Colour (0xFF1D1D1Du));
    setColour (TextEditor::focusedOutlineColourId, Colour (0xFF1D1D1Du));
    setColour (TextEditor::shadowColourId, Colour (0xFF1D1D1Du));
    // drawScrollbarButton fills its arrow triangles with this same thumb colour.
    setColour (ScrollBar::thumbColourId, Colour (0xFF606060u));
    setColour (CaretComponent::caretColourId, Colour (0xFF606060u));
    setColour (ListBox::backgroundColourId, Colour (0xFF606060u));
    setColour (TableHeaderComponent::textColourId, palette (ZEKPalette::labelText));
    // drawTableHeaderColumn fills with this highlight at full alpha while a column is pressed and
    // at 0.625 alpha while the mouse is over it.
    setColour (TableHeaderComponent::highlightColourId, palette (ZEKPalette::idleText).darker (0.5f));
    setColour (TableHeaderComponent::backgroundColourId, palette (ZEKPalette::controlBackground).darker (0.8f));
    setColour (ListBox::outlineColourId, Colour (0xFF353535u));
}

// fontManager is a unique_ptr, so whatever manager a subclass created is destroyed along with the
// look-and-feel.
ZEKLookAndFeel::~ZEKLookAndFeel() = default;

// Static, so one flag serves every ZEKLookAndFeel instance and subclass in the process. Once it is
// set it stays set.
bool ZEKLookAndFeel::firstTitleBarHeightSet = false;

// Every font getter below goes through here, so none of them needs its own null check.
ZEKFontManager& ZEKLookAndFeel::fonts()
{
    return fontManager != nullptr ? *fontManager : getDefaultFontManager();
}

//==============================================================================
void ZEKLookAndFeel::addRoundedCornerPath (Path& p, bool topLeft, bool topRight, bool bottomLeft,
                                           bool bottomRight, float x, float y, float width, float height,
                                           float r)
{
    // Runs clockwise from the top-left corner. JUCE measures arc angles clockwise from twelve
    // o'clock, so each corner is a quarter turn. Top-left runs from 1.5π (nine o'clock) to 2π
    // (twelve). Example: x=0, width=20, r=4 centres the top-right arc at (16, 4) and starts the
    // path at (0, 4).
    const float right = x + width, bottom = y + height;
    const auto pi = static_cast<float> (maths::pi);

    // A corner whose flag is false starts at, or passes through, the exact corner point.
    if (topLeft)
    {
        p.startNewSubPath (x, y + r);
        p.addCentredArc (x + r, y + r, r, r, 0.0f, 1.5f * pi, 2.0f * pi);
    }
    else
    {
        p.startNewSubPath (x, y);
    }

    if (topRight)
    {
        p.lineTo (right - r, y);
        p.addCentredArc (right - r, y + r, r, r, 0.0f, 0.0f, 0.5f * pi);
    }
    else
    {
        p.lineTo (right, y);
    }

    if (bottomRight)
    {
        p.lineTo (right, bottom - r);
        p.addCentredArc (right - r, bottom - r, r, r, 0.0f, 0.5f * pi, pi);
    }
    else
    {
        p.lineTo (right, bottom);
    }

    if (bottomLeft)
    {
        p.lineTo (x + r, bottom);
        p.addCentredArc (x + r, bottom - r, r, r, 0.0f, pi, 1.5f * pi);
    }
    else
    {
        p.lineTo (x, bottom);
    }

    // Closing the sub-path draws the left edge back to the start point.
    p.closeSubPath();
}

void ZEKLookAndFeel::drawPanelBackground (Graphics& g, int width, int height)
{
    // c is the corner size, capped at 6 px or half the width. k=0.45c places the control points so
    // each cubic bends like a quarter circle. Example: width 100, height 50 gives c=6, k=2.7,
    // R=96, B=51. The path starts at (8, 2), and the bottom edge at y=51 lies one pixel below the
    // bounds, so part of the stroke is clipped.
    const float c = jmin (0.5f * (float) width, 6.0f);
    const float k = 0.45f * c;
    const float R = (float) width - 4.0f;
    const float B = (float) height + 1.0f;

    // Left open on purpose. The butt caps end the top and bottom strokes square at x=c+2.
    Path p; // no left edge
    p.startNewSubPath (c + 2.0f, 2.0f);
    p.lineTo (R - c, 2.0f);
    p.cubicTo (R - k, 2.0f, R, 2.0f + k, R, c + 2.0f);
    p.lineTo (R, B - c);
    p.cubicTo (R, B - k, R - k, B, R - c, B);
    p.lineTo (c + 2.0f, B);

    // The gradient is transparent at a quarter of the width and white at the bottom-right corner,
    // so the edge fades in from the left.
    g.setGradientFill (ColourGradient (Colours::transparentBlack, 0.25f * (float) width, 2.0f,
                                       Colours::white, (float) width, (float) height, false));
    g.strokePath (p, PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

//==============================================================================
void ZEKLookAndFeel::drawScrollbarButton (Graphics& g, ScrollBar& bar, int width, int height, int direction,
                                          bool, bool, bool isButtonDown)
{
    // Directions 0 to 3 give triangles that point up, right, down and left. Any other value leaves
    // the path empty, and nothing is visible.
    const float W = (float) width, H = (float) height;
    Path p;
    switch (direction)
    {
        case 0: p.addTriangle (0.5f * W, 0.2f * H, 0.1f * W, 0.7f * H, 0.9f * W, 0.7f * H); break;
        case 1: p.addTriangle (0.8f * W, 0.5f * H, 0.3f * W, 0.1f * H, 0.3f * W, 0.9f * H); break;
        case 2: p.addTriangle (0.5f * W, 0.8f * H, 0.1f * W, 0.3f * H, 0.9f * W, 0.3f * H); break;
        case 3: p.addTriangle (0.2f * W, 0.5f * H, 0.7f * W, 0.1f * H, 0.7f * W, 0.9f * H); break;
        default: break;
    }

    auto fill = bar.findColour (ScrollBar::thumbColourId);
    // A pressed button uses a contrasting shade of the thumb colour, so it visibly responds to the
    // press.
    g.setColour (isButtonDown ? fill.contrasting (0.2f) : fill);
    g.fillPath (p);
    g.setColour (Colour (0x7F000000u));
    g.strokePath (p, PathStrokeType (0.5f));
}

void ZEKLookAndFeel::drawScrollbar (Graphics& g, ScrollBar& bar, int x, int y, int width, int height,
                                    bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    // The background is filled before the thumbSize check, so a bar with no thumb is still
    // cleared.
    g.fillAll (bar.findColour (ScrollBar::backgroundColourId));

    // Inset of 2 px when both sides exceed 15 px, otherwise 1 px. Example: a bar 12 px wide gets
    // i=1, so the thumb is 10 px wide and 2 px shorter than thumbSize.
    const int i = jmin (width, height) > 15 ? 2 : 1;
    if (thumbSize <= 0)
        return;

    const auto thumb = vertical ? Rectangle<int> (x + i, thumbStart + i, width - 2 * i, thumbSize - 2 * i)
                                : Rectangle<int> (thumbStart + i, y + i, thumbSize - 2 * i, height - 2 * i);
    g.setColour (bar.findColour (ScrollBar::thumbColourId));
    g.fillRect (thumb);
}

// Only sets the colour and draws nothing, so buttons drawn with this look-and-feel get no
// background fill from it.
void ZEKLookAndFeel::drawButtonBackground (Graphics& g, Button&, const Colour&, bool, bool)
{
    g.setColour (palette (ZEKPalette::buttonBackground));
}

// A 1 px frame in the button colour. The text is white when on and a darker white when off.
void ZEKLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool, bool isDown)
{
    g.setColour (palette (ZEKPalette::buttonBackground));
    g.drawRect (0, 0, button.getWidth(), button.getHeight(), 1);

    g.setColour (button.getToggleState() ? Colours::white : Colours::white.darker (1.0f));
    g.setFont (fonts().getToggleTextFont());

    // While pressed, the text shifts one pixel right and down to look pushed in. At most 10 lines,
    // and a minimum horizontal scale of 1.0 means the text is never squeezed.
    const int d = isDown ? 1 : 0;
    g.drawFittedText (button.getButtonText(), d, d, button.getWidth(), button.getHeight(),
                      Justification::centred, 10, 1.0f);
}

void ZEKLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                   TextLayout& layout)
{
    const auto bg = alert.findColour (AlertWindow::backgroundColourId);
    const auto clip = g.getClipBounds();
    const float cw = (float) clip.getWidth(), ch = (float) clip.getHeight();
    // A horizontal gradient across the clip area, from the background colour to a brighter shade
    // that keeps the background's alpha.
    g.setGradientFill (ColourGradient (bg, 0.0f, 0.0f, bg.brighter (0.4f).withAlpha (bg.getAlpha()), cw, 0.0f, false));
    g.fillRoundedRectangle (0.0f, 0.0f, cw, ch, 4.0f);

    // The icon is the alert height plus 20, capped at 130. With extra components or more than two
    // buttons it is also capped at the text height plus 50.
    int iconSize = jmin (alert.getHeight() + 20, 130);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = jmin (iconSize, textArea.getHeight() + 50);

    // A negative offset of a tenth of the size places the icon partly outside the top-left, where
    // it is clipped. Example: iconSize 130 gives p=-13 and an icon rect of (-13, -13, 130, 130).
    const int p = iconSize / -10;
    const Rectangle<int> iconRect (p, p, iconSize, iconSize);
    const auto type = alert.getAlertType();

    bool drewIcon = false;
    if (type == MessageBoxIconType::QuestionIcon || type == MessageBoxIconType::InfoIcon
        || type == MessageBoxIconType::WarningIcon)
    {
        Rectangle<int> textRect = iconRect;
        String character;
        if (type == MessageBoxIconType::WarningIcon)
        {
            Path triangle;
            triangle.addTriangle ((float) p + 0.5f * (float) iconSize, (float) p,
                                  (float) (p + iconSize), (float) (p + iconSize),
                                  (float) p, (float) (p + iconSize));
            g.setColour (bg.overlaidWith (Colour (0x33FF0000u)));
            g.fillPath (triangle.createPathWithRoundedCorners (5.0f));
            character = "!";
            // The glyph box is one eighth taller than the icon, so the centred "!" sits
            // iconSize/16 lower, 8 px for a 130 px icon, inside the triangle.
            textRect = { p, p, iconSize, iconSize + iconSize / 8 };
        }
        else
        {
            const bool question = type == MessageBoxIconType::QuestionIcon;
            g.setColour (bg.overlaidWith (Colour (question ? 0x3FB69900u : 0x280000FFu)));
            g.fillEllipse (iconRect.toFloat());
            character = question ? "?" : "i";
        }

        // The glyph is drawn in the background colour, so it reads as a cut-out of the tinted
        // shape.
        g.setColour (bg);
        g.setFont ((float) iconSize * 0.9f);
        g.drawText (character, textRect, Justification::centred, false);
        drewIcon = true;
    }

    // When an icon was drawn, the text moves a fixed 80 px right, whatever the icon size. Other
    // alert types get no icon and no shift.
    const int iconSpace = drewIcon ? 80 : 0;
    g.setColour (alert.findColour (AlertWindow::textColourId));
    layout.draw (g, Rectangle<int> (textArea.getX() + iconSpace, textArea.getY(),
                                    textArea.getWidth() - iconSpace, textArea.getHeight()).toFloat());

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void ZEKLookAndFeel::drawBubble (Graphics& g, BubbleComponent&, const Point<float>&, const Rectangle<float>& body)
{
    g.setColour (Colours::black);
    // The tip point is ignored, so no arrow is drawn. The body is extended 5 px below its
    // rectangle.
    g.fillRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight() + 5.0f, 5.0f);
}

//==============================================================================
void ZEKLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    // The outline colour is the button colour brightened by 0.1. The window kind decides whether
    // the corners are rounded.
    drawMenuBackground (g, width, height, palette (ZEKPalette::buttonBackground).brighter (0.1f), menuWindowsAreOpaque());
}

bool ZEKLookAndFeel::menuWindowsAreOpaque()
{
    // JUCE makes a menu window opaque on exactly this condition.
    return ! Desktop::canUseSemiTransparentWindows();
}

void ZEKLookAndFeel::drawMenuBackground (Graphics& g, int width, int height, Colour outline, bool opaqueWindow)
{
    // The outline colour fills the whole area, then black is laid 1 px inside it, which leaves a 1
    // px border.
    g.setColour (outline);
    if (opaqueWindow)
    {
        g.fillRect (0, 0, width, height);
        g.setColour (Colours::black);
        g.fillRect (1, 1, width - 2, height - 2);
        return;
    }
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
    g.setColour (Colours::black);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f);
}

void ZEKLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                        bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                        const String& shortcutKeyText, const Drawable*, const Colour* textColour)
{
    if (isSeparator)
    {
        // The separator sits at mid-height, inset 5 px on each side: a dark 1 px line, then a
        // light one below it. Example: a 10 px row skips 4 rows and draws the lines at rows 4 and
        // 5.
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (Colour (0x33000000u));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x66FFFFFFu));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // The 1 px inset area serves the highlight, the submenu arrow and the text.
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.toFloat(), 5.0f);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId));
    }

    // Opacity is set after the colour, so the text, tick dot and arrow of an inactive item all
    // draw at 30%.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // The font is capped so the row height is 1.3 times the font height. Example: a 20 px row caps
    // the font at about 15.4 px.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // No icons; a ticked item shows a small dot at the left.
    if (isTicked)
        g.fillEllipse ((float) area.getX() + 9.0f, (float) area.getY() + (float) area.getHeight() * 0.5f - 2.0f,
                       4.0f, 4.0f);

    // The arrow strip, 0.6 of the uncapped font's ascent, is taken off the right of r, so the
    // centred text excludes it. The triangle points right.
    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight ((int) arrowH);
        const float ax = (float) strip.getX(), cy = (float) r.getCentreY();
        Path arrow;
        arrow.addTriangle (ax, cy - 0.5f * arrowH, ax, cy + 0.5f * arrowH, ax + 0.6f * arrowH, cy);
        g.fillPath (arrow);
    }

    // Item text is centred rather than left-aligned, on one line.
    g.drawFittedText (text, r, Justification::centred, 1);

    // The shortcut is drawn at 75% height and 95% width, right-aligned in the same area as the
    // centred item text.
    if (shortcutKeyText.isNotEmpty())
    {
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.75f);
        f2.setHorizontalScale (0.95f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r.toFloat(), Justification::centredRight, true);
    }
}

Font ZEKLookAndFeel::getPopupMenuFont() { return fonts().getPopupMenuFont(); }

void ZEKLookAndFeel::drawPopupMenuUpDownArrow (Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // A vertical gradient from the menu background at mid-height to transparent at the far edge:
    // the bottom for the up arrow, the top for the down arrow.
    const auto c = findColour (PopupMenu::backgroundColourId);
    const float H = (float) height;
    g.setGradientFill (ColourGradient (c, 0.0f, 0.5f * H, c.withAlpha ((uint8) 0), 0.0f, isScrollUpArrow ? H : 0.0f,
                                       false));
    g.fillRect (1, 0, width, height);

    // The triangle is 0.6H wide. The up arrow's apex is at 0.3H above a base at 0.6H; the down
    // arrow reverses the two.
    const float hw = 0.5f * (float) width, aw = 0.3f * H;
    const float y1 = H * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = H * (isScrollUpArrow ? 0.3f : 0.6f);
    Path p;
    p.addTriangle (hw - aw, y1, hw + aw, y1, hw, y2);
    g.setColour (findColour (PopupMenu::textColourId).withAlpha ((uint8) 0x7F));
    g.fillPath (p);
}

//==============================================================================
void ZEKLookAndFeel::drawComboBox (Graphics& g, int width, int, bool, int, int, int, int, ComboBox& box)
{
    // Draws only the arrow image from embedded data: no box fill and no outline. A disabled box,
    // or an image that fails to load, draws nothing at all. ImageCache keeps the decoded image, so
    // repeated paints reuse it.
    const auto arrow = ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
    if (! arrow.isValid() || ! box.isEnabled())
        return;

    // The image is drawn at half its pixel size, with its left edge at width+2 minus its full
    // width, 7 px from the top. Example: a 20 px image is drawn 10×10 at x = width-18. The last
    // argument draws it in the current colour through its alpha.
    const int w = arrow.getWidth() / 2, h = arrow.getHeight() / 2;
    g.setColour (Colour (0xCCFFFFFFu));
    g.drawImage (arrow, width + 2 - arrow.getWidth(), 7, w, h, 0, 0, arrow.getWidth(), arrow.getHeight(), true);
}

Font ZEKLookAndFeel::getComboBoxFont (ComboBox&) { return fonts().getComboBoxFont(); }
Font ZEKLookAndFeel::getLabelFont (Label&) { return fonts().getLabelFont(); }

//==============================================================================
void ZEKLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos, Slider::SliderStyle style,
                                       Slider& slider)
{
    // The slider background is filled first, whatever the style.
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    const bool enabled = slider.isEnabled();
    const bool mouseOver = slider.isMouseOverOrDragging() && enabled;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const float cx = fx + 0.5f * fw, cy = fy + 0.5f * fh;

    if (style == Slider::LinearBar)
    {
        const float strokeWidth = enabled ? 0.9f : 0.3f;
        // Nothing beyond the background is drawn while the filled length or the height is within
        // 1.1 stroke widths. Example: enabled (0.9) needs more than 0.99 px.
        if (sliderPos - fx <= 1.1f * strokeWidth || fh <= 1.1f * strokeWidth)
            return;

        // A disabled bar's saturation is halved, then scaled by 0.9 in both cases. Hover or press
        // swaps in a contrasting shade.
        auto base = slider.findColour (Slider::thumbColourId)
                        .withMultipliedSaturation (enabled ? 1.0f : 0.5f)
                        .withMultipliedSaturation (0.9f);
        if (mouseOver || slider.isMouseButtonDown())
            base = base.contrasting (0.2f);

        Path bar;
        // All four corner flags are false, so this is a plain rectangle from x to the slider
        // position.
        addRoundedCornerPath (bar, false, false, false, false, fx, fy, sliderPos - fx, fh, 0.0f);

        ColourGradient gradient (base.overlaidWith (Colours::transparentWhite), 0.0f, fy,
                                 base.overlaidWith (Colour (0x070000FFu)), 0.0f, fy + fh, false);
        // Two stops a hundredth apart give a hard change of shade at mid-height.
        gradient.addColour (0.5, base.overlaidWith (Colour (0x33FFFFFFu)));
        gradient.addColour (0.51, base.overlaidWith (Colour (0x110000FFu)));
        g.setGradientFill (gradient);
        g.fillPath (bar);

        g.setColour (Colour (0x7F000000u));
        g.strokePath (bar, PathStrokeType (strokeWidth));
        return;
    }

    // For the other linear styles the frame is extended by the thumb radius at both ends of the
    // axis, so a thumb at either end stays inside it.
    const float r = (float) getSliderThumbRadius (slider);
    const auto dark = palette (ZEKPalette::buttonBackground);
    const bool horizontal = style == Slider::LinearHorizontal || style == Slider::TwoValueHorizontal
                            || style == Slider::ThreeValueHorizontal;

    g.setColour (dark);
    if (horizontal)
        g.drawRoundedRectangle (fx - r, fy, fw + 2.0f * r, fh, 2.0f, 1.5f);
    else
        g.drawRoundedRectangle (fx, fy - r, fw, fh + 2.0f * r, 2.0f, 1.5f);

    auto drawThumb = [&] (float kx, float ky)
    {
        const Rectangle<float> square (kx - r, ky - r, 2.0f * r, 2.0f * r);
        g.setColour (dark.withAlpha ((uint8) 0x7F));
        g.fillRoundedRectangle (square, 2.0f);
        g.setColour (dark);
        g.drawRoundedRectangle (square, 2.0f, 1.0f);
    };

    // Horizontal: 8 px tick lines every 2 px from -r up to the thumb position, then the square
    // thumb centred on that position.
    if (style == Slider::LinearHorizontal)
    {
        g.setColour (dark);
        for (float v = -r; v < sliderPos; v += 2.0f)
            g.drawLine (v, cy - 4.0f, v, cy + 4.0f);
        drawThumb (sliderPos, cy);
        return;
    }

    // Vertical: ticks every 2 px from the frame's bottom up to the thumb position, so the filled
    // part sits below the thumb.
    if (style == Slider::LinearVertical)
    {
        g.setColour (dark);
        for (float v = (float) (int) (fh + 2.0f * r); v > sliderPos; v -= 2.0f)
            g.drawLine (cx - 4.0f, v, cx + 4.0f, v);
        drawThumb (cx, sliderPos);
        return;
    }

    const bool twoOrThree = style == Slider::TwoValueHorizontal || style == Slider::TwoValueVertical
                            || style == Slider::ThreeValueHorizontal || style == Slider::ThreeValueVertical;
    // Any other style, such as rotary or inc/dec, leaves just the frame.
    if (! twoOrThree)
        return;

    // Keyboard focus raises the saturation to 1.3 (0.9 otherwise). A press contrasts by 0.2 and
    // hover by 0.1.
    auto knob = slider.findColour (Slider::thumbColourId)
                    .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);
    if (slider.isMouseButtonDown() && enabled)
        knob = knob.contrasting (0.2f);
    else if (mouseOver)
        knob = knob.contrasting (0.1f);
    const float outline = enabled ? 0.8f : 0.3f;
    const float d = 2.0f * r;

    // Only the three-value styles get the middle sphere. Both multi-value styles get min and max
    // pointers, with direction codes 1 to 4 for the axis and end.
    if (style == Slider::ThreeValueVertical)
        drawGlassSphere (g, cx - r, sliderPos - r, d, knob, outline);
    else if (style == Slider::ThreeValueHorizontal)
        drawGlassSphere (g, sliderPos - r, cy - r, d, knob, outline);

    if (style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical)
    {
        const float sr = jmin (r, 0.4f * fw);
        drawGlassPointer (g, jmax (0.0f, cx - 2.0f * r), minSliderPos - r, d, knob, outline, 1);
        drawGlassPointer (g, jmin (cx, fx + fw - 2.0f * r), maxSliderPos - sr, d, knob, outline, 3);
    }
    else
    {
        const float sr = jmin (r, 0.4f * fh);
        drawGlassPointer (g, minSliderPos - sr, jmax (0.0f, cy - 2.0f * r), d, knob, outline, 2);
        drawGlassPointer (g, maxSliderPos - r, jmin (cy, fy + fh - 2.0f * r), d, knob, outline, 4);
    }
}

void ZEKLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float startAngle, float endAngle, Slider& slider)
{
    // The radius is half the smaller side minus 2. The angle interpolates linearly: sliderPos 0.5
    // with angles −2.5 and 2.5 gives 0. Example: a 30 px knob gets radius 13 and the full drawing;
    // a 28 px knob gets 12 and the small one.
    const float radius = (float) (jmin (width / 2, height / 2) - 2);
    const float cx = (float) x + 0.5f * (float) width, cy = (float) y + 0.5f * (float) height;
    const float rx = cx - radius, ry = cy - radius, rw = 2.0f * radius;
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();
    const bool mouseOver = slider.isMouseOverOrDragging() && enabled;

    const auto fill = slider.findColour (Slider::rotarySliderFillColourId);
    if (enabled)
        g.setColour (fill.withAlpha (alphaByte (mouseOver ? 1.0f : 0.7f)));
    else
        g.setColour (Colour (0x80808080u));

    // Pointer paths are built around (0, 0) pointing up, then rotated to the angle and moved to
    // the centre.
    const auto transform = AffineTransform::rotation (angle).translated (cx, cy);

    if (radius > 12.0f)
    {
        Path filled;
        // A pie segment with a 0.7 inner proportion is a ring section from the start angle to the
        // current angle.
        filled.addPieSegment (rx, ry, rw, rw, startAngle, angle, 0.7f);
        g.fillPath (filled);

        const float ir = 0.2f * radius;
        Path pointer;
        // The pointer's tip reaches 0.77 of the radius, and its round base has a radius of 0.2 of
        // the radius.
        pointer.addTriangle (-ir, 0.0f, 0.0f, -radius * 0.7f * 1.1f, ir, 0.0f);
        pointer.addEllipse (-ir, -ir, 2.0f * ir, 2.0f * ir);
        g.fillPath (pointer, transform);

        if (enabled)
        {
            // Only enabled knobs show the full-range outline, which is thicker under the mouse.
            g.setColour (slider.findColour (Slider::rotarySliderOutlineColourId));
            Path outline;
            outline.addPieSegment (rx, ry, rw, rw, startAngle, endAngle, 0.7f);
            outline.closeSubPath();
            g.strokePath (outline, PathStrokeType (mouseOver ? 2.0f : 1.2f));
        }
        return;
    }

    Path p;
    p.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
    // Stroking p into itself replaces the ellipse with a ring 0.1rw thick. The indicator line from
    // the centre is then added to that ring.
    PathStrokeType (0.1f * rw).createStrokedPath (p, p);
    p.addLineSegment (Line<float> (0.0f, 0.0f, 0.0f, -radius), 0.2f * rw);
    g.fillPath (p, transform);
}

//==============================================================================
void ZEKLookAndFeel::drawResizableWindowBorder (Graphics& g, int w, int h, const BorderSize<int>&, ResizableWindow&)
{
    g.setColour (Colours::black);
    // The whole window frame is one black rounded rectangle, and the background fill above is
    // empty.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 5.0f);
}

void ZEKLookAndFeel::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int w, int h, int, int,
                                                 const Image*, bool)
{
    g.setColour (Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 10.0f);

    // Changing the window's colour or height inside paint would re-enter
    // layout; both are posted once per window instead. Only the first window
    // of the process gets the short title bar.
    auto& props = window.getProperties();
    // Once the property is set, later paints of this window return here without posting again.
    if (props.contains (titleBarPostedId))
        return;
    props.set (titleBarPostedId, true);

    // Reads and sets the static flag, so only the first window painted in the process asks for the
    // 15 px title bar.
    const bool setHeight = ! firstTitleBarHeightSet;
    firstTitleBarHeightSet = true;
    // Runs later on the message thread. The SafePointer turns into null if the window is deleted
    // before then, and the change is skipped.
    MessageManager::callAsync ([safe = Component::SafePointer<DocumentWindow> (&window), setHeight]
    {
        if (auto* win = safe.getComponent())
        {
            win->setBackgroundColour (Colours::black);
            if (setHeight)
                win->setTitleBarHeight (15);
        }
    });
}

Button* ZEKLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Returns a new button that the caller takes ownership of. Any other button type gets nullptr,
    // meaning no button.
    switch (buttonType)
    {
        case DocumentWindow::minimiseButton: return new ZEKMinimiseWindowButton ("minimise");
        case DocumentWindow::maximiseButton: return new ZEKMaximiseWindowButton ("maximise");
        case DocumentWindow::closeButton:    return new ZEKCloseWindowButton ("close");
        default:                             return nullptr;
    }
}

//==============================================================================
void ZEKLookAndFeel::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path shape;
    // The shape is built in active-area coordinates and then moved into place. The shadow is drawn
    // first so that the fill covers its inner part.
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);
    const auto active = button.getActiveArea();
    shape.applyTransform (AffineTransform::translation ((float) active.getX(), (float) active.getY()));

    DropShadow (Colours::black.withAlpha ((uint8) 0x7F), 2, { 0, 1 }).drawForPath (g, shape);

    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void ZEKLookAndFeel::createTabButtonShape (TabBarButton& button, Path& p, bool, bool)
{
    const auto active = button.getActiveArea();
    const float w = (float) active.getWidth(), h = (float) active.getHeight();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool sideways = orientation == TabbedButtonBar::TabsAtLeft || orientation == TabbedButtonBar::TabsAtRight;
    const float indent = (float) getTabButtonOverlap ((int) (sideways ? w : h));
    // The narrow edge faces away from the content. The base extends o=4 px past both ends and
    // outward, so it blends into the tab bar. Example: top tabs w=80, h=24 have a base from (−4,
    // 28) to (84, 28), with corners then rounded by 3 px.
    const float o = 4.0f;

    switch (orientation)
    {
        case TabbedButtonBar::TabsAtBottom:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (indent, h);
            p.lineTo (w - indent, h);
            p.lineTo (w, 0.0f);
            p.lineTo (w + o, -o);
            p.lineTo (-o, -o);
            break;
        case TabbedButtonBar::TabsAtLeft:
            p.startNewSubPath (w, 0.0f);
            p.lineTo (0.0f, indent);
            p.lineTo (0.0f, h - indent);
            p.lineTo (w, h);
            p.lineTo (w + o, h + o);
            p.lineTo (w + o, -o);
            break;
        case TabbedButtonBar::TabsAtRight:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (w, indent);
            p.lineTo (w, h - indent);
            p.lineTo (0.0f, h);
            p.lineTo (-o, h + o);
            p.lineTo (-o, -o);
            break;
        case TabbedButtonBar::TabsAtTop:
        default:
            p.startNewSubPath (0.0f, h);
            p.lineTo (indent, 0.0f);
            p.lineTo (w - indent, 0.0f);
            p.lineTo (w, h);
            p.lineTo (w + o, h + o);
            p.lineTo (-o, h + o);
            break;
    }

    p.closeSubPath();
    p = p.createPathWithRoundedCorners (3.0f);
}

void ZEKLookAndFeel::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    g.setColour (palette (ZEKPalette::controlBackground));
    // A flat fill in the control background, with no dividers between columns.
    g.fillRect (0, 0, header.getWidth(), header.getHeight());
}

void ZEKLookAndFeel::drawTableHeaderColumn (Graphics& g, TableHeaderComponent& header, const String& columnName,
                                            int columnId, int width, int height, bool isMouseOver,
                                            bool isMouseDown, int columnFlags)
{
    // JUCE's highlight and sort arrow; only the text differs.
    ignoreUnused (columnId);
    const auto highlight = header.findColour (TableHeaderComponent::highlightColourId);
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    // Local coordinates inset 4 px at each side. A sort arrow takes a strip of height/2 off the
    // right, so the title never runs under it.
    Rectangle<int> area (width, height);
    area.reduce (4, 0);

    if ((columnFlags & (TableHeaderComponent::sortedForwards | TableHeaderComponent::sortedBackwards)) != 0)
    {
        Path arrow;
        // The apex at −0.8 points up for a forward sort and down for a backward one. It is scaled
        // to fit the strip with proportions kept.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, (columnFlags & TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f,
                           1.0f, 0.0f);
        g.setColour (Colour (0x99000000));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (header.findColour (TableHeaderComponent::textColourId));
    // The height is capped at 13 px or 0.65 of the header. Example: a 16 px header uses 10.4 px. A
    // minimum scale of 1.0 means the title is never squeezed.
    g.setFont (fonts().getColumnFont().withHeight (jmin (13.0f, (float) height * 0.65f)));
    g.drawFittedText (columnName, area, Justification::centredLeft, 1, 1.0f);
}
