/*
 * Fills an insert-effect slot with one panel per insert effect, made from a table of module type
 * and factory pairs. A compile-time check ties the table to the insert set: its length has to
 * equal numInsertEffects and entry k has to be the set's k-th module, so the slot's alternatives
 * line up with the engine's modules.
 */
#include "gui/effects/OrvaneInsertFxSlot.h"

#include "gui/effects/MouthFilterModule.h"
#include "gui/effects/OrvaneInsertFxEqPanels.h"
#include "gui/effects/OrvaneInsertFxKnobPanels.h"

#include <iterator>

namespace
{
// The panel of each insert effect, in the slot's order: the order of the
// insert set's modules.
struct InsertPanel
{
    int moduleType;
    // Allocates the panel with new; the slot takes it through addModule.
    OrvaneModuleComponent* (*make) (ZEKEditorInterface* editor, int moduleId);
};

template <typename Panel>
OrvaneModuleComponent* makeInsertPanel (ZEKEditorInterface* editor, int moduleId)
{
    return new Panel (editor, moduleId);
}

constexpr InsertPanel insertPanels[] = {
    { ModuleType::MouthFilter, makeInsertPanel<MouthFilterModule> },
    { ModuleType::FuzzDistortion, makeInsertPanel<FuzzModule> },
    { ModuleType::OverDrive, makeInsertPanel<OverdriveModule> },
    { ModuleType::ParamEq, makeInsertPanel<ParamEqModule> },
    { ModuleType::ShelvingEq, makeInsertPanel<ShelvingEqModule> },
    { ModuleType::PhaserFilter, makeInsertPanel<PhaserFilterModule> },
    { ModuleType::Crusher, makeInsertPanel<CrusherModule> },
    { ModuleType::RingMod, makeInsertPanel<RingmodModule> },
};

constexpr bool panelsFollowTheSet() noexcept
{
    // If entry 3 were ShelvingEq while the set's fourth module were the ParamEq one, this returns
    // false and the static_assert stops the build.
    if (std::size (insertPanels) != static_cast<size_t> (numInsertEffects))
        return false;
    for (int k = 0; k < numInsertEffects; ++k)
        if (ModuleId::insertEffect (1, insertPanels[k].moduleType) != ModuleId::firstInsertEffect (1) + k)
            return false;
    return true;
}

static_assert (panelsFollowTheSet(), "one panel per insert effect, in the order of the set's modules");
} // namespace

OrvaneInsertFxSlot::OrvaneInsertFxSlot (ZEKEditorInterface* e, ViewPortListener* listener, int slotIdIn, int which)
    : ModuleSlot (e, listener, slotIdIn, true, false)
{
    // Any which other than 0 or 1 leaves the slot without panels.
    if (which != 0 && which != 1)
        return;

    // which 0 passes set-1 module ids and which 1 set-2 ids; each panel compares its id with its
    // set-1 module to choose its rows.
    for (const auto& panel : insertPanels)
        addModule (panel.make (e, ModuleId::insertEffect (which + 1, panel.moduleType)));
}

OrvaneInsertFxSlot::~OrvaneInsertFxSlot() = default;
