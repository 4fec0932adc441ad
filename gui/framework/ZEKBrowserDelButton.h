#pragma once

#include "gui/framework/ZEKBrowserRingButton.h"

// The preset browser's delete button.
class ZEKBrowserDelButton : public ZEKBrowserRingButton
{
public:
    explicit ZEKBrowserDelButton (const juce::String& name) : ZEKBrowserRingButton (name, false) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserDelButton)
};
