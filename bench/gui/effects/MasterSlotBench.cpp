// One paint of a master-effect slot, its shown panel and header included,
// into an image at scale 1: what the "effects" page costs per slot redraw.

#include "bench/gui/effects/DisplayBenchEditor.h"
#include "gui/effects/OrvaneMasterFxSlot.h"

namespace
{
void BM_PaintMasterSlot (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    OrvaneMasterFxSlot slot (&editor, 17, 0);
    slot.setBounds (0, 0, 351, 201);
    // 2: the echo (sync, time slider, fourteen zones, three knobs); 0: the phaser.
    slot.setActiveModule ((int) state.range (0), true);
    displaybench::paintRepeatedly (state, slot);
}
BENCHMARK (BM_PaintMasterSlot)->Arg (2)->Arg (0)->Unit (benchmark::kMicrosecond);
} // namespace
