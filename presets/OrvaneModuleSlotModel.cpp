/*
 * Models each module slot of the synthesizer as a list of alternative modules, one of them
 * current, plus an optional bypass module. setState keeps only the current alternative active
 * while the slot is on, and the bypass active while it is off. switchKind changes the current
 * alternative and moves its connections so the patch follows the slot. buildSlotModels makes one
 * model per slot from a fixed layout, starting at the first alternative with the layout's on
 * state, and stores it under its slot number.
 */
#include "presets/OrvaneModuleSlotModel.h"

#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleIds.h"

#include <vector>

int getDocumentSlotId (const juce::String& name) noexcept
{
    // This is a linear search by exact name; an unknown name gives -1.
    for (const auto& entry : documentSlots)
        if (name == entry.name)
            return entry.slot;
    return -1;
}

OrvaneModuleSlotModel::OrvaneModuleSlotModel (OrvaneSynthesizer* synth) : synthesizer (synth)
{
}

OrvaneModuleSlotModel::OrvaneModuleSlotModel (OrvaneSynthesizer* synth, int bypassModuleId)
    : hasBypass (true),
      bypassModule (synth != nullptr ? synth->getModuleIdentifier (bypassModuleId) : nullptr),
      synthesizer (synth)
{
}

void OrvaneModuleSlotModel::setState (bool on)
{
    if (synthesizer != nullptr)
    {
        // Every alternative is written each time, so whichever was active before is switched off.
        // Alternatives with no module are skipped.
        for (int i = 0; i < alternatives.size(); ++i)
            if (auto* module = alternatives.getUnchecked (i)->module)
                synthesizer->setModuleActive (module, (on && i == currentAlternative) ? 1 : 0);

        if (hasBypass && bypassModule != nullptr)
            synthesizer->setModuleActive (bypassModule, on ? 0 : 1);
    }

    // isOn is recorded even without a synthesizer, so the next switchKind applies it again.
    isOn = on;
}

namespace
{
// The oscillator slots' modules: every oscillator of every kind, in one run of ids.
constexpr int firstOscillatorId = ModuleId::wavetableOscillator (1);
// The first-to-last range forms a single block of oscillator ids only because of the adjacency
// that the assert below checks.
constexpr int lastOscillatorId = ModuleId::vpsOscillator (4);
static_assert (ModuleId::analogOscillator (1) == ModuleId::wavetableOscillator (4) + 1
                   && ModuleId::vpsOscillator (1) == ModuleId::analogOscillator (4) + 1,
               "the oscillators of the three kinds lie side by side");

bool isOscillatorId (int moduleId) noexcept
{
    // switchKind uses this to decide whether input connections on pins 0 and 1 also move.
    return moduleId >= firstOscillatorId && moduleId <= lastOscillatorId;
}

// Holds a connection's fields, taken before the record is removed, so the connection can be added
// again on the new module.
struct MovedConnection
{
    ModuleIdentifierBase* source;
    int sourcePin;
    int destinationPin;
    int slot;
    float amount;
};
} // namespace

void OrvaneModuleSlotModel::switchKind (int k)
{
    // Nothing happens for the same alternative or when either index is out of range.
    if (k == currentAlternative || ! isValidAlternative (k) || ! isValidAlternative (currentAlternative))
        return;

    auto* oldModule = alternatives.getUnchecked (currentAlternative)->module;
    auto* newModule = alternatives.getUnchecked (k)->module;

    // Without a synthesizer or either module, only the index and the on/off state change.
    if (synthesizer != nullptr && oldModule != nullptr && newModule != nullptr)
    {
        const int oldId = oldModule->moduleId;
        const auto& records = synthesizer->getConnectionRecords();

        // Connections from the old module move to the new one; the re-added
        // records go to the end of the list and have the new source, so the
        // scan never meets them again.
        for (int i = 0; i < records.size();)
        {
            auto* record = records.getUnchecked (i);
            // When a record moves, i is not advanced, so place i is read again after the removal.
            if (record->requestedSourceIdentifier == nullptr || record->requestedSourceIdentifier->moduleId != oldId)
            {
                ++i;
                continue;
            }

            // The fields are copied first because the record is not read again after it is
            // removed.
            const auto copy = *record;
            synthesizer->removeConnection (record);
            synthesizer->addConnection (newModule, copy.requestedSourceOutput, copy.destinationIdentifier,
                                        copy.destinationInput, copy.slot, copy.amount);
        }

        // An oscillator's pitch (0) and its second modulation input (1) follow
        // the slot; its other inputs stay on the old module.
        if (isOscillatorId (oldId))
        {
            // These gather the old oscillator's incoming connections on pin 0 and pin 1. They are
            // removed in this scan and added again below.
            std::vector<MovedConnection> pin0, pin1;

            for (int i = 0; i < records.size();)
            {
                auto* record = records.getUnchecked (i);
                const bool intoOld = record->destinationIdentifier != nullptr
                                     && record->destinationIdentifier->moduleId == oldId
                                     && (record->destinationInput == 0 || record->destinationInput == 1);
                if (! intoOld)
                {
                    ++i;
                    continue;
                }

                const MovedConnection moved { record->requestedSourceIdentifier, record->requestedSourceOutput,
                                              record->destinationInput, record->slot, record->amount };
                (moved.destinationPin == 0 ? pin0 : pin1).push_back (moved);
                synthesizer->removeConnection (record);
                // After each removal the scan starts again from the top. It ends when a full pass
                // finds no matching record.
                i = 0;
            }

            // A drop zone holds one connection: one a document left on the new,
            // inactive oscillator gives way to the connection the slot carries.
            for (const auto* list : { &pin0, &pin1 })
            {
                for (const auto& moved : *list)
                {
                    // For each moved connection, at most one record on the new module with the
                    // same pin and slot is removed before the add.
                    for (auto* record : records)
                        if (record->destinationIdentifier == newModule && record->destinationInput == moved.destinationPin
                            && record->slot == moved.slot)
                        {
                            synthesizer->removeConnection (record);
                            break;
                        }

                    // The connection keeps its requested source and output pin; only the
                    // destination module changes.
                    synthesizer->addConnection (moved.source, moved.sourcePin, newModule,
                                                moved.destinationPin, moved.slot, moved.amount);
                }
            }
        }
    }

    // The index changes even when nothing was moved. setState then makes the new alternative the
    // active one if the slot is on.
    currentAlternative = k;
    setState (isOn);
}

int OrvaneModuleSlotModel::findAlternativeOfType (int moduleType) const noexcept
{
    // The first alternative with that module type is returned, -1 when there is none.
    for (int i = 0; i < alternatives.size(); ++i)
        if (auto* module = alternatives.getUnchecked (i)->module)
            if (module->moduleType == moduleType)
                return i;
    return -1;
}

// The first alternative with that module id is returned, -1 when there is none.
int OrvaneModuleSlotModel::findAlternativeOfModule (int moduleId) const noexcept
{
    for (int i = 0; i < alternatives.size(); ++i)
        if (auto* module = alternatives.getUnchecked (i)->module)
            if (module->moduleId == moduleId)
                return i;
    return -1;
}

//==============================================================================
namespace
{
struct SlotLayout
{
    int slot;
    std::vector<int> alternatives;   // ModuleIds in alternative order
    int bypass;                      // ModuleId, -1 without bypass
    bool startsOn;
};

// Builds count consecutive ids, e.g. range (10, 3) gives 10, 11, 12.
std::vector<int> range (int first, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back (first + i);
    return ids;
}

std::vector<SlotLayout> slotLayouts()
{
    std::vector<SlotLayout> layouts;

    // Slots 1 to 4 list the analog oscillator first, so each starts as analog.
    for (int k = 1; k <= 4; ++k)
        layouts.push_back ({ k, { ModuleId::analogOscillator (k), ModuleId::wavetableOscillator (k),
                                  ModuleId::vpsOscillator (k) }, -1, false });

    layouts.push_back ({ 5, { ModuleId::noise }, -1, false });
    layouts.push_back ({ 6, { ModuleId::feedback }, -1, false });
    layouts.push_back ({ 7, { ModuleId::mixer }, -1, true });
    // Both insert slots offer the same number of effects, each from its own block of ids.
    layouts.push_back ({ 8, range (ModuleId::firstInsertEffect (1), numInsertEffects), ModuleId::insertBypass1, false });
    layouts.push_back ({ 9, range (ModuleId::firstInsertEffect (2), numInsertEffects), ModuleId::insertBypass2, false });
    layouts.push_back ({ 10, { ModuleId::singleFilter, ModuleId::dualFilter }, ModuleId::filterBypass, false });

    for (int k = 1; k <= 5; ++k)
        layouts.push_back ({ 10 + k, { ModuleId::envelope (k), ModuleId::lfo (k), ModuleId::sequencer (k) }, -1,
                             false });

    // The master effect sets take slots 17 onward, one per set, each with its own stereo bypass.
    for (int set = 1; set <= numMasterEffectSets; ++set)
        layouts.push_back ({ 16 + set, range (ModuleId::firstMasterEffect (set), numMasterEffects),
                             ModuleId::stereoBypass (set), false });
    layouts.push_back ({ 20, { ModuleId::vca }, -1, true });
    layouts.push_back ({ 21, { ModuleId::arpeggiator }, -1, true });

    // The note voice's keyboard follow comes last, after every other slot.
    layouts.push_back ({ 16, { ModuleId::noteKeyboardFollow }, -1, true });
    return layouts;
}
} // namespace

SlotModelTable buildSlotModels (OrvaneSynthesizer& synthesizer)
{
    SlotModelTable models;

    for (const auto& layout : slotLayouts())
    {
        // The bypass constructor is only used for layouts that name a bypass id.
        auto model = layout.bypass >= 0 ? std::make_unique<OrvaneModuleSlotModel> (&synthesizer, layout.bypass)
                                        : std::make_unique<OrvaneModuleSlotModel> (&synthesizer);

        for (const int id : layout.alternatives)
        {
            auto* alternative = new ModuleAlternative();
            // An identifier that comes back null is still kept as an alternative; setState and the
            // finders skip it.
            alternative->module = synthesizer.getModuleIdentifier (id);
            model->alternatives.add (alternative);
        }

        model->currentAlternative = 0;
        // The state is applied at once, so the engine's module activity matches each model as soon
        // as it is built.
        model->setState (layout.startsOn);
        // Each model is stored at its slot number, which does not follow the layout order.
        models[(size_t) layout.slot] = std::move (model);
    }

    return models;
}
