/*
 * A parameter-bound switch, built on ZEKToggleButton, that draws a black rounded rim, a body
 * shaded by press and hover, and centred text. The text colour depends only on whether its module
 * is enabled, and fades with moduleAlpha when it is not.
 */
#include "gui/framework/ZEK3DToggleButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

ZEK3DToggleButton::ZEK3DToggleButton (const juce::String& name, ZEKEditorInterface* e, int index,
                                      const juce::String& offText, const juce::String& onText)
    : ZEKToggleButton (name, e, index, offText, onText)
{
    // The font is built once here, so a later change to fontHeight is not picked up.
    font = getDefaultFontManager().getButtonFont().withHeight (fontHeight);
}

void ZEK3DToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    // Press and hover are read from the component itself rather than from paintButton's arguments;
    // false leaves child components out.
    g.setColour (widgetdrawing::switchBody (isMouseButtonDown (false), isMouseOver (false)));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 3.0f);
    // An enabled module gives fixed grey text; otherwise a white fading with moduleAlpha, with 0.2
    // passed as well.
    g.setColour (moduleEnabled ? juce::Colour (0xFF9D9D9D) : widgetdrawing::fadedWhite (moduleAlpha, 0.2f));
    g.setFont (font);
    g.drawText (getButtonText(), 0, 0, w, h, juce::Justification::centred, false);
}
