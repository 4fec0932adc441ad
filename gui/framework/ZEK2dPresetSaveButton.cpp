/*
 * A text button drawn as a thin slanted bar in the accent colour at its left, followed by its
 * label. The text colour depends on hover, enabled and pressed state, and the font is fixed at
 * construction.
 */
#include "gui/framework/ZEK2dPresetSaveButton.h"

#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

ZEK2dPresetSaveButton::ZEK2dPresetSaveButton (const juce::String& name)
    : juce::TextButton (name)
{
    // Neither Tab nor a click gives this button keyboard focus.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getPresetSaveFont();
}

void ZEK2dPresetSaveButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    juce::Path slash;
    // A one-pixel-wide slanted bar from y 6 to 15 in absolute pixels; it does not scale with the
    // button's size.
    slash.startNewSubPath (3.0f, 6.0f);
    slash.lineTo (4.0f, 6.0f);
    slash.lineTo (2.0f, 15.0f);
    slash.lineTo (1.0f, 15.0f);
    slash.closeSubPath();
    g.setColour (ZEKPalette::colour (ZEKPalette::accent));
    g.fillPath (slash);

    // Hover sets the base colour, a disabled state overrides it, and a press overrides both.
    juce::Colour text = over ? ZEKPalette::colour (ZEKPalette::text) : ZEKPalette::colour (ZEKPalette::idleText);
    if (! isEnabled())
        text = ZEKPalette::colour (ZEKPalette::accent);
    if (down)
        text = ZEKPalette::colour (ZEKPalette::text).brighter (1.0f);
    g.setColour (text);
    g.setFont (font);
    // The text starts at x 9, past the bar; taking 2 off the height lifts the centred line by one
    // pixel.
    g.drawText (getButtonText(), 9, 0, getWidth() - 5, getHeight() - 2, juce::Justification::centredLeft, false);
}
