#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Distortions, crusher and ring modulator.

ZEK_DSP_STAND_IN (FuzzDistortion, ModuleType::FuzzDistortion)

ZEK_DSP_STAND_IN (OverDrive, ModuleType::OverDrive)

ZEK_DSP_STAND_IN (TubeDistortion, ModuleType::TubeDistortion)

ZEK_DSP_STAND_IN (Crusher, ModuleType::Crusher)

ZEK_DSP_STAND_IN (RingMod, ModuleType::RingMod)
