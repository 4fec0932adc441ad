#pragma once

#include "gui/framework/OrvaneFxSliderFrame.h"

// The level slider frame of a master-effect panel.
class OrvaneMasterFxSlider : public OrvaneFxSliderFrame
{
public:
    OrvaneMasterFxSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex)
        : OrvaneFxSliderFrame (name, editor, parameterIndex) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMasterFxSlider)
};
