#pragma once

// The outlined switch of the toolbar and the preset browser. Owners set its
// texts and colours through the public fields before the first paint; its
// owner listens to its clicks.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK2dToggleButton : public juce::ToggleButton
{
public:
    explicit ZEK2dToggleButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Font font;
    bool useStateTexts = false;
    float fontHeight = 13.0f;  // applied once, in the constructor
    juce::String onText;
    juce::String offText;
    juce::Colour textColour { 0xFFFFFFFF };
    bool customTextColours = false;
    bool customBorderColours = false;
    bool customFillColours = false;
    juce::Colour textOnColour { 0x00000000 };
    juce::Colour textOffColour { 0x00000000 };
    juce::Colour borderOverColour { 0x00000000 };
    juce::Colour borderColour { 0x00000000 };
    juce::Colour fillColour { 0x00000000 };
    juce::Colour fillOverColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK2dToggleButton)
};
