#pragma once

#include "gui/framework/ZEKBrowserRingButton.h"

// The delete button of a preset; it looks like the browser's delete button.
class ZEKBrowserDelPresetButton : public ZEKBrowserRingButton
{
public:
    explicit ZEKBrowserDelPresetButton (const juce::String& name) : ZEKBrowserRingButton (name, false) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserDelPresetButton)
};
