#pragma once

#include "dsp/DspHelpers.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConnections.h"

#include <cstdint>

// A module's summed inputs as its process() makes them, read from the voice's
// live lists when the module has them (ModuleBase::findLiveInput): an input
// with no connection that is on costs no clearing and no scrubbing, and the
// first source is written instead of added to a cleared block. The bits are
// those of clearing, summing (ModuleBase::sumInputs) and scrubbing.
namespace inputsums
{
// 128 zeros: the sum of an audio input with nothing on.
extern const float zeros[ModuleBase::maxBlockLength];

// The audio input's block: a cleared block with the entry's connections
// added, then made finite over n samples. `zeros` when nothing is on,
// otherwise `scratch`, which then holds the sum.
const float* audio (ModuleBase& module, ConnectionEntry* entry, float* scratch, int32_t n) noexcept;

// The same made in `block` itself, which always holds the sum after (at least
// its first sample when n is 0).
void audioInto (ModuleBase& module, ConnectionEntry* entry, float* block, int32_t n) noexcept;

// The first sample of an audio input's sum, for a module that reads no other
// (not yet made finite).
float firstSample (ModuleBase& module, ConnectionEntry* entry, int32_t n) noexcept;

// A control input's value: 0 with the entry's connections added (not yet
// made finite).
float control (ModuleBase& module, ConnectionEntry* entry) noexcept;
} // namespace inputsums
