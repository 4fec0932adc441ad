#pragma once

#include "engine/CCMapping.h"

#include <juce_core/juce_core.h>

// What other objects (editor, controller-mapping table, preset library) hold
// of the MIDI processor. Each operation does what the operation of the same
// name of MidiMessageProcessor does; all are called on the message thread.
class MidiMessageProcessorInterface
{
public:
    virtual long setMappingRange (int controller, int parameter, float min, float max) = 0;
    virtual long setMappingScope (int controller, int parameter, int scope, float min, float max) = 0;
    virtual long replaceMappings (const juce::Array<CCMappingEntry>& presetMappings) = 0;
    virtual long removeMapping (int controller, int parameter) = 0;
    virtual long learn (int controller) = 0;
    virtual long setLearnTarget (int parameter) = 0;
    virtual long setMidiChannel (int channel) = 0;
    virtual long getCCForParam (int parameter, int* controller) = 0;
    virtual long getMappingForParam (int parameter, int* controller, float* min, float* max, int* scope) = 0;
    virtual long getParamForCC (int controller, int* parameter, float* min, float* max) = 0;
    virtual juce::Array<CCMappingEntry> getMappingList (int controller) = 0;
    virtual long noteOnLocked (int channel, int note, float velocity) = 0;
    virtual long noteOffLocked (int channel, int note) = 0;

    virtual ~MidiMessageProcessorInterface() = default;
};
