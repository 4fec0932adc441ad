/*
 * Holds one modulation channel as a slot with three alternative modules added in order: envelope,
 * wavetable LFO and step sequencer, each bound to the same channel.
 */
#include "gui/slots/OrvaneModulationSlot.h"

#include "gui/slots/EnvelopeModule.h"
#include "gui/slots/OrvaneWavetableLFO.h"
#include "gui/slots/SeqModulationModule.h"

OrvaneModulationSlot::OrvaneModulationSlot (ZEKEditorInterface* e, ViewPortListener* listener, int channel, int id)
    : ModuleSlot (e, listener, id, true, false)
{
    jassert (channel >= 0 && channel <= 4);
    addModule (new EnvelopeModule (e, channel));
    addModule (new OrvaneWavetableLFO (e, channel));
    addModule (new SeqModulationModule (e, channel));
}

OrvaneModulationSlot::~OrvaneModulationSlot() = default;
