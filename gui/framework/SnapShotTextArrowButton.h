#pragma once

// The sub-preset button of a module panel: the loaded sub-preset's name with
// a small up-and-down arrow pair at the right edge.

#include "gui/framework/TextArrowButton.h"

class SnapShotTextArrowButton : public TextArrowButton
{
public:
    explicit SnapShotTextArrowButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Image downArrowImage;
    juce::Image upArrowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapShotTextArrowButton)
};
