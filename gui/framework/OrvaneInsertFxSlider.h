#pragma once

#include "gui/framework/FxSliderFrame.h"

// The level slider frame of an insert-effect panel.
class OrvaneInsertFxSlider : public FxSliderFrame
{
public:
    OrvaneInsertFxSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex)
        : FxSliderFrame (name, editor, parameterIndex) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneInsertFxSlider)
};
