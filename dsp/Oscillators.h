#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Sound sources: the three oscillators, noise and the feedback delay.

ZEK_DSP_STAND_IN (WavetableOscillator, ModuleType::WavetableOscillator)

ZEK_DSP_STAND_IN (AnalogOscillator, ModuleType::AnalogOscillator)

ZEK_DSP_STAND_IN (VPSOscillator, ModuleType::VPSOscillator)

ZEK_DSP_STAND_IN (Noise, ModuleType::Noise)

ZEK_DSP_STAND_IN (Feedback, ModuleType::Feedback)
