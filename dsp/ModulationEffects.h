#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Modulation effects of the master-effects voice.

ZEK_DSP_STAND_IN (Chorus, ModuleType::Chorus)

ZEK_DSP_STAND_IN (Phaser, ModuleType::Phaser)
