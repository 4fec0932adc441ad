#pragma once

// A framed switch whose on state shows in a lighter body and yellow text.

#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKToggleButton.h"

class Orvane2dToggleButton : public ZEKToggleButton, public ZEKComponent
{
public:
    Orvane2dToggleButton (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                          const juce::String& offText, const juce::String& onText);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    float textHeight = 7.0f;  // owners write it; the drawing keeps its own font

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Orvane2dToggleButton)
};
