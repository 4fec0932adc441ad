/*
 * Builds two toggle buttons in a 35 x 33 rounded frame and forwards module fade and enable calls
 * to both; the frame itself keeps no such state.
 */
#include "gui/framework/OrvaneDualToggleButton_V2.h"

OrvaneDualToggleButton_V2::OrvaneDualToggleButton_V2 (ZEKEditorInterface* editor, int upperIndex, int lowerIndex,
                                                      const juce::String& upperName, const juce::String& lowerName)
{
    // A press on the frame's gaps does not take the keys.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    upperToggle = std::make_unique<OrvaneToggleButton_V2> (upperName, editor, upperIndex);
    upperToggle->style = 1;
    addAndMakeVisible (*upperToggle);
    // Each switch is 33 x 15 with a 1 px border: the upper one ends at 16, the lower starts at 17
    // and ends at 32, inside the 33-high frame.
    upperToggle->setBounds (1, 1, 33, 15);
    lowerToggle = std::make_unique<OrvaneToggleButton_V2> (lowerName, editor, lowerIndex);
    lowerToggle->style = 2;
    addAndMakeVisible (*lowerToggle);
    lowerToggle->setBounds (1, 17, 33, 15);
}

OrvaneDualToggleButton_V2::~OrvaneDualToggleButton_V2() = default;

void OrvaneDualToggleButton_V2::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF070707));
    g.fillRoundedRectangle (0.0f, 0.0f, 35.0f, 33.0f, 3.0f);
}

void OrvaneDualToggleButton_V2::setModuleAlpha (float alpha)
{
    upperToggle->setModuleAlpha (alpha);
    lowerToggle->setModuleAlpha (alpha);
}

void OrvaneDualToggleButton_V2::setModuleEnabled (bool enabled)
{
    upperToggle->setModuleEnabled (enabled);
    lowerToggle->setModuleEnabled (enabled);
}
