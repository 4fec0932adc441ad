/*
 * Paints a button as a filled down-pointing triangle, darker while its module is off.
 */
#include "gui/slots/LFOWavetableNameButton.h"

LFOWavetableNameButton::LFOWavetableNameButton (const juce::String& name)
    : juce::Button (name)
{
    refuseKeyboardFocus (*this);
}

void LFOWavetableNameButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);
    juce::Path triangle;
    // In a 20 x 10 button the base runs from (5, 5) to (15, 5) and the tip is at (10, 10).
    triangle.addTriangle (cx - cy, cy, cx + cy, cy, cx, h);
    juce::ignoreUnused (w);
    g.setColour (moduleEnabled ? juce::Colour (0xFF505050) : juce::Colour (0xFF2C2C2C));
    g.fillPath (triangle);
}
