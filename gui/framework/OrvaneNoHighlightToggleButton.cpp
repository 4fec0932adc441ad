/*
 * Paints a framed toggle whose text stays one fixed grey while its module is enabled, so being on
 * never highlights it. Only the body reacts, to hover and to press.
 */
#include "gui/framework/OrvaneNoHighlightToggleButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

OrvaneNoHighlightToggleButton::OrvaneNoHighlightToggleButton (const juce::String& name, ZEKEditorInterface* e, int index,
                                                              const juce::String& offText, const juce::String& onText)
    : ZEKToggleButton (name, e, index, offText, onText)
{
    // The default manager's small button font, set to 11 pixels.
    font = getDefaultFontManager().getSmallButtonFont().withHeight (11.0f);
}

void OrvaneNoHighlightToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    widgetdrawing::drawFramedBody (g, getWidth(), getHeight(),
                                   widgetdrawing::switchBody (isMouseButtonDown (false), isMouseOver (false)));
    // When the module is disabled, the text alpha is moduleAlpha x 0.2 + 0.1: 0.1 at alpha 0 and
    // 0.3 at alpha 1.
    g.setColour (moduleEnabled ? juce::Colour (0xFF9D9D9D) : widgetdrawing::fadedWhite (moduleAlpha, 0.2f));
    g.setFont (font);
    g.drawText (getButtonText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, false);
}
