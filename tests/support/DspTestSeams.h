#pragma once

// The DSP modules' private state that tests read: each module declares the
// nested `TestSeam` and only the tests define it, so the product classes carry
// no read-outs of their own.

#include "dsp/AnalogOscillator.h"
#include "dsp/KeyboardFollow.h"
#include "dsp/NoiseFeedback.h"
#include "dsp/VPSOscillator.h"
#include "dsp/WavetableOscillator.h"

struct AnalogOscillator::TestSeam
{
    // The DC blocker coefficient in use.
    static double dcBlockerCoefficient (const AnalogOscillator& o) noexcept { return o.dcCoefficient; }
};

struct Noise::TestSeam
{
    // The coefficients in use and the cutoff they were made for.
    static const BiquadCoefficients& coefficients (const Noise& n) noexcept { return n.coefficients; }
    static float cutoff (const Noise& n) noexcept { return n.cachedCutoff; }
};

struct Feedback::TestSeam
{
    // The read's distance behind the write in the last block.
    static double trail (const Feedback& f) noexcept { return f.trail; }
};

struct WavetableOscillator::TestSeam
{
    // The level thresholds in Hz.
    static float threshold (const WavetableOscillator& o, int32_t level) noexcept { return o.thresholds[level]; }
    static void selectLevels (const WavetableOscillator& o, float frequency, int32_t& lower, int32_t& upper, float& upperWeight) noexcept
    {
        o.selectLevels (frequency, lower, upper, upperWeight);
    }
    static double phase (const WavetableOscillator& o) noexcept { return o.phase; }
};

struct VPSOscillator::TestSeam
{
    // The random-detune generator and the latched cycle.
    static uint32_t noiseState (const VPSOscillator& o) noexcept { return o.noiseState; }
    static float latchedPeriod (const VPSOscillator& o) noexcept { return o.period; }
    static void limitSlope (double& d, double& v, double k) noexcept { VPSOscillator::limitSlope (d, v, k); }
};

struct KeyboardFollow::TestSeam
{
    // The maps as last drawn.
    static double mapValue (const KeyboardFollow& k, int32_t map, int32_t note) noexcept { return k.getMapValue (map, note); }
};
