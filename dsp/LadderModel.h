#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/ExponentialSeries.h"
#include "dsp/MathConstants.h"

#include <cmath>
#include <cstdint>

// The ladder model shared by SingleFilter, DualFilter and the formant
// sections of MouthFilter: four one-pole stages, the first saturating, with
// saturated resonance feedback from the last. The coefficient and the gain
// compensation follow the cutoff once per block; the pass runs per sample.
namespace ladder
{
// The cutoff state never rises above this; switching on starts at the
// default when the parameter lies outside 6..18000 Hz.
inline constexpr float maxCutoff = 12428.8477f;
inline constexpr float defaultCutoff = 10567.114f;
inline constexpr float maxResonance = 4.1f;
inline constexpr float minResonance = 0.0001f;

// Weights of the ladder input P and the stage outputs y1..y4, one row per
// response: 2-pole LP, 2-pole BP, 2-pole HP, 4-pole LP, 4-pole BP, 4-pole HP.
inline constexpr int32_t modeCount = 6;
inline constexpr float LadderModeTable[modeCount][5] = {
    { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f },
    { 0.0f, 2.0f, -2.0f, 0.0f, 0.0f },
    { 1.0f, -2.0f, 1.0f, 0.0f, 0.0f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },
    { 0.0f, 0.0f, 4.0f, -8.0f, 4.0f },
    { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f },
};

// The row of a type value: compared as a float, limited to the table, then
// truncated; NaN is row 0.
inline int32_t modeRow (float type) noexcept { return toIndex (type, 0, modeCount - 1); }

// The input gain compensation t for a cutoff c in Hz.
inline float compensation (double c) noexcept
{
    const double c2 = c * c;
    return static_cast<float> (1.0003 + 4.1825e-5 * c - 1.9622e-9 * c2 + 2.0765e-14 * c2 * c - 1.2589e-18 * c2 * c2);
}

// fcr of a fraction B of the rate: it bends the tuning so the filter keeps
// its cutoff up high.
inline double cutoffBend (double b) noexcept
{
    return 1.873 * b * b * b + 0.4955 * b * b - 0.649 * b + 0.9988;
}

// D = 40000 (1 - E(-2 pi fcr s)) for a bend fcr and a step s.
inline float coefficientOfStep (double fcr, double s) noexcept
{
    return static_cast<float> (40000.0 * (1.0 - exponentialSeries5 (-2.0 * maths::pi * fcr * s)));
}

// D for the per-pass fraction B of the rate, whose step is B / 2.
inline float coefficientForFraction (double b) noexcept
{
    return coefficientOfStep (cutoffBend (b), b / 2.0);
}

// The target coefficient of a cutoff c in Hz. Two passes per sample (econMode
// 0) halve the fraction of the rate each pass covers.
inline float coefficient (double c, double inverseRate, int32_t econMode) noexcept
{
    double b = c * inverseRate;
    if (econMode == 0)
        b /= 2.0;
    return coefficientForFraction (b);
}

// The weights of one response row, widened once per block.
struct Mode
{
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;

    static Mode ofRow (int32_t row) noexcept
    {
        const float* r = LadderModeTable[row];
        return { r[0], r[1], r[2], r[3], r[4] };
    }
};

// One ladder's running state, all in double.
struct Ladder
{
    double g = 0.0;    // the coefficient, gliding towards its block target per pass
    double h = 0.0;    // the saturated feedback
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;

    void reset() noexcept { g = h = y1 = y2 = y3 = y4 = 0.0; }

    bool isFinite() const noexcept
    {
        return std::isfinite (g) && std::isfinite (h) && std::isfinite (y1) && std::isfinite (y2) && std::isfinite (y3)
               && std::isfinite (y4);
    }

    // One pass on input s. d is the block's target coefficient, rt the
    // resonance times the compensation t. The dependency chain of the pass is
    // h -> p -> y1 -> ... -> y4 -> h; the stage-1 saturation of the old y1 and
    // the response mix sit beside it.
    double pass (double s, double d, double rt, const Mode& m) noexcept
    {
        g += 0.005 * (d - g);
        const double p = s + rt * (s / 2.0 - h);
        y1 += g * (static_cast<double> (softClip (static_cast<float> (p * 0.00005)))
                   - static_cast<double> (softClip (static_cast<float> (y1 * 0.00005))));
        const double gs = g * 0.00005;
        y2 += gs * (y1 - y2);
        y3 += gs * (y2 - y3);
        const double y4n = y4 + gs * (y3 - y4);
        // The feedback is the half-sample average of the last stage, offset
        // by -0.1: a resonant filter settles on a small constant in silence.
        h = static_cast<double> (softClip (static_cast<float> ((y4 + y4n) / 2.0 - 0.1)));
        y4 = y4n;
        return m.c0 * p + m.c1 * y1 + m.c2 * y2 + m.c3 * y3 + m.c4 * y4;
    }
};

// The resonance of a block: the parameter times (1 + modulation), a negative
// result raised to the minimum, anything above 4.1 limited to 4.1.
inline float limitResonance (float value, float modulation) noexcept
{
    float res = value * (1.0f + modulation);
    if (std::isnan (res))
        res = 0.0f;
    if (res < 0.0f)
        res = minResonance;
    return res > maxResonance ? maxResonance : res;
}

// The cutoff a ladder starts from when it is switched on.
inline double startCutoff (float value) noexcept
{
    return value > 6.0f && value < 18000.0f ? static_cast<double> (value) : static_cast<double> (defaultCutoff);
}

// The cutoff state after its glide: at most maxCutoff and, so the stage
// gains never turn negative, at least 0 Hz.
inline double limitCutoff (double c) noexcept { return clampOrZero (c, 0.0, static_cast<double> (maxCutoff)); }
} // namespace ladder
