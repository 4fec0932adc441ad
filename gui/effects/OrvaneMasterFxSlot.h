#pragma once

// One of the three master-effect slots (MASTERFX1..3, slot ids 17..19): the
// nine effect panels of its set, an on/off button, and the two column lines
// it draws behind the shown panel. It fills no background of its own.

#include "gui/slots/ModuleSlot.h"

class OrvaneMasterFxSlot : public ModuleSlot
{
public:
    // Set 0, 1 or 2; any other set leaves the slot without panels.
    OrvaneMasterFxSlot (ZEKEditorInterface* owner, int slotId, int setIndex);
    ~OrvaneMasterFxSlot() override;

    void paint (juce::Graphics& g) override;

    // The panels in menu order, for the page to reach them.
    const juce::OwnedArray<OrvaneModuleComponent>& getPanels() const noexcept { return panels; }

    static constexpr juce::uint32 lineOnColour = 0xFF111111;
    static constexpr juce::uint32 lineOffColour = 0xFF1C1C1C;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMasterFxSlot)
};
