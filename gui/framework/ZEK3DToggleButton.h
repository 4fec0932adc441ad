#pragma once

// The raised switch of the filter slot; its state shows only in its text.

#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKToggleButton.h"

class ZEK3DToggleButton : public ZEKToggleButton, public ZEKComponent
{
public:
    ZEK3DToggleButton (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                       const juce::String& offText, const juce::String& onText);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    float fontHeight = 13.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK3DToggleButton)
};
