/*
 * An outlined switch that draws an optional rounded fill, a stroked outline and centred text. Each
 * of three flags swaps in its own pair of custom colours for fill, outline or text, and otherwise
 * a default is used. useStateTexts shows onText or offText in place of the button text.
 */
#include "gui/framework/ZEK2dToggleButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

ZEK2dToggleButton::ZEK2dToggleButton (const juce::String& name)
    : juce::ToggleButton (name)
{
    // Neither Tab nor a click gives this switch keyboard focus.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getButtonFont().withHeight (fontHeight);
}

void ZEK2dToggleButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool on = getToggleState();

    // Without custom fill colours nothing fills the body, and the parent shows through.
    if (customFillColours)
    {
        g.setColour (over ? fillOverColour : fillColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.5f);
    }

    // By default the outline is translucent white under the mouse and the palette's control
    // background otherwise.
    juce::Colour outline = over ? juce::Colours::white.withAlpha ((juce::uint8) 0x33)
                                : ZEKPalette::colour (ZEKPalette::controlBackground);
    if (customBorderColours)
        outline = over ? borderOverColour : borderColour;
    widgetdrawing::strokeRoundedOutline (g, w, h, outline);

    // In the off state the default text colour is drawn at alpha 0x7F, about half opacity.
    juce::Colour text = on ? textColour : textColour.withAlpha ((juce::uint8) 0x7F);
    if (customTextColours)
        text = on ? textOnColour : textOffColour;
    g.setColour (text);
    g.setFont (font);
    // With useStateTexts on, empty onText or offText strings draw nothing.
    const juce::String shown = useStateTexts ? (on ? onText : offText) : getButtonText();
    g.drawText (shown, 0, 0, w, h, juce::Justification::centred, false);
}
