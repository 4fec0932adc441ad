#pragma once

#include "gui/framework/FxSliderFrame.h"

// The level slider frame of a master-effect panel.
class OrvaneMasterFxSlider : public FxSliderFrame
{
public:
    OrvaneMasterFxSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex)
        : FxSliderFrame (name, editor, parameterIndex) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMasterFxSlider)
};
