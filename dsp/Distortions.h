#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Distortions, crusher and ring modulator.

#include "dsp/FuzzOverdrive.h"

ZEK_DSP_STAND_IN (TubeDistortion, ModuleType::TubeDistortion)

#include "dsp/CrusherRingMod.h"
