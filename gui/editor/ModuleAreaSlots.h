#pragma once

// The module area's sixteen slots: where each one sits, and the one place
// where a placement becomes a slot component; likewise the keyboard-follow
// source handles of the bottom bar.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ViewPortListener;
class ZEKEditorInterface;

enum class SlotKind
{
    oscillator, noise, feedback, mixer, insertFx, filter, vca, modulation
};

struct SlotPlacement
{
    const char* name;     // as the slot's header names it
    SlotKind kind;
    int channel;          // oscillator 0..3, insert effect 0..1, modulation 0..4
    int slotId;           // ModuleSlotId
    int x, y, width, height;

    juce::Rectangle<int> bounds() const { return { x, y, width, height }; }
};

// In creation order; bounds in top-panel coordinates.
inline constexpr std::array<SlotPlacement, 16> moduleAreaPlacements { {
    { "OSC1", SlotKind::oscillator, 0, 1, 7, 0, 320, 100 },
    { "OSC2", SlotKind::oscillator, 1, 2, 7, 102, 320, 100 },
    { "OSC3", SlotKind::oscillator, 2, 3, 7, 204, 320, 100 },
    { "OSC4", SlotKind::oscillator, 3, 4, 7, 306, 320, 100 },
    { "NOISE", SlotKind::noise, 0, 5, 7, 408, 320, 100 },
    { "FEEDBACK", SlotKind::feedback, 0, 6, 7, 510, 320, 100 },
    { "MIXER", SlotKind::mixer, 0, 7, 329, 0, 351, 100 },
    { "INSERTFX1", SlotKind::insertFx, 0, 8, 329, 102, 351, 100 },
    { "FILTER", SlotKind::filter, 0, 10, 329, 204, 351, 202 },
    { "INSERTFX2", SlotKind::insertFx, 1, 9, 329, 408, 351, 100 },
    { "VCA", SlotKind::vca, 0, 20, 329, 510, 351, 100 },
    { "MODULATION1", SlotKind::modulation, 0, 11, 682, 0, 380, 120 },
    { "MODULATION2", SlotKind::modulation, 1, 12, 682, 122, 380, 120 },
    { "MODULATION3", SlotKind::modulation, 2, 13, 682, 244, 380, 120 },
    { "MODULATION4", SlotKind::modulation, 3, 14, 682, 366, 380, 120 },
    { "MODULATION5", SlotKind::modulation, 4, 15, 682, 488, 380, 122 },
} };

// Builds the slot of a placement (with its panels), not yet placed. Never null.
juce::Component* makeModuleSlot (const SlotPlacement& placement, ZEKEditorInterface& editor,
                                 ViewPortListener& viewPortListener);

// After all sixteen exist, in placement order: the mixer follows its six
// source slots' fades, and every slot shows the module kind and on/off state
// the preset library holds.
void wireAndPrimeModuleSlots (const std::array<juce::Component*, 16>& slots, ZEKEditorInterface& editor);

// Every panel of every slot shows its knobs' value pop-ups inside `parent`.
void routeSlotValuePopups (const std::array<juce::Component*, 16>& slots, juce::Component& parent);

// The draggable handle of one keyboard-follow output (module 1) for the
// bottom bar, 26 x 26; a dot in the output's colour when the editor has no
// synthesizer. Never null.
juce::Component* makeKeyboardFollowSource (ZEKEditorInterface& editor, int output);
