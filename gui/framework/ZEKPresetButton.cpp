/*
 * Draws a text button as a rounded outline that lights up on hover, with the button text in the
 * preset-name font. Keyboard focus is turned off.
 */
#include "gui/framework/ZEKPresetButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

ZEKPresetButton::ZEKPresetButton (const juce::String& name)
    : juce::TextButton (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getPresetNameFont();
}

void ZEKPresetButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    widgetdrawing::strokeRoundedOutline (g, w, h, over ? juce::Colours::white.withAlpha ((juce::uint8) 0x33)
                                                       : ZEKPalette::colour (ZEKPalette::controlBackground));
    g.setColour (over ? ZEKPalette::colour (ZEKPalette::text) : ZEKPalette::colour (ZEKPalette::idleText));
    g.setFont (font);
    // The text box runs from x 17 to w - 13, so the centred name sits slightly right of the
    // button's centre.
    g.drawText (getButtonText(), 17, 1, w - 30, h, juce::Justification::centred, false);
}
