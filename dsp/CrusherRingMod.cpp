#include "dsp/CrusherRingMod.h"

#include "dsp/MathConstants.h"

namespace crusher_ring_mod
{
namespace
{
constexpr double levelGlide = 0.005;   // per block
constexpr float rateGlide = 0.02f;
constexpr double maxHoldSamples = 64.0;

enum CrusherParameter
{
    crusherInputMix = 0,
    bitCrush = 1,
    rateCrush = 2,
    crusherOutVol = 3
};

enum RingModParameter
{
    ringInputMix = 0,
    sineFreq = 1,
    ringAmount = 2,
    ringOutVol = 3
};
} // namespace
} // namespace crusher_ring_mod

//==============================================================================
// Crusher

void Crusher::reset()
{
    clearBlock (out);
    mix.reset();
    volume = 0.0;
    rateValue = 0.0f;
    holdCount = 0.0;
    held = 0.0f;
}

void Crusher::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Crusher::getOutput (int32_t)
{
    return out;
}

void Crusher::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void Crusher::setActive (int32_t state)
{
    reset();
    mix.smoothed = readValue (config, crusher_ring_mod::crusherInputMix);
    volume = readValue (config, crusher_ring_mod::crusherOutVol);
    // The rate value starts inside the range its targets keep to.
    rateValue = clampOrZero (readValue (config, crusher_ring_mod::rateCrush), 0.0f, 1.0f);
    active = state;
}

void Crusher::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float bitModulation = 0.0f, rateModulation = 0.0f;
    clearBlock (in);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], &bitModulation);
    sumInputs (inputs[2], &rateModulation);
    scrubNonFinite (in, n);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (rateValue))
        rateValue = 0.0f;
    if (! std::isfinite (holdCount))
        holdCount = 0.0;
    if (! std::isfinite (held))
        held = 0.0f;

    const auto b = static_cast<float> (modulatedAmount (readValue (config, crusher_ring_mod::bitCrush), scrubNonFinite (bitModulation)));
    const auto r = static_cast<float> (modulatedAmount (readValue (config, crusher_ring_mod::rateCrush), scrubNonFinite (rateModulation)));
    steps = std::exp2 ((1.0f - b) * 16.0f);

    mix.update (clampOrZero (static_cast<double> (readValue (config, crusher_ring_mod::crusherInputMix)), 0.0, 1.0));
    volume += crusher_ring_mod::levelGlide * (clampOrZero (static_cast<double> (readValue (config, crusher_ring_mod::crusherOutVol)), 0.0, 1.0) - volume);

    // The hold period is counted in samples (64 x the rate value), so whole
    // periods come out exact.
    rateValue += crusher_ring_mod::rateGlide * (r - rateValue);
    const double period = crusher_ring_mod::maxHoldSamples * static_cast<double> (rateValue);

    const double wetGain = static_cast<double> (mix.gain) * volume;
    const double dryGain = mix.complementGain;
    const float l = steps;
    for (int32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        holdCount += 1.0;
        if (holdCount >= period)
        {
            held = x;
            holdCount -= period;
            // A period below one sample captures every sample; the count must
            // not build up meanwhile, or a longer period set later would not
            // hold until the surplus had run off.
            if (holdCount >= period)
                holdCount = period > 0.0 ? std::fmod (holdCount, period) : 0.0;
        }
        // Truncation toward zero, on the float: h L exceeds the int range for
        // loud input.
        const float q = std::trunc (held * l) / l;
        out[i] = toFiniteFloat (dryGain * static_cast<double> (x) + wetGain * static_cast<double> (q));
    }
}

//==============================================================================
// RingMod

void RingMod::reset()
{
    clearBlock (out);
    mix.reset();
    volume = 0.0;
    phase = 0.0f;
}

void RingMod::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* RingMod::getOutput (int32_t)
{
    return out;
}

void RingMod::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void RingMod::setActive (int32_t state)
{
    reset();
    mix.smoothed = readValue (config, crusher_ring_mod::ringInputMix);
    volume = readValue (config, crusher_ring_mod::ringOutVol);
    active = state;
}

void RingMod::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float pitchModulation = 0.0f, amountModulation = 0.0f;
    clearBlock (in);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], &pitchModulation);
    sumInputs (inputs[2], &amountModulation);
    scrubNonFinite (in, n);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (phase))
        phase = 0.0f;

    mix.update (readValue (config, crusher_ring_mod::ringInputMix));
    volume += crusher_ring_mod::levelGlide * (static_cast<double> (readValue (config, crusher_ring_mod::ringOutVol)) - volume);
    // Input 2 scales "Amount" the way the crusher's inputs scale theirs, so the
    // panel's drop zone under "Amount" is heard; unconnected it changes nothing.
    const float amount = readValue (config, crusher_ring_mod::ringAmount);
    const float a = amountModulation == 0.0f ? amount : static_cast<float> (modulatedAmount (amount, amountModulation));

    // A frequency or step that is not finite counts as 0.
    const float f = readValue (config, crusher_ring_mod::sineFreq) * semitonesToRatio (scrubNonFinite (pitchModulation));
    const double step = std::isfinite (f) ? maths::twoPi * static_cast<double> (f) / effectiveSampleRate : 0.0;
    const float w = std::fabs (step) < 1.0e30 ? static_cast<float> (step) : 0.0f;

    // The phase is kept within one turn by a remainder, which takes the same
    // time whatever the frequency.
    if (std::fabs (phase) > static_cast<float> (maths::twoPi))
        phase = std::fmod (phase, static_cast<float> (maths::twoPi));

    // Two-term recurrence: sample k of the block is sin (phase + k w).
    float s1 = std::sin (phase - w);
    float s2 = std::sin (phase - 2.0f * w);
    const float c2 = 2.0f * std::cos (w);

    const float depth = 0.5f * a;
    const float offset = 1.0f - a;
    const float scale = 1.0f + 0.2f * (1.0f - a);
    const double wetGain = static_cast<double> (mix.gain) * volume;
    const double dryGain = mix.complementGain;
    for (int32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float sine = c2 * s1 - s2;
        s2 = s1;
        s1 = sine;
        const float v = (depth * sine + offset) * scale * x;
        phase += w;
        out[i] = toFiniteFloat (dryGain * static_cast<double> (x) + wetGain * static_cast<double> (v));
    }
}
