/*
 * Paints a framed switch from its toggle state. On uses a fixed dark body and the accent text
 * colour; off uses a body chosen by press and hover, with grey text.
 */
#include "gui/framework/Orvane2dToggleButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

Orvane2dToggleButton::Orvane2dToggleButton (const juce::String& name, ZEKEditorInterface* e, int index,
                                            const juce::String& offText, const juce::String& onText)
    : ZEKToggleButton (name, e, index, offText, onText)
{
    font = getDefaultFontManager().getSmallButtonFont().withHeight (11.0f);
}

void Orvane2dToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // Press and hover change only the off body.
    const auto body = on ? juce::Colour (0xFF353535) : widgetdrawing::switchBody (isMouseButtonDown (false), isMouseOver (false));
    widgetdrawing::drawFramedBody (g, getWidth(), getHeight(), body);
    g.setColour (on ? ZEKPalette::colour (ZEKPalette::accent) : juce::Colour (0xFF626262));
    g.setFont (font);
    // The text box starts 1 px left of the switch's edge.
    g.drawText (getButtonText(), -1, 0, getWidth(), getHeight(), juce::Justification::centred, false);
}
