/*
 * Differs from the ring button only in passing true, which the delete buttons pass as false.
 */
#pragma once

#include "gui/framework/BrowserRingButton.h"

// The preset browser's new-preset button.
class ZEKBrowserAddButton : public BrowserRingButton
{
public:
    explicit ZEKBrowserAddButton (const juce::String& name) : BrowserRingButton (name, true) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBrowserAddButton)
};
