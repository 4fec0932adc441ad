#pragma once

#include "gui/framework/OrvaneFxSliderFrame.h"

// The level slider frame of an insert-effect panel.
class OrvaneInsertFxSlider : public OrvaneFxSliderFrame
{
public:
    OrvaneInsertFxSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex)
        : OrvaneFxSliderFrame (name, editor, parameterIndex) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneInsertFxSlider)
};
