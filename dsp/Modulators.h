#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Modulation sources: keyboard follow, envelope, LFO and step sequencer.

ZEK_DSP_STAND_IN (KeyboardFollow, ModuleType::KeyboardFollow)

ZEK_DSP_STAND_IN (AdsrEnvelope, ModuleType::AdsrEnvelope)

ZEK_DSP_STAND_IN (WavetableLfo, ModuleType::WavetableLfo)

ZEK_DSP_STAND_IN (Sequencer, ModuleType::Sequencer)
