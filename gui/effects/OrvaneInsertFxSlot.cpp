#include "gui/effects/OrvaneInsertFxSlot.h"

#include "gui/effects/MouthFilterModule.h"
#include "gui/effects/OrvaneInsertFxEqPanels.h"
#include "gui/effects/OrvaneInsertFxKnobPanels.h"

OrvaneInsertFxSlot::OrvaneInsertFxSlot (ZEKEditorInterface* e, ViewPortListener* listener, int slotIdIn, int which)
    : ModuleSlot (e, listener, slotIdIn, true, false)
{
    if (which != 0 && which != 1)
        return;
    const int m = firstModule (which);
    addModule (new MouthFilterModule (e, m));
    addModule (new FuzzModule (e, m + 1));
    addModule (new OverdriveModule (e, m + 2));
    addModule (new ParamEqModule (e, m + 3));
    addModule (new ShelvingEqModule (e, m + 4));
    addModule (new PhaserFilterModule (e, m + 5));
    addModule (new CrusherModule (e, m + 6));
    addModule (new RingmodModule (e, m + 7));
}

OrvaneInsertFxSlot::~OrvaneInsertFxSlot() = default;
