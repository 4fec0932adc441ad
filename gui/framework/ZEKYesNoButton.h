#pragma once

// A plain switch of the voice and program settings that reads "yes" or "no";
// its owner listens to its clicks.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKYesNoButton : public juce::ToggleButton
{
public:
    explicit ZEKYesNoButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKYesNoButton)
};
