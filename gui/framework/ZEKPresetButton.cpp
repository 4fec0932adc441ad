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
                                                       : ZEKPalette::colour (26));
    g.setColour (over ? ZEKPalette::colour (28) : ZEKPalette::colour (40));
    g.setFont (font);
    g.drawText (getButtonText(), 17, 1, w - 30, h, juce::Justification::centred, false);
}
