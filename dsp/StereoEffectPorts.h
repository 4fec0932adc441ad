#pragma once

#include "dsp/DspHelpers.h"
#include "framework/ModuleBase.h"

#include <cstdint>
#include <cstring>

// What the stereo master effects share around their DSP: audio inputs 0 and
// 1, control inputs after them, two audio output blocks, and the summing of
// the inputs at the start of a block with every non-finite value replaced by 0.
template <int32_t NumInputs>
class StereoEffectPorts
{
public:
    static_assert (NumInputs >= 2, "a stereo effect has two audio inputs");

    // The inputs of one block, summed and scrubbed; controls[i] is input i
    // (entries 0 and 1 are unused).
    struct Inputs
    {
        float left[ModuleBase::maxBlockLength];
        float right[ModuleBase::maxBlockLength];
        float controls[NumInputs];
    };

    void bind (int32_t port, ConnectionEntry* entry) noexcept
    {
        if (port >= 0 && port < NumInputs)
            inputs[port] = entry;
    }

    float* output (int32_t port) noexcept
    {
        return port == 0 ? left : (port == 1 ? right : nullptr);
    }

    void clearOutputs() noexcept
    {
        std::memset (left, 0, sizeof (left));
        std::memset (right, 0, sizeof (right));
    }

    // Sums every input of the module into `in`, in index order.
    void gather (ModuleBase& module, Inputs& in, int32_t n) noexcept
    {
        module.clearBlock (in.left);
        module.clearBlock (in.right);
        module.sumInputs (inputs[0], in.left);
        module.sumInputs (inputs[1], in.right);
        scrubNonFinite (in.left, n);
        scrubNonFinite (in.right, n);
        limitMagnitude (in.left, n);
        limitMagnitude (in.right, n);

        in.controls[0] = in.controls[1] = 0.0f;
        for (int32_t i = 2; i < NumInputs; ++i)
        {
            float c = 0.0f;
            module.sumInputs (inputs[i], &c);
            in.controls[i] = scrubNonFinite (c);
        }
    }

    float left[ModuleBase::maxBlockLength] {};
    float right[ModuleBase::maxBlockLength] {};

    // Audio beyond this magnitude is held at it: far above any signal, and far
    // enough below the float limit that no filter or feedback path of an
    // effect overflows on it.
    static constexpr float audioLimit = 1.0e15f;

private:
    static void limitMagnitude (float* block, int32_t n) noexcept
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float v = block[i] > audioLimit ? audioLimit : block[i];
            block[i] = v < -audioLimit ? -audioLimit : v;
        }
    }

    ConnectionEntry* inputs[NumInputs] {};
};

//==============================================================================
// Limits shared by the master effects

// Cut and stage frequencies: 6..18000 Hz, and at most 0.45 of the rate, where
// the bilinear sections and the allpass stages are still stable (below a
// 36 kHz rate 18000 Hz would pass half the rate). NaN counts as 0 (6 Hz).
inline double limitCutFrequency (double hz, double sampleRate) noexcept
{
    const double top = sampleRate * 0.45 < 18000.0 ? sampleRate * 0.45 : 18000.0;
    return clampOrZero (hz, 6.0, top > 6.0 ? top : 6.0);
}

// The effect's level: the plain "OutputVol" as the snap takes it. The
// catalogue lets it reach 1.2; it then glides down to the limit of 1 that the
// per-block target keeps.
inline double snappedLevel (float plain) noexcept
{
    return clampOrZero (static_cast<double> (plain), 0.0, 1.2);
}

// The mix and level of a master effect: targets limited to 0..1 and smoothed
// by 0.005 of the remaining distance per block, the dry and wet gains from the
// mix curve recomputed when the smoothed mix changes.
class EffectMixLevel
{
public:
    void reset() noexcept
    {
        mix.reset();
        level = 0.0;
    }

    void snapTo (float plainMix, float plainLevel) noexcept
    {
        mix.snapTo (plainMix);
        level = snappedLevel (plainLevel);
    }

    void update (float plainMix, float mixModulation, float plainLevel, float levelModulation) noexcept
    {
        mix.update (modulatedAmount (plainMix, mixModulation));
        if (! std::isfinite (level))
            level = 0.0;
        level -= (level - modulatedAmount (plainLevel, levelModulation)) * SmoothedCurve::coefficient;
    }

    float dry() const noexcept { return mix.complementGain; }
    float wet() const noexcept { return mix.gain; }
    double smoothedLevel() const noexcept { return level; }

private:
    SmoothedCurve mix;
    double level = 0.0;
};
