/*
 * Draws a header title and an optional half-size arrow picture. Positions come from layoutFor
 * according to layoutMode, and the colour from getDrawColour. Modes 0 to 3 are the layouts; any
 * other mode draws nothing. The constructor refuses keyboard focus and takes the arrow picture
 * from the image cache.
 */
#include "gui/framework/TextArrowButton.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

TextArrowButton::TextArrowButton (const juce::String& name)
    : juce::Button (name)
{
    refuseKeyboardFocus (*this);
    font = getDefaultFontManager().getArrowButtonFont();
    arrowImage = juce::ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
}

juce::Colour TextArrowButton::getDrawColour() const
{
    const float base = isMouseOver (false) ? 0.4f : 0.2f;
    // Under the mouse at moduleAlpha 0.5, the alpha is 0.4 + 0.3 = 0.7. At moduleAlpha 0 it stays
    // 0.2, so the text never vanishes.
    return ZEKPalette::colour (ZEKPalette::arrowButtonText).withAlpha (alphaByte (base + moduleAlpha * 0.6f));
}

TextArrowButton::Layout TextArrowButton::layoutFor (int mode, int w, int h) const
{
    const int iw = arrowImage.getWidth();
    Layout l;
    l.drawn = true;
    switch (mode)
    {
        case 0:
            l.text = { 0, 0, w - 13, h };
            // Mode 0 puts the arrow just after the text's measured width, rounded up, on the top
            // row.
            l.arrow = { (int) std::ceil (font.getStringWidthFloat (text)), 0 };
            break;
        case 1:
            l.text = { 0, 0, w, h };
            // Mode 1 puts the arrow a fixed 8 pixels from the right edge and 7 down.
            l.arrow = { w - 8, 7 };
            break;
        case 2:
            l.text = { 0, 0, w, h };
            l.justification = juce::Justification::centred;
            // Mode 2 makes the half-width picture end 4 pixels before the right edge.
            l.arrow = { w - iw / 2 - 4, 9 };
            break;
        case 3:
            // Mode 3 insets the text 3 pixels and leaves 25.5 pixels (truncated) on the right. The
            // arrow's half-width picture is centred on w - 14.25: with w 100 and an image width of
            // 16, the text is 71 wide and the arrow sits at x 81.
            l.text = { 3, 0, (int) ((double) w - 28.5), h };
            l.justification = juce::Justification::centred;
            l.arrow = { (int) ((double) w - 14.25 - iw / 4.0), 10 };
            break;
        default:
            l.drawn = false;
            break;
    }
    return l;
}

void TextArrowButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto colour = getDrawColour();
    g.setColour (colour);
    g.setFont (font);
    const auto l = layoutFor (layoutMode, getWidth(), getHeight());
    // When the mode draws nothing, the colour and font are still set on g.
    if (! l.drawn)
        return;
    g.drawText (text, l.text, l.justification, false);
    if (showArrow && arrowImage.isValid())
    {
        // Not tinted: the white picture at the colour's opacity.
        g.setOpacity (colour.getFloatAlpha());
        g.drawImage (arrowImage, l.arrow.x, l.arrow.y, arrowImage.getWidth() / 2, arrowImage.getHeight() / 2,
                     0, 0, arrowImage.getWidth(), arrowImage.getHeight());
    }
}
