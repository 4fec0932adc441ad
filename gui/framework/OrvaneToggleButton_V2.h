#pragma once

// The small switch of the oscillator, master-effect and keyboard panels: a
// fixed 35 x 17 frame (or none inside a dual switch), yellow text when on.

#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKToggleButton.h"

class OrvaneToggleButton_V2 : public ZEKToggleButton, public ZEKComponent
{
public:
    OrvaneToggleButton_V2 (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex);
    OrvaneToggleButton_V2 (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                           const juce::String& offText, const juce::String& onText);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    int style = 0;  // 0 free-standing with its own frame; 1, 2 upper and lower of a dual switch

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneToggleButton_V2)
};
