#pragma once

// The toolbar's outlined button that shows the current preset's name.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPresetButton : public juce::TextButton
{
public:
    explicit ZEKPresetButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKPresetButton)
};
