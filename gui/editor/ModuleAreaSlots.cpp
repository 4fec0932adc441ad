/*
 * Creates and connects the module area's 16 components. makeModuleSlot builds one per placement by
 * kind and hands the caller a new component. wireAndPrimeModuleSlots needs all 16 made first: it
 * finds the mixer, links fade sources to it, and sets each slot's module and on state from the
 * preset manager. routeSlotValuePopups points every panel's value popup at one parent.
 * makeKeyboardFollowSource gives a draggable connection handle, or a painted dot when there is no
 * module.
 */
#include "gui/editor/ModuleAreaSlots.h"

#include "app/ZEKPresetManagerInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ModuleIds.h"
#include "gui/effects/OrvaneFilterSlot.h"
#include "gui/effects/OrvaneInsertFxSlot.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/OrvaneFeedbackSlot.h"
#include "gui/slots/OrvaneMixerSlot.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/OrvaneNoiseSlot.h"
#include "gui/slots/OrvaneOscillatorModule.h"
#include "gui/slots/OrvaneVcaSlot.h"

juce::Component* makeModuleSlot (const SlotPlacement& placement, ZEKEditorInterface& editor,
                                 ViewPortListener& viewPortListener)
{
    auto* e = &editor;
    auto* v = &viewPortListener;
    // Oscillator and modulation take channel then slotId; insertFx takes slotId then channel.
    switch (placement.kind)
    {
        case SlotKind::oscillator: return new OrvaneOscillatorModule (e, v, placement.channel, placement.slotId);
        case SlotKind::noise: return new OrvaneNoiseSlot (e, v);
        case SlotKind::feedback: return new OrvaneFeedbackSlot (e, v);
        case SlotKind::mixer: return new OrvaneMixerSlot (e, v);
        case SlotKind::vca: return new OrvaneVcaSlot (e, v);
        case SlotKind::modulation: return new OrvaneModulationSlot (e, v, placement.channel, placement.slotId);
        case SlotKind::filter: return new OrvaneFilterSlot (e, v);
        case SlotKind::insertFx: return new OrvaneInsertFxSlot (e, v, placement.slotId, placement.channel);
    }
    // Not a kind: an empty component keeps the area whole.
    jassertfalse;
    // Named after the placement so the gap can still be identified; it takes no keyboard focus.
    auto* empty = new juce::Component (placement.name);
    empty->setWantsKeyboardFocus (false);
    empty->setMouseClickGrabsKeyboardFocus (false);
    return empty;
}

void wireAndPrimeModuleSlots (const std::array<juce::Component*, 16>& slots, ZEKEditorInterface& editor)
{
    // If several slots are mixers, the last found wins; with none, fade wiring is skipped but
    // priming still runs.
    OrvaneMixerModule* mixer = nullptr;
    for (size_t i = 0; i < slots.size(); ++i)
        if (moduleAreaPlacements[i].kind == SlotKind::mixer)
            if (auto* mixerSlot = dynamic_cast<OrvaneMixerSlot*> (slots[i]))
                mixer = mixerSlot->getMixerPanel();

    // Mixer channel c follows the fades of the slot with id c + 1 (OSC1-4, NOISE, FEEDBACK).
    if (mixer != nullptr)
        for (size_t i = 0; i < slots.size(); ++i)
        {
            // Slot ids 1 to 6 become channels 0 to 5; for example id 5 gives channel 4, while ids
            // 0 or 7 fall outside and get no link.
            const int channel = moduleAreaPlacements[i].slotId - 1;
            if (channel >= 0 && channel < 6)
                if (auto* source = dynamic_cast<ModuleSlot*> (slots[i]))
                    source->addFadeListener (mixer, channel);
        }

    auto* library = editor.getPresetManager();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto* slot = dynamic_cast<ModuleSlot*> (slots[i]);
        if (slot == nullptr)
            continue;
        const int id = moduleAreaPlacements[i].slotId;
        // Without a preset manager every slot gets kind 0 and is switched on.
        const int kind = library != nullptr ? library->getSlotKind (id) : 0;
        const bool on = library != nullptr ? library->getSlotState (id) : true;
        slot->slotAlpha = editor.getDefaultAlpha();
        for (auto* panel : slot->panels)
            panel->updateSubpresetButton();
        slot->setActiveModule (kind, on);
    }
}

void routeSlotValuePopups (const std::array<juce::Component*, 16>& slots, juce::Component& parent)
{
    // Components that are not ModuleSlots are left alone.
    for (auto* component : slots)
        if (auto* slot = dynamic_cast<ModuleSlot*> (component))
            for (auto* panel : slot->panels)
                panel->setValuePopupParent (true, &parent);
}

namespace
{
// Without a synthesizer there is no module to drag from: a dot in the
// output's colour shows the handle's place.
class SourceDot : public juce::Component
{
public:
    // Outputs 1 and 3 have their own colours; any other output, such as 2, uses the slot colour.
    explicit SourceDot (int output)
        : colour (ZEKPalette::colour (output == 1   ? ZEKPalette::keyboardFollowOut1
                                      : output == 3 ? ZEKPalette::keyboardFollowOut3
                                                    : ZEKPalette::slotKeyboardFollow))
    {
        setName ("keyboard follow " + juce::String (output));
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        // Inset 6 pixels on each side.
        g.fillEllipse (getLocalBounds().toFloat().reduced (6.0f));
    }

private:
    juce::Colour colour;
};
} // namespace

juce::Component* makeKeyboardFollowSource (ZEKEditorInterface& editor, int output)
{
    // Without a synthesizer there is nothing to drag.
    auto* synthesizer = editor.getBridgedSynthesizer();
    auto* module = synthesizer != nullptr ? synthesizer->getModuleIdentifier (ModuleId::noteKeyboardFollow) : nullptr;
    if (module == nullptr)
        return new SourceDot (output);

    auto* source = new ConnectionSource (&editor, module, output);
    // Named like the dot, so either form carries the same name.
    source->setName ("keyboard follow " + juce::String (output));
    return source;
}
