#include "gui/effects/OrvaneFilterSlot.h"

#include "gui/effects/DualFilterModule.h"
#include "gui/effects/SimpleFilterModule.h"

OrvaneFilterSlot::OrvaneFilterSlot (ZEKEditorInterface* e, ViewPortListener* listener)
    : ModuleSlot (e, listener, slotNumber, true, false)
{
    // In the order of the slot model's alternatives (modules 29, 30).
    addModule (new SimpleFilterModule (e));
    addModule (new DualFilterModule (e));
}

OrvaneFilterSlot::~OrvaneFilterSlot() = default;
