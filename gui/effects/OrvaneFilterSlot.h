#pragma once

#include "gui/slots/ModuleSlot.h"

// The FILTER slot: the single filter (alternative 0) or the dual filter (1),
// with an on/off button and the module menu.
class OrvaneFilterSlot : public ModuleSlot
{
public:
    OrvaneFilterSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener);
    ~OrvaneFilterSlot() override;

    static constexpr int slotNumber = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneFilterSlot)
};
