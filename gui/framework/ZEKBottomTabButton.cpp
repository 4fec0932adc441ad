/*
 * Paints one tab of the bottom bar. The body is a panel-coloured shape and the arrow is half as
 * strong. Both take their alpha from moduleAlpha, which starts at 0, so they stay hidden until the
 * owner raises it. The text colour depends only on the toggle and hover state and ignores the
 * alpha.
 */
#include "gui/framework/ZEKBottomTabButton.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

ZEKBottomTabButton::ZEKBottomTabButton (const juce::String& name)
    : juce::ToggleButton (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Starts fully faded, so a new tab shows only its text.
    ZEKComponent::setModuleAlpha (0.0f);
    font = getDefaultFontManager().getTabFont();
    arrowImage = juce::ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
}

juce::Colour ZEKBottomTabButton::textColourFor (bool toggled, bool over)
{
    if (toggled)
        return juce::Colour (over ? 0xFFE1E1E1 : 0xFFDDDDDD);
    return juce::Colour (over ? 0xFFDDDDDD : 0xFFB2B2B2);
}

void ZEKBottomTabButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::panelBackground).withAlpha (alphaByte (moduleAlpha)));
    // Ends 4 px above the bottom. The square fill below covers the top corners, so only the bottom
    // corners stay rounded.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) (h - 4), 5.0f);
    g.fillRect (0, 0, w, h - 10);

    if (arrowImage.isValid())
    {
        g.setColour (juce::Colours::white.withAlpha (alphaByte (moduleAlpha * 0.5f)));
        // A pressed tab draws the arrow one pixel lower.
        const int y = h / 2 - (down ? 2 : 3);
        // Draws the arrow at half the image's pixel size.
        g.drawImage (arrowImage, w - 18, y, arrowImage.getWidth() / 2, arrowImage.getHeight() / 2,
                     0, 0, arrowImage.getWidth(), arrowImage.getHeight());
    }

    g.setColour (textColourFor (getToggleState(), over));
    g.setFont (font);
    g.drawText (getButtonText(), 8, 2, w, h - 3, juce::Justification::left, false);
}
