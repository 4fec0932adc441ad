#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleNames.h"

// Delay effects of the master-effects voice.

ZEK_DSP_STAND_IN (Echo, ModuleType::Echo)

ZEK_DSP_STAND_IN (DoubleEcho, ModuleType::DoubleEcho)

ZEK_DSP_STAND_IN (PingPongEcho, ModuleType::PingPongEcho)

ZEK_DSP_STAND_IN (BucketDelay, ModuleType::BucketDelay)
