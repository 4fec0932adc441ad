#pragma once

// Modulation sources: keyboard follow, envelope, LFO and step sequencer.

#include "dsp/AdsrEnvelope.h"
#include "dsp/KeyboardFollow.h"
#include "dsp/Sequencer.h"
#include "dsp/WavetableLfo.h"
