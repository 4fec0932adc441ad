#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"
#include "presets/PresetManagerListener.h"

#include <array>

class OrvaneLabel;
class OrvaneModKnob;

// The six-channel mixer's panel. Each channel's knob and caption follow the
// slot that feeds the channel (OSC1-4, NOISE, FEEDBACK): enabled while that
// slot is on, faded with it; they do not fade with the mixer's own slot.
class OrvaneMixerModule : public OrvaneModuleComponent, public SlotListener
{
public:
    explicit OrvaneMixerModule (ZEKEditorInterface* owner);
    ~OrvaneMixerModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void sourceSlotAlphaChanged (int channel, float alpha) override;
    void setSourceSlotAlpha (int channel, float alpha) override;
    void slotChanged (int slotId, int moduleIndex, bool on) override;

    static constexpr int engineModule = ModuleId::mixer;
    static constexpr int numChannels = 6;
    static constexpr int firstLevelParameter = getParameterIndex (engineModule, MixerParameter::Ch1Level);
    static constexpr int firstInput = 6;

    struct Channel
    {
        const char* labelText;
        int labelX, labelWidth;
        const char* knobName;
        int knobX;
    };
    static const std::array<Channel, numChannels> channels;

    std::array<OrvaneLabel*, numChannels> channelLabels {};
    std::array<OrvaneModKnob*, numChannels> channelKnobs {};

private:
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMixerModule)
};

// The MIXER slot: one panel, no on/off button. The module area makes the
// mixer panel a fade listener of each source slot (channel = slot id - 1).
class OrvaneMixerSlot : public ModuleSlot
{
public:
    OrvaneMixerSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener);
    ~OrvaneMixerSlot() override;

    OrvaneMixerModule* getMixerPanel() const noexcept { return mixer; }

    static constexpr int slotNumber = 7;

private:
    OrvaneMixerModule* mixer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMixerSlot)
};
