#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Filters and equalisers of the note voice.

ZEK_DSP_STAND_IN (SingleFilter, ModuleType::SingleFilter)

ZEK_DSP_STAND_IN (DualFilter, ModuleType::DualFilter)

ZEK_DSP_STAND_IN (MouthFilter, ModuleType::MouthFilter)

ZEK_DSP_STAND_IN (PhaserFilter, ModuleType::PhaserFilter)

ZEK_DSP_STAND_IN (ParamEq, ModuleType::ParamEq)

ZEK_DSP_STAND_IN (ShelvingEq, ModuleType::ShelvingEq)
