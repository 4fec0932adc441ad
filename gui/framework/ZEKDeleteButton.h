#pragma once

// The clear button of the preset search field: without a picture it paints
// nothing and only takes clicks.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKDeleteButton : public juce::Button
{
public:
    explicit ZEKDeleteButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKDeleteButton)
};
