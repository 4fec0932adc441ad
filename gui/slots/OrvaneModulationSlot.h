#pragma once

#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

// The wavetable-LFO panel of a MODULATION slot as far as it stands before
// its wave displays exist: the base panel with its sub-preset button, the module's source
// dot and the 25 ms play-position timer that runs only while the module is
// on. Its displays and controls are added to OrvaneWavetableLFO.
class ModulationPanelShell : public OrvaneModuleComponent, public juce::Timer
{
public:
    ModulationPanelShell (ZEKEditorInterface* owner, const juce::String& title, int moduleId);
    ~ModulationPanelShell() override;

    void paint (juce::Graphics&) override {}
    void moduleEnabledChanged (bool on) override;
    void timerCallback() override {}

    static constexpr int timerIntervalMs = 25;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanelShell)
};

class OrvaneWavetableLFO : public ModulationPanelShell
{
public:
    OrvaneWavetableLFO (ZEKEditorInterface* owner, int channel);
    int channel = 0;
};

// One of the five MODULATION slots (channel 0..4, slot id 11 + channel):
// envelope, wavetable LFO and step sequencer, in that panel order.
class OrvaneModulationSlot : public ModuleSlot
{
public:
    OrvaneModulationSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener, int channel, int slotId);
    ~OrvaneModulationSlot() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneModulationSlot)
};
