#pragma once

#include "gui/framework/ZEKBrowserRingButton.h"

// The preset browser's new-preset button.
class ZEKBrowserAddButton : public ZEKBrowserRingButton
{
public:
    explicit ZEKBrowserAddButton (const juce::String& name) : ZEKBrowserRingButton (name, true) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserAddButton)
};
