/*
 * Builds a button that takes no focus. Its paint draws the picture, if one is set, at its own size
 * 2 px from the corner, filled with a faint white.
 */
#include "gui/framework/ZEKDeleteButton.h"

ZEKDeleteButton::ZEKDeleteButton (const juce::String& name)
    : juce::Button (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ZEKDeleteButton::paintButton (juce::Graphics& g, bool, bool)
{
    // drawImage with true fills the picture's alpha with this colour.
    g.setColour (juce::Colour (0x1EFFFFFF));
    if (image.isValid())
        g.drawImage (image, 2, 2, image.getWidth(), image.getHeight(), 0, 0, image.getWidth(), image.getHeight(), true);
}
