#pragma once

#include "framework/ModuleIds.h"
#include "gui/slots/ModuleSlot.h"

// An insert-effect slot of the note voice: INSERTFX1 (which 0) or INSERTFX2
// (which 1), each holding a panel per insert effect in the slot model's order.
// Any other `which` builds no panels.
class OrvaneInsertFxSlot : public ModuleSlot
{
public:
    OrvaneInsertFxSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener, int slotId, int which);
    ~OrvaneInsertFxSlot() override;

    static constexpr int numEffects = numInsertEffects;
    // The first engine module of each set; the panels follow in slot order.
    static constexpr int firstModule (int which) noexcept { return ModuleId::firstInsertEffect (which == 0 ? 1 : 2); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneInsertFxSlot)
};
