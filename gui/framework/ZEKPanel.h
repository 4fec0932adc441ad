#pragma once

// The base of the drawer pages. A page routes its knobs' value bubbles into
// the given parent when it overrides setValuePopupParent.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPanel : public juce::Component
{
public:
    ZEKPanel() = default;

    virtual void panelHook() {}
    virtual void setValuePopupParent (bool show, juce::Component* parent) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKPanel)
};
