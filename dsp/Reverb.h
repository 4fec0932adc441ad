#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// The reverb of the master-effects voice.

namespace ZEKReverb
{
ZEK_DSP_STAND_IN (Reverb, ModuleType::Reverb)
} // namespace ZEKReverb
