/*
 * Differs from the ring button only in passing false, which the new-preset button passes as true.
 */
#pragma once

#include "gui/framework/BrowserRingButton.h"

// The preset browser's delete button.
class ZEKBrowserDelButton : public BrowserRingButton
{
public:
    explicit ZEKBrowserDelButton (const juce::String& name) : BrowserRingButton (name, false) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserDelButton)
};
