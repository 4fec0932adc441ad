#pragma once

#include "gui/framework/BrowserRingButton.h"

// The delete button of a preset; it looks like the browser's delete button.
class ZEKBrowserDelPresetButton : public BrowserRingButton
{
public:
    explicit ZEKBrowserDelPresetButton (const juce::String& name) : BrowserRingButton (name, false) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserDelPresetButton)
};
