/*
 * Draws a label in the product's font and colours. Unless a custom colour is chosen, its text
 * fades with the module alpha.
 */
#include "gui/framework/OrvaneLabel.h"

#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

OrvaneLabel::OrvaneLabel (const juce::String& name, const juce::String& text, juce::Justification justification,
                          bool multi, float height)
    : juce::Label (name, text), multiLine (multi), fontHeight (height)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setColour (juce::Label::textColourId, ZEKPalette::colour (ZEKPalette::labelText));
    setFont (getDefaultFontManager().getLabelFont().withHeight (fontHeight));
    setJustificationType (justification);
}

void OrvaneLabel::setCustomColour (juce::Colour colour, bool use)
{
    // The Label's own text colour is set too, though paint draws with getTextDrawColour.
    setColour (juce::Label::textColourId, colour);
    customColour = colour;
    useCustomColour = use;
}

juce::Colour OrvaneLabel::getTextDrawColour() const
{
    if (useCustomColour)
        return customColour;
    // Alpha is 0.1 at moduleAlpha 0 and 0.7 at 1.
    return ZEKPalette::colour (ZEKPalette::labelText)
        .withAlpha (alphaByte ((float) ((double) moduleAlpha * 0.6 + 0.1)));
}

void OrvaneLabel::paint (juce::Graphics& g)
{
    g.setColour (getTextDrawColour());
    g.setFont (getFont().withHeight (fontHeight));
    // Multi-line text wraps to at most 10 lines; a single line is inset 3 px at the sides and 1 px
    // at top and bottom.
    if (multiLine)
        g.drawFittedText (getText(), 0, 0, getWidth(), getHeight(), getJustificationType(), 10, minimumHorizontalScale);
    else
        g.drawText (getText(), 3, 1, getWidth() - 6, getHeight() - 2, getJustificationType(), false);
}
