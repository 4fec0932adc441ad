/*
 * A text button that shows its text left-aligned with a chevron image at the right edge. Both are
 * drawn in one colour taken from the module state in ZEKComponent. Paint ignores hover and press,
 * so only moduleEnabled and moduleAlpha change how it looks.
 */
#include "gui/framework/ZEK3DArrowButton.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKFontManager.h"

ZEK3DArrowButton::ZEK3DArrowButton (const juce::String& name)
    : juce::TextButton (name)
{
    refuseKeyboardFocus (*this);
    font = getDefaultFontManager().getButtonFont().withHeight (fontHeight);
    arrowImage = juce::ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
}

juce::Colour ZEK3DArrowButton::getDrawColour() const
{
    // A disabled module draws in a fixed colour, whatever moduleAlpha is.
    if (! moduleEnabled)
        return juce::Colour (0xFF2E2E2E);
    // Maps moduleAlpha 0..1 to opacity 0.3..0.7; for example, 0.5 gives 0.5 and 1 gives 0.7.
    return juce::Colours::white.withAlpha (alphaByte (moduleAlpha * 0.4f + 0.3f));
}

void ZEK3DArrowButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const int iw = arrowImage.getWidth();
    g.setColour (getDrawColour());
    g.setFont (font);
    // With w 100 and a 16-pixel-wide image, the text box spans x 4 to 90 and the half-size chevron
    // spans x 88 to 96.
    g.drawText (getButtonText(), 4, 1, w + 2 - iw, h - 2, juce::Justification::centredLeft, false);
    if (arrowImage.isValid())
        g.drawImage (arrowImage, w - 4 - iw / 2, 4, iw / 2, arrowImage.getHeight() / 2, 0, 0, iw, arrowImage.getHeight(), true);
}
