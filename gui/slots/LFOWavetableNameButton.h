#pragma once

// The small arrow at a wave display's corner that opens the shape grid:
// a 20 x 10 button drawing only a down-pointing triangle.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LFOWavetableNameButton : public ZEKComponent, public juce::Button
{
public:
    explicit LFOWavetableNameButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOWavetableNameButton)
};
