#pragma once

#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

// One of the five MODULATION slots (channel 0..4, slot id 11 + channel):
// envelope, wavetable LFO and step sequencer, in that panel order.
class OrvaneModulationSlot : public ModuleSlot
{
public:
    OrvaneModulationSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener, int channel, int slotId);
    ~OrvaneModulationSlot() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneModulationSlot)
};
