#pragma once

// Sound sources: the three oscillators, noise and the feedback delay.

#include "dsp/AnalogOscillator.h"
#include "dsp/NoiseFeedback.h"
#include "dsp/VPSOscillator.h"
#include "dsp/WavetableOscillator.h"
