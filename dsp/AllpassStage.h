#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/ExponentialSeries.h"

// The first-order allpass stages of the phaser-type effects: a chain whose
// first stage updates its state through the soft clipper and whose further
// stages are linear. In linear terms each stage is (p - z^-1) / (1 - p z^-1)
// with p = 1 - stageScale * k. The note voice's PhaserFilter runs four of
// them, the master Phaser six per channel.

// -1000 * 0.00066666666, the scale of every stage update.
inline constexpr double allpassStageScale = 0.6666667;

// The stage frequency is kept in 6..18000 Hz and below 0.45 of the rate, so
// the series stays in the range where the stages are stable at any rate.
inline double limitAllpassFrequency (double frequency, double effectiveRate) noexcept
{
    const double top = 0.45 * effectiveRate < 18000.0 ? 0.45 * effectiveRate : 18000.0;
    return clampOrZero (frequency, 6.0, top > 6.0 ? top : 6.0);
}

struct AllpassStageCoefficients
{
    double k1 = 0.0;   // the saturated first stage
    double k = 0.0;    // the linear stages
};

// From the argument x = -2 pi f / rate (formed in the precision the caller
// needs): a = 1 - E(x) ~ 1 - e^x, k1 = 1.5 a, k = 1.35 a.
inline AllpassStageCoefficients allpassStageCoefficients (double x) noexcept
{
    const double a = 1.0 - exponentialSeries5 (x);
    return { 1.5 * a, 1.35 * a };
}

// The first stage: its state moves by k1 times the soft-clipped stage sum, so
// loud input bends the phase instead of growing the state. Returns S + A, the
// stage output before any feedback is subtracted.
struct SaturatedAllpassStage
{
    double previousInput = 0.0;
    double state = 0.0;

    double process (double input, double k1) noexcept
    {
        state += k1 * static_cast<double> (softClip (static_cast<float> (-allpassStageScale * (previousInput + input + state))));
        previousInput = input;
        return input + state;
    }

    void reset() noexcept { previousInput = state = 0.0; }
    bool isFinite() const noexcept { return std::isfinite (previousInput) && std::isfinite (state); }
};

// A linear stage. scaledK is allpassStageScale * k, formed once per block
// (the same product the per-sample update would form first).
struct AllpassStage
{
    double previousInput = 0.0;
    double state = 0.0;

    static double scaled (double k) noexcept { return allpassStageScale * k; }

    double process (double input, double scaledK) noexcept
    {
        state -= scaledK * (previousInput + input + state);
        previousInput = input;
        return input + state;
    }

    void reset() noexcept { previousInput = state = 0.0; }
    bool isFinite() const noexcept { return std::isfinite (previousInput) && std::isfinite (state); }
};
