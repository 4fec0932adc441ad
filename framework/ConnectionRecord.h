#pragma once

#include <cstdint>

class ModuleIdentifierBase;

// One connection of the synthesizer's connection list, built and owned by the
// synthesizer. Identifiers are the engine's; the record owns none of them.
struct ConnectionRecord
{
    ModuleIdentifierBase* sourceIdentifier = nullptr;            // the source actually wired, after remapping
    ModuleIdentifierBase* destinationIdentifier = nullptr;
    ModuleIdentifierBase* requestedSourceIdentifier = nullptr;   // the source the caller asked for
    int32_t sourceOutput = 0;                                    // the output actually wired
    int32_t destinationInput = 0;                                // the modulation input of the destination
    int32_t requestedSourceOutput = 0;
    int32_t connectionId = 0;                                    // the id the voices' managers gave it
    int32_t slot = 0;                                            // the drop zone that shows it, 0..2
    float amount = 0.0f;                                         // the knob value as last given
};
