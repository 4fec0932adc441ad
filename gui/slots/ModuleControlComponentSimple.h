#pragma once

#include "gui/slots/ModuleControlComponent.h"

// A header strip without a slot, for titled groups of the drawer pages: its
// listeners hear "buttonOn" / "buttonOff" from the power symbol and an empty
// message from the title. The name it is built with is its component name and
// its first title; the pages then give it the title it shows.
class ModuleControlComponentSimple : public ModuleControlComponent,
                                     public juce::ActionBroadcaster
{
public:
    ModuleControlComponentSimple (const juce::String& name, ZEKEditorInterface* owner, bool hasEnableButton);

    void buttonClicked (juce::Button* button) override;

    // The toggle only; the title keeps its alpha.
    void setModuleEnabled (bool on) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleControlComponentSimple)
};
