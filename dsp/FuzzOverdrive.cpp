/*
 * A fuzz and an overdrive module share one per-sample routine. In each block they sum the audio
 * input and two modulation inputs and scrub non-finite values. They then step the smoothed mix and
 * volume, derive tone and follower coefficients from the sample rate, and call renderToneClip.
 * That routine filters, crossfades, applies gain and hard-clips the signal, subtracts a slow
 * follower and mixes dry with wet. ToneClipState carries the filter and follower memory between
 * blocks and is reset whenever any field becomes non-finite. The fuzz applies drive and tone
 * straight from each block's targets, while the overdrive glides them and snaps them to the
 * configuration on setConfig and setActive.
 */
#include "dsp/FuzzOverdrive.h"

#include "dsp/MathConstants.h"

namespace fuzz_overdrive
{
namespace
{
enum Parameter
{
    inputMix = 0,
    amount = 1,
    toneParameter = 2,
    outVol = 3
};

// Volume moves 0.5 % of the remaining gap per block, so from 0 toward 1 it reaches 0.005 after one
// block.
constexpr double levelGlide = 0.005;   // per block
constexpr double driveGlide = 0.005;
constexpr float minDrive = 0.01f;

// Drive and tone targets: value * (1 + modulation), limited to 0.01..1.
float driveTarget (float value, float modulation) noexcept
{
    // For example, value 0.5 with modulation 0.4 gives 0.7, and modulation -1 gives 0, which is
    // raised to 0.01.
    return clampOrZero (value * (1.0f + modulation), minDrive, 1.0f);
}

struct ToneCoefficients
{
    float c1 = 0.0f, c2 = 0.0f, r = 0.0f;
};

ToneCoefficients toneCoefficients (double rate) noexcept
{
    // Each coefficient is (k - 1) / (k + 1) with k = tan(2*pi*f/rate). At 48000 Hz the 160 Hz term
    // gives k ≈ 0.02095 and c1 ≈ -0.959.
    const float k1 = std::tan (static_cast<float> (maths::twoPi * 160.0 / rate));
    const float k2 = std::tan (static_cast<float> (maths::twoPi * 580.0 / rate));
    ToneCoefficients c;
    c.c1 = (k1 - 1.0f) / (k1 + 1.0f);
    c.c2 = (k2 - 1.0f) / (k2 + 1.0f);
    // r is the follower's pole. At 48000 Hz it is 10^(-208/48000) ≈ 0.990.
    c.r = std::pow (10.0f, static_cast<float> (-208.0 / rate));
    return c;
}

// The shared per-sample scheme, in single precision but for the final mix.
// Section A is a first-order allpass; section B takes c2 on its input and c1
// in its feedback, which makes it a low shelf.
void renderToneClip (ToneClipState& st, const float* in, float* out, int32_t n, const ToneCoefficients& c, float drive,
                     float tone, float lo, float hi, double dryGain, double wetGain) noexcept
{
    const float oneMinusR = 1.0f - c.r;
    const float oneMinusTone = 1.0f - tone;
    for (int32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        // Section A is c1*x + previous x - c1*previous a. Both sections keep their own copy of the
        // previous input, although each copy receives the same x.
        const float a = c.c1 * x + st.previousInputA - c.c1 * st.previousA;
        const float b = c.c2 * x + st.previousInputB - c.c1 * st.previousB;
        st.previousInputA = x;
        st.previousInputB = x;
        st.previousA = a;
        st.previousB = b;

        // A tone of 0 takes only a and a tone of 1 only b. The blend is scaled by drive*10 (0.1 at
        // the minimum drive of 0.01) and then clipped to lo..hi.
        const float s = clampOrZero ((oneMinusTone * a + tone * b) * drive * 10.0f, lo, hi);
        // The follower is a one-pole low-pass of the clipped signal, and subtracting it removes
        // the slowly varying part of the clip's output.
        st.follower = c.r * st.follower + oneMinusR * s;
        const float w = s - st.follower;
        // The dry path uses the unclipped input x, and the final mix is done in double before it
        // is made finite.
        out[i] = toFiniteFloat (dryGain * static_cast<double> (x) + wetGain * static_cast<double> (w));
    }
}

void sumFuzzInputs (ModuleBase& m, ConnectionEntry* const* inputs, float* in, float& driveModulation, float& toneModulation,
                    int32_t n)
{
    // The audio block is cleared before summing. The two modulation values are summed into floats
    // the caller set to 0, and all three are then scrubbed.
    m.clearBlock (in);
    m.sumInputs (inputs[0], in);
    m.sumInputs (inputs[1], &driveModulation);
    m.sumInputs (inputs[2], &toneModulation);
    scrubNonFinite (in, n);
    driveModulation = scrubNonFinite (driveModulation);
    toneModulation = scrubNonFinite (toneModulation);
}
} // namespace
} // namespace fuzz_overdrive

//==============================================================================
// FuzzDistortion

void FuzzDistortion::reset()
{
    // Clears the output, the filter memory, the mix smoothing and the volume.
    clearBlock (out);
    state.reset();
    mix.reset();
    volume = 0.0;
}

void FuzzDistortion::setConfig (ModuleConfig* newConfig)
{
    // Unlike OverDrive, a new configuration here snaps nothing, and volume and mix glide to it.
    config = newConfig;
}

float* FuzzDistortion::getOutput (int32_t)
{
    return out;
}

void FuzzDistortion::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports outside 0..2 are ignored.
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void FuzzDistortion::setActive (int32_t s)
{
    reset();
    // reset() has zeroed the smoothing just before, so mix and volume start at their configured
    // values instead of rising from 0.
    mix.smoothed = readValue (config, fuzz_overdrive::inputMix);
    volume = readValue (config, fuzz_overdrive::outVol);
    active = s;
}

void FuzzDistortion::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float driveModulation = 0.0f, toneModulation = 0.0f;
    fuzz_overdrive::sumFuzzInputs (*this, inputs, in, driveModulation, toneModulation, n);

    // A non-finite volume restarts from 0 and glides back up.
    if (! std::isfinite (volume))
        volume = 0.0;
    if (! state.isFinite())
        state.reset();

    mix.update (readValue (config, fuzz_overdrive::inputMix));
    volume += fuzz_overdrive::levelGlide * (static_cast<double> (readValue (config, fuzz_overdrive::outVol)) - volume);
    // Drive and tone are taken from the targets directly, with no glide, so a modulation jump
    // takes effect in the same block.
    const float drive = fuzz_overdrive::driveTarget (readValue (config, fuzz_overdrive::amount), driveModulation);
    const float tone = fuzz_overdrive::driveTarget (readValue (config, fuzz_overdrive::toneParameter), toneModulation);

    const auto c = fuzz_overdrive::toneCoefficients (effectiveSampleRate);
    // Stored only so getFollowerCoefficient can report the last block's value.
    followerCoefficient = c.r;

    // The clip is symmetric at ±0.28, and the wet gain is the mix gain times the gliding volume.
    fuzz_overdrive::renderToneClip (state, in, out, n, c, drive, tone, -0.28f, 0.28f, mix.complementGain,
                    static_cast<double> (mix.gain) * volume);
}

//==============================================================================
// OverDrive

void OverDrive::reset()
{
    clearBlock (out);
    state.reset();
    mix.reset();
    volume = 0.0;
    drive = 0.0;
    tone = 0.0;
}

void OverDrive::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    // Snapping means drive, tone, mix and volume do not glide from the previous configuration's
    // values.
    snapToTargets();
}

float* OverDrive::getOutput (int32_t)
{
    return out;
}

void OverDrive::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void OverDrive::setActive (int32_t s)
{
    reset();
    snapToTargets();
    active = s;
}

void OverDrive::snapToTargets()
{
    // Snapping reads the raw configured values, without modulation and without the 0.01..1 limit
    // of driveTarget.
    mix.smoothed = readValue (config, fuzz_overdrive::inputMix);
    volume = readValue (config, fuzz_overdrive::outVol);
    drive = readValue (config, fuzz_overdrive::amount);
    tone = readValue (config, fuzz_overdrive::toneParameter);
}

void OverDrive::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float driveModulation = 0.0f, toneModulation = 0.0f;
    fuzz_overdrive::sumFuzzInputs (*this, inputs, in, driveModulation, toneModulation, n);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (drive))
        drive = 0.0;
    if (! std::isfinite (tone))
        tone = 0.0;
    if (! state.isFinite())
        state.reset();

    mix.update (readValue (config, fuzz_overdrive::inputMix));
    volume += fuzz_overdrive::levelGlide * (static_cast<double> (readValue (config, fuzz_overdrive::outVol)) - volume);
    // Drive and tone glide 0.5 % of the way per block toward the modulated target, so drive 0.2
    // aiming at 1 becomes 0.204.
    drive += fuzz_overdrive::driveGlide * (static_cast<double> (fuzz_overdrive::driveTarget (readValue (config, fuzz_overdrive::amount), driveModulation)) - drive);
    tone += fuzz_overdrive::driveGlide * (static_cast<double> (fuzz_overdrive::driveTarget (readValue (config, fuzz_overdrive::toneParameter), toneModulation)) - tone);

    // The targets lie in 0.01..1, so the glided values stay in 0..1 unless a
    // snap put them outside; only that case is limited.
    const auto c = fuzz_overdrive::toneCoefficients (effectiveSampleRate);
    // The clip is asymmetric, from -0.1 to 0.6, and drive and tone are narrowed to float only
    // after the limiting.
    fuzz_overdrive::renderToneClip (state, in, out, n, c, static_cast<float> (clampOrZero (drive, 0.0, 1.0)),
                    static_cast<float> (clampOrZero (tone, 0.0, 1.0)), -0.1f, 0.6f, mix.complementGain,
                    static_cast<double> (mix.gain) * volume);
}
