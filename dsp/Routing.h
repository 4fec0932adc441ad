#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Buses, mixers, bypasses, panner and VCA.

ZEK_DSP_STAND_IN (InputBus, ModuleType::InputBus)

ZEK_DSP_STAND_IN (OutputBus, ModuleType::OutputBus)

ZEK_DSP_STAND_IN (Mixer, ModuleType::Mixer)

ZEK_DSP_STAND_IN (StereoMixer, ModuleType::StereoMixer)

ZEK_DSP_STAND_IN (StereoBypass, ModuleType::StereoBypass)

ZEK_DSP_STAND_IN (MonoBypass, ModuleType::MonoBypass)

ZEK_DSP_STAND_IN (Panner, ModuleType::Panner)

ZEK_DSP_STAND_IN (Vca, ModuleType::Vca)
