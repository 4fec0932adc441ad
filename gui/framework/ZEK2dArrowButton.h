#pragma once

// The toolbar's "prev" and "next": a chevron alone, light under the mouse.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK2dArrowButton : public juce::Button, public ZEKComponent
{
public:
    ZEK2dArrowButton (const juce::String& name, int pointsUp);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Image downImage;
    juce::Image upImage;
    int pointsUp = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK2dArrowButton)
};
