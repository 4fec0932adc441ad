/*
 * A juce toggle that draws its own framed body with "yes" or "no"; clicking flips the state as for
 * any ToggleButton, and it never takes keyboard focus.
 */
#include "gui/framework/ZEKYesNoButton.h"

#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

ZEKYesNoButton::ZEKYesNoButton (const juce::String& name)
    : juce::ToggleButton (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ZEKYesNoButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // When off, the body follows press and hover; when on, it keeps one fixed body whatever the
    // mouse does.
    const auto body = on ? juce::Colour (0xFF353535) : widgetdrawing::switchBody (isMouseButtonDown (false), isMouseOver (false));
    widgetdrawing::drawFramedBody (g, getWidth(), getHeight(), body);
    g.setFont (getDefaultFontManager().getToggleTextFont().withHeight (11.0f));
    g.setColour (on ? ZEKPalette::colour (ZEKPalette::accent) : juce::Colour (0xFF626262));
    g.drawText (on ? "yes" : "no", 0, 0, getWidth(), getHeight(), juce::Justification::centred, false);
}
