/*
 * Draws a black diagonal cross as a small button that never takes keyboard focus, so a click
 * leaves the keys with the notes.
 */
#include "gui/framework/MidiLearnRemoveButton.h"

MidiLearnRemoveButton::MidiLearnRemoveButton() : juce::Button ("Remove Button")
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void MidiLearnRemoveButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (0xFF000000));
    g.drawLine (1.0f, 1.0f, 6.0f, 6.0f, 2.0f);
    g.drawLine (1.0f, 6.0f, 6.0f, 1.0f, 2.0f);
}
