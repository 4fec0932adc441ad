/*
 * A raised grey text button. Each paint draws a near-black rim, a body shaded by state and centred
 * text. Only pressing lights the text; hover changes only the body.
 */
#include "gui/framework/ZEK3dButton.h"

#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

ZEK3dButton::ZEK3dButton (const juce::String& name)
    : juce::TextButton (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Neither Tab nor a click gives this button keyboard focus, and the font is built once here.
    font = getDefaultFontManager().getSmallButtonFont().withHeight (fontHeight);
}

void ZEK3dButton::useSmallFont()
{
    // Swaps both the font family and the height, and nothing in this class switches back.
    fontHeight = 11.0f;
    font = getDefaultFontManager().getLabelFont().withHeight (fontHeight);
}

void ZEK3dButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colour (0xFF070707));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
    // Pressed takes precedence over hover, and hover over normal, in fixed colours.
    g.setColour (down ? juce::Colour (0xFF3E3E3E) : (over ? juce::Colour (0xFF353535) : juce::Colour (0xFF232323)));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 3.0f);
    g.setFont (font);
    // The text takes the palette's text colour only while pressed.
    g.setColour (down ? ZEKPalette::colour (ZEKPalette::text) : juce::Colour (0xFF999999));
    g.drawText (getButtonText(), 0, 0, w, h, juce::Justification::centred, false);
}
