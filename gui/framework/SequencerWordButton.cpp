/*
 * Draws a fixed word in a 13-pixel label font with no background. The colour depends only on the
 * module state and hover; pressing changes nothing.
 */
#include "gui/framework/SequencerWordButton.h"

#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKFontManager.h"

SequencerWordButton::SequencerWordButton (const juce::String& name, const juce::String& w, juce::Justification j)
    : juce::Button (name), word (w), wordJustification (j)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getLabelFont().withHeight (13.0f);
}

void SequencerWordButton::paintButton (juce::Graphics& g, bool over, bool)
{
    g.setFont (font);
    if (! moduleEnabled)
        g.setColour (juce::Colour (0xFF2A2A2A));
    else
        g.setColour (juce::Colours::white.withAlpha (alphaByte (moduleAlpha * 0.3f + (over ? 0.7f : 0.2f))));
    g.drawText (word, 0, 0, getWidth(), getHeight(), wordJustification, false);
}
