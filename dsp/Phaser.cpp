/*
 * A stereo phaser. One LFO value per block sets a single allpass frequency, so the sweep moves in
 * steps at block rate. Each channel sends the scaled input through a first stage and a chain of
 * allpass stages, with soft-clipped feedback taken from the last stage on the previous sample. The
 * output of one chosen stage is then mixed with the scaled dry signal. Inputs and outputs go
 * through ports, and mixLevel smooths the mix and level.
 */
#include "dsp/ModulationEffects.h"

#include "dsp/LaneMaths.h"
#include "dsp/MathConstants.h"

#include <cmath>

namespace phaser
{
namespace
{
enum Parameter
{
    inputMix = 0,
    lfoShape = 1,
    amountParameter = 2,
    sweepStart = 3,
    resonanceParameter = 4,
    rateParameter = 5,
    numStagesParameter = 6,
    hostSync = 7,
    outputVol = 8
};

// Indices into the gathered control values.
enum Input
{
    mixInput = 2,
    levelInput = 3,
    sweepInput = 4,
    amountInput = 5,
    rateInput = 6
};

constexpr auto twoPi = static_cast<float> (maths::twoPi);
constexpr float inputScale = 0.55f;
// Example: a sine value of 0.5 with amount 1 moves the sweep by 36 semitones, a factor of 8.
constexpr float sweepSemitones = 72.0f;
constexpr float largestResonance = 0.98f;
constexpr float smallestResonance = 0.0001f;
// Rates beyond this only alias; the limit keeps every phase increment finite.
constexpr double fastestRate = 1.0e6;

// x - floor (x): the phase in 0..1 for any finite x.
float wrapUnit (float x) noexcept
{
    // For a tiny negative x, x - floor (x) rounds to 1.0f; that result is mapped to 0 so the phase
    // stays below 1.
    const float w = x - std::floor (x);
    return w < 1.0f ? w : 0.0f;
}
} // namespace
} // namespace phaser

Phaser::Phaser()
{
    reset();
}

void Phaser::reset()
{
    // Every channel's stages go back to their default state; the LFO phases return to zero and the
    // square sign to +1.
    ports.clearOutputs();
    for (auto& ch : channels)
        ch = Channel();
    sinePhase = rampPhase = squarePhase = 0.0f;
    squareSign = 1.0f;
    mixLevel.reset();
}

void Phaser::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Phaser::getOutput (int32_t port)
{
    return ports.output (port);
}

void Phaser::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

void Phaser::setActive (int32_t state)
{
    reset();
    // The smoothed mix and level start at the current parameters instead of gliding.
    mixLevel.snapTo (readValue (config, phaser::inputMix), readValue (config, phaser::outputVol));
    active = state;
}

float Phaser::lfoValue (float rate) noexcept
{
    const int32_t n = renderLength (blockLength);
    const float shape = readValue (config, phaser::lfoShape);
    // The phase advance of a whole block, in cycles: rate times n samples times the sample period.
    const auto increment = static_cast<float> (static_cast<double> (rate) * static_cast<double> (n) * samplePeriod);

    // Shapes are compared as floats: 1 is a sine in -0.5..0.5, 3 a rising ramp in 0..1 and 5 a
    // square of plus or minus 1; any other value returns 0 and leaves the sweep at its start.
    if (shape == 1.0f)
    {
        // The sine at the block's last sample, from a phase kept below 2 pi.
        const auto omega = static_cast<float> (static_cast<double> (phaser::twoPi) * rate * samplePeriod);
        // Keeping the phase below 2 pi preserves float precision over long runs.
        sinePhase = std::fmod (finiteOrZero (sinePhase), phaser::twoPi);
        if (sinePhase < 0.0f)
            sinePhase += phaser::twoPi;
        const float value = 0.5f * lanemaths::sinFloatFunction() (sinePhase + static_cast<float> (n - 1) * omega);
        sinePhase += static_cast<float> (n) * omega;
        // With no samples the value is 0 and the phase does not move.
        return n > 0 ? value : 0.0f;
    }
    if (shape == 3.0f)
    {
        rampPhase = phaser::wrapUnit (finiteOrZero (rampPhase) + increment);
        return rampPhase;
    }
    if (shape == 5.0f)
    {
        squarePhase = phaser::wrapUnit (finiteOrZero (squarePhase) + increment);
        // The test looks one block ahead. Example: with an increment of 0.3, a phase of 0.8 gives
        // 1.1, so the sign flips once in the block before the phase wraps.
        if (squarePhase + increment >= 1.0f)
            squareSign = -squareSign;
        return squareSign;
    }
    return 0.0f;
}

void Phaser::process()
{
    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<7>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    const float resonance = std::fmin (std::fmax (phaser::smallestResonance, readValue (config, phaser::resonanceParameter)), phaser::largestResonance);

    double rate = readValue (config, phaser::rateParameter);
    // With host sync on, the rate is the reciprocal of the synced time chosen by the normalised
    // rate value.
    if (readValue (config, phaser::hostSync) == 1.0f)
        rate = 1.0 / static_cast<double> (tempoSyncTime (SyncDivisions27, readNormalisedValue (config, phaser::rateParameter), tempo));
    rate = clampOrZero (finiteOrZero (rate * semitonesToRatio (c[phaser::rateInput])), -phaser::fastestRate, phaser::fastestRate);

    mixLevel.update (readValue (config, phaser::inputMix), c[phaser::mixInput], readValue (config, phaser::outputVol), c[phaser::levelInput]);

    // A square sign damaged into anything but plus or minus 1 is restored to +1.
    if (! (std::isfinite (squareSign) && std::fabs (squareSign) == 1.0f))
        squareSign = 1.0f;
    const float v = lfoValue (static_cast<float> (rate));

    // The stage frequency: a staircase at the block rate.
    const float ratio = semitonesToRatio (v * phaser::sweepSemitones * readValue (config, phaser::amountParameter) * (1.0f + c[phaser::amountInput]));
    const double frequency = limitAllpassFrequency (static_cast<double> (readValue (config, phaser::sweepStart)) * (1.0 + c[phaser::sweepInput])
                                                        * static_cast<double> (ratio),
                                                    effectiveSampleRate);
    const auto x = static_cast<float> (-2.0 * maths::pi * frequency * samplePeriod);
    const auto coefficients = allpassStageCoefficients (static_cast<double> (x));
    const double scaledK = AllpassStage::scaled (coefficients.k);

    // The output stage, compared as a float and limited before truncation.
    const int32_t tap = toIndex (readValue (config, phaser::numStagesParameter), 1, numStages);

    const double dry = mixLevel.dry();
    const double wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();
    const float* sources[2] = { in.left, in.right };
    float* outputs[2] = { ports.left, ports.right };

    for (int32_t ch = 0; ch < 2; ++ch)
    {
        auto& state = channels[ch];
        // A channel with any non-finite stage is returned to silence before the block.
        bool finite = state.first.isFinite() && std::isfinite (state.lastStageOutput);
        for (const auto& s : state.stages)
            finite = finite && s.isFinite();
        if (! finite)
            state = Channel();

        const float* source = sources[ch];
        float* out = outputs[ch];
        for (int32_t j = 0; j < n; ++j)
        {
            const double s = phaser::inputScale * source[j];
            // The feedback uses the previous sample's last stage, which gives a one-sample loop
            // delay.
            const double feedback = softClip (resonance * state.lastStageOutput);

            double w[numStages];
            w[0] = state.first.process (s, coefficients.k1) - feedback;
            for (int32_t k = 1; k < numStages; ++k)
                w[k] = state.stages[k - 1].process (w[k - 1], scaledK);
            // The last stage is always stored, so the feedback uses the full chain whatever tap is
            // chosen.
            state.lastStageOutput = static_cast<float> (w[numStages - 1]);

            // The dry path is scaled by 0.55 as well.
            out[j] = toFiniteFloat (dry * s + wetLevel * w[tap - 1]);
        }
    }
}
