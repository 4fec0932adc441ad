#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

class ModuleIdentifierBase;
class OrvaneSynthesizer;

// Module slots: 1-4 OSC1-4, 5 NOISE, 6 FEEDBACK, 7 mixer, 8-9 INSERTFX1-2,
// 10 FILTER, 11-15 MODULATION1-5, 16 keyboard follow, 17-19 MASTERFX1-3,
// 20 VCA, 21 arpeggiator. Id 0 has no slot.
namespace ModuleSlotId
{
constexpr int first = 1;
constexpr int last = 21;
constexpr int count = 22;   // table size, index 0 unused

constexpr bool isValid (int slot) noexcept { return slot >= first && slot <= last; }
} // namespace ModuleSlotId

// The 17 slots a preset document names, in document order.
struct DocumentSlot
{
    const char* name;
    int slot;
};

inline constexpr DocumentSlot documentSlots[] = {
    { "OSC1", 1 }, { "OSC2", 2 }, { "OSC3", 3 }, { "OSC4", 4 },
    { "NOISE", 5 }, { "FEEDBACK", 6 },
    { "INSERTFX1", 8 }, { "INSERTFX2", 9 }, { "FILTER", 10 },
    { "MODULATION1", 11 }, { "MODULATION2", 12 }, { "MODULATION3", 13 }, { "MODULATION4", 14 }, { "MODULATION5", 15 },
    { "MASTERFX1", 17 }, { "MASTERFX2", 18 }, { "MASTERFX3", 19 }
};

// The slot id of a document slot name (exact comparison), else -1.
int getDocumentSlotId (const juce::String& name) noexcept;

// One module a slot can hold, and whether its values were last taken from
// (or saved to) a snapshot.
struct ModuleAlternative
{
    ModuleIdentifierBase* module = nullptr;   // the engine's, not owned
    bool usesSnapshot = false;
    juce::String snapshotName;
};

// Which alternative a slot holds and whether it is on. On: exactly the
// current alternative's module is active and the bypass (if any) inactive.
// Off: no alternative is active and the bypass is active. Message thread only.
class OrvaneModuleSlotModel
{
public:
    explicit OrvaneModuleSlotModel (OrvaneSynthesizer* synthesizer);
    OrvaneModuleSlotModel (OrvaneSynthesizer* synthesizer, int bypassModuleId);

    // Switches the engine's modules to the state and records it.
    void setState (bool on);

    // Makes alternative k current, moving the slot's modulation connections
    // to its module: those from the old module and, for oscillators, those
    // into inputs 0 and 1 (each replacing a connection already in the same
    // drop zone of the new module). The same alternative, or one outside the
    // model, changes nothing.
    void switchKind (int k);

    bool isValidAlternative (int k) const noexcept { return k >= 0 && k < alternatives.size(); }

    // The index of the first alternative of that module type or ModuleId; -1 when none.
    int findAlternativeOfType (int moduleType) const noexcept;
    int findAlternativeOfModule (int moduleId) const noexcept;

    juce::OwnedArray<ModuleAlternative> alternatives;
    int currentAlternative = 0;
    bool isOn = false;
    bool hasBypass = false;
    ModuleIdentifierBase* bypassModule = nullptr;   // the engine's, not owned
    OrvaneSynthesizer* synthesizer = nullptr;       // not owned

    JUCE_DECLARE_NON_COPYABLE (OrvaneModuleSlotModel)
};

using SlotModelTable = std::array<std::unique_ptr<OrvaneModuleSlotModel>, ModuleSlotId::count>;

// The 21 slot models over the synthesizer's modules, alternatives in slot
// order, each at alternative 0 and in its start state (mixer, keyboard
// follow, VCA and arpeggiator on, every other slot off, so the bypasses are
// active), set in the order 1-15, 17-21, 16. Calls no listener.
SlotModelTable buildSlotModels (OrvaneSynthesizer& synthesizer);
