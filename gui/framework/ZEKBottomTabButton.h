#pragma once

// One tab of the bottom bar that opens a drawer page. Its body and arrow
// show only while the panel selector raises its alpha; its text never fades.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKBottomTabButton : public juce::ToggleButton, public ZEKComponent
{
public:
    explicit ZEKBottomTabButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    static juce::Colour textColourFor (bool toggled, bool over);

    juce::Image arrowImage;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBottomTabButton)
};
