/*
 * A six-voice stereo chorus keeps one delay line per voice, all carved end to end from one storage
 * block that is allocated only when the module is switched on. Even voices feed the left output
 * and odd voices the right. Voices 2j and 2j+1 share LFO j, which moves them in opposite
 * directions. Each block smooths the rate, prepares the LFOs, then for every sample glides the
 * base and voice delays, reads each line by 4-point interpolation, writes the input minus fed-back
 * echo, and mixes dry input with the mean of each side's voices.
 */
#include "dsp/ModulationEffects.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace chorus
{
namespace
{
enum Parameter
{
    inputMix = 0,
    rateParameter = 1,
    depthParameter = 2,
    modShape = 3,
    hostSync = 4,
    feedbackParameter = 5,
    delayTime = 6,
    spreadParameter = 7,
    outputVol = 8
};

enum Input
{
    rateInput = 2,
    depthInput = 3,
    mixInput = 4,
    levelInput = 5
};

// These lengths sum to 98,276 doubles, which the assert checks against the shared storage size.
constexpr int32_t lineLengths[Chorus::numVoices] = { 16384, 16380, 16376, 16372, 16384, 16380 };
constexpr int32_t sumOfLineLengths()
{
    int32_t sum = 0;
    for (int32_t length : lineLengths)
        sum += length;
    return sum;
}
static_assert (sumOfLineLengths() == Chorus::totalLineLength, "the lines fill the storage");
// These factors scale the smoothed rate, so at 1 Hz the three LFOs run at 1, about 0.707 and about
// 0.354 Hz.
constexpr double lfoFactors[Chorus::numLfos] = { 1.0, 0.707106, 0.353553 };

using maths::twoPi;
// In seconds; the base delay is held between 0 and this value.
constexpr double longestBaseDelay = 0.4;
constexpr double baseDelaySmoothing = 0.005;
// Per-sample glide: each sample closes 1/20,000 of the gap between a voice's delay and its target.
constexpr double voiceDelaySmoothing = 0.00005;
constexpr double shortestVoiceDelay = 2.0;
constexpr float rateSmoothing = 0.005f;
constexpr float largestFeedback = 0.98f;
// Rates beyond this only alias; the limit keeps every phase increment finite.
constexpr double fastestRate = 1.0e6;

// Clamps a delay in samples to between 2 and the line length; NaN fails the comparison and gives
// 2. For example, 0 gives 2, and 20,000 on a 16,384 line gives 16,384.
double limitVoiceDelay (double samples, int32_t length) noexcept
{
    if (! (samples > shortestVoiceDelay))
        return shortestVoiceDelay;
    return samples < static_cast<double> (length) ? samples : static_cast<double> (length);
}
} // namespace
} // namespace chorus

Chorus::Chorus()
{
    for (int32_t k = 0; k < numVoices; ++k)
        voices[k].length = chorus::lineLengths[k];
    reset();
}

void Chorus::pointLines() noexcept
{
    // If the storage holds nothing, every voice's line stays null.
    double* next = storage.data();
    for (auto& v : voices)
    {
        v.line = next;
        if (next != nullptr)
            next += v.length;
    }
}

std::unique_ptr<ModuleStorage> Chorus::makeStorage() const
{
    return Lines::make();
}

std::unique_ptr<ModuleStorage> Chorus::exchangeStorage (std::unique_ptr<ModuleStorage> newStorage) noexcept
{
    auto previous = storage.exchange (std::move (newStorage));
    // The lines must be re-pointed at once, or they would still address the storage now handed
    // back.
    pointLines();
    return previous;
}

std::size_t Chorus::getStorageBytes() const noexcept
{
    return storage.heldBytes();
}

void Chorus::reset()
{
    ports.clearOutputs();
    storage.clear();
    for (auto& v : voices)
    {
        v.writeIndex = 0;
        v.delay = 0.0;
    }
    baseDelay = 0.0;
    smoothedRate = 0.0f;
    for (int32_t j = 0; j < numLfos; ++j)
    {
        sinePhases[j] = 0.0;
        rampPhases[j] = 0.0f;
        squarePhases[j] = 0.0f;
        squareSigns[j] = 1.0f;
        rampValues[j] = 0.0f;
    }
    mixLevel.reset();
}

void Chorus::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Chorus::getOutput (int32_t port)
{
    return ports.output (port);
}

void Chorus::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

void Chorus::setActive (int32_t state)
{
    if (state != 0)
    {
        // Storage is ensured and the lines are pointed before the reset below.
        storage.ensure();
        pointLines();
    }
    reset();
    mixLevel.snapTo (readValue (config, chorus::inputMix), readValue (config, chorus::outputVol));
    const double plainDelay = readValue (config, chorus::delayTime);
    baseDelay = clampOrZero (plainDelay, 0.0, chorus::longestBaseDelay);
    smoothedRate = rateTarget (0.0f);
    for (auto& v : voices)
        v.delay = chorus::limitVoiceDelay (plainDelay * effectiveSampleRate, v.length);
    active = state;
}

float Chorus::rateTarget (float rateModulation) const noexcept
{
    double rate = readValue (config, chorus::rateParameter);
    if (readValue (config, chorus::hostSync) != 0.0f)
    {
        // One LFO cycle per synced period.
        const auto k = syncDivisionIndex (27, readNormalisedValue (config, chorus::rateParameter));
        // Worked example: at 120 BPM with a division value of 1, this gives 120 / 60 = 2 Hz.
        rate = limitTempo (tempo) / (60.0 * SyncDivisions27[k]);
    }
    // Modulation scales the rate proportionally, so an input of 0.5 gives 1.5 times the rate.
    return static_cast<float> (clampOrZero (rate * (1.0 + static_cast<double> (rateModulation)), 0.0, chorus::fastestRate));
}

void Chorus::process()
{
    if (! storage.isHeld())
    {
        ports.clearOutputs();   // never switched on: no lines, silence
        return;
    }
    storage.markWritten();

    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<6>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    if (! std::isfinite (smoothedRate))
        smoothedRate = 0.0f;
    // One-pole smoothing per block: each block closes 0.5% of the gap to the target.
    smoothedRate -= (smoothedRate - rateTarget (c[chorus::rateInput])) * chorus::rateSmoothing;
    mixLevel.update (readValue (config, chorus::inputMix), c[chorus::mixInput], readValue (config, chorus::outputVol), c[chorus::levelInput]);

    const float depth = static_cast<float> (modulatedAmount (readValue (config, chorus::depthParameter), c[chorus::depthInput]));
    const float feedback = clampOrZero (readValue (config, chorus::feedbackParameter), 0.0f, chorus::largestFeedback);
    // Depth 0.5 with spread 0 gives a scale of 32; with spread 1 it gives 32 × 1.059 = 33.888.
    const float semitoneScale = depth * 64.0f * (1.0f + 0.059f * readValue (config, chorus::spreadParameter));
    const double targetDelay = readValue (config, chorus::delayTime);
    const float shape = readValue (config, chorus::modShape);
    const double rate = effectiveSampleRate;
    const double r = smoothedRate;

    // Backstops for state that overflowed.
    if (! std::isfinite (baseDelay))
        baseDelay = 0.0;
    for (auto& v : voices)
        if (! std::isfinite (v.delay))
            v.delay = chorus::shortestVoiceDelay;

    // The LFOs. The sine runs as a recursive oscillator restarted every block
    // from its phase; ramp and square move their values in steps of 1/32 of
    // the block's change and end the block on its target.
    double sineCoefficient[numLfos], sinePrevious[numLfos], sineBeforePrevious[numLfos];
    float rampStep[numLfos], rampTarget[numLfos];
    // A shape of 0, 1 or 2 chooses sine, ramp or square; any other value leaves every phase at 0.
    const bool sine = shape == 0.0f;
    const bool ramp = shape == 1.0f;
    const bool square = shape == 2.0f;

    for (int32_t j = 0; j < numLfos; ++j)
    {
        const double omega = chorus::twoPi * r * chorus::lfoFactors[j] * samplePeriod;
        if (sine)
        {
            if (! std::isfinite (sinePhases[j]))
                sinePhases[j] = 0.0;
            sineCoefficient[j] = 2.0 * std::cos (omega);
            // These seeds make the recurrence's first output sin(phase), then sin(phase + ω), and
            // so on.
            sinePrevious[j] = std::sin (sinePhases[j] - omega);
            sineBeforePrevious[j] = std::sin (sinePhases[j] - 2.0 * omega);
        }
        else if (ramp || square)
        {
            // The phase advance over the whole block, in cycles: at 1 Hz, 480 samples and 48 kHz
            // it is 0.01.
            const auto increment = static_cast<float> (r * chorus::lfoFactors[j] * static_cast<double> (n) * samplePeriod);
            float target;
            if (ramp)
            {
                rampPhases[j] = std::fmod (finiteOrZero (rampPhases[j]) + increment, 1.0f);
                target = rampPhases[j];
            }
            else
            {
                squarePhases[j] = std::fmod (finiteOrZero (squarePhases[j]) + increment, 1.0f);
                if (squarePhases[j] + increment >= 1.0f)
                    squareSigns[j] = -squareSigns[j];
                // The sign of ±1 is mapped to a square target of 1 or 0.
                target = (squareSigns[j] + 1.0f) * 0.5f;
            }
            rampValues[j] = finiteOrZero (rampValues[j]);
            rampTarget[j] = target;
            rampStep[j] = (target - rampValues[j]) / 32.0f;
        }
    }

    const double dry = mixLevel.dry();
    const double wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();

    for (int32_t i = 0; i < n; ++i)
    {
        baseDelay = clampOrZero (baseDelay - (baseDelay - targetDelay) * chorus::baseDelaySmoothing, 0.0, chorus::longestBaseDelay);

        // Phase a (left voices) and phase b (right voices) of each LFO.
        float phaseA[numLfos] = { 0.0f, 0.0f, 0.0f };
        float phaseB[numLfos] = { 0.0f, 0.0f, 0.0f };
        if (sine)
        {
            for (int32_t j = 0; j < numLfos; ++j)
            {
                const double y = sineCoefficient[j] * sinePrevious[j] - sineBeforePrevious[j];
                sineBeforePrevious[j] = sinePrevious[j];
                sinePrevious[j] = y;
                // A sine output between -1 and 1 puts phase A between 0.25 and 0.75, with phase B
                // mirrored about 0.5.
                phaseA[j] = static_cast<float> (0.5 + 0.25 * y);
                phaseB[j] = static_cast<float> (0.5 - 0.25 * y);
            }
        }
        else if (ramp || square)
        {
            for (int32_t j = 0; j < numLfos; ++j)
            {
                rampValues[j] += rampStep[j];
                phaseA[j] = rampValues[j];
                phaseB[j] = -rampValues[j];
            }
        }

        const double base = baseDelay * rate;
        double sum[2] = { 0.0, 0.0 };
        const float input[2] = { in.left[i], in.right[i] };
        for (int32_t k = 0; k < numVoices; ++k)
        {
            auto& v = voices[k];
            // Even voices are left and odd are right; `k >> 1` gives voices 0 and 1 LFO 0, and so
            // on.
            const int32_t side = k & 1;
            const float phase = side == 0 ? phaseA[k >> 1] : phaseB[k >> 1];
            const double target = base * semitonesToRatio (phase * semitoneScale);
            v.delay = chorus::limitVoiceDelay (v.delay - (v.delay - target) * chorus::voiceDelaySmoothing, v.length);

            double position = static_cast<double> (v.writeIndex) - v.delay;
            // One wrap is enough, because the delay never exceeds the length. For example, write
            // index 100 with delay 960.5 on a 16,384 line reads at 15,523.5.
            if (position < 0.0)
                position += static_cast<double> (v.length);
            const double y = lagrangeRead4 (v.line, v.length, position);
            // The echo is read before this write, and feedback is at most 0.98.
            v.line[v.writeIndex] = static_cast<double> (input[side]) - y * feedback;
            if (++v.writeIndex >= v.length)
                v.writeIndex = 0;
            sum[side] += y;
        }

        // Each side hears the mean of its three voices.
        ports.left[i] = toFiniteFloat (dry * input[0] + wetLevel * (sum[0] / 3.0));
        ports.right[i] = toFiniteFloat (dry * input[1] + wetLevel * (sum[1] / 3.0));
    }

    if (sine)
    {
        for (int32_t j = 0; j < numLfos; ++j)
        {
            const double omega = chorus::twoPi * r * chorus::lfoFactors[j] * samplePeriod;
            // The phase advances by nω, wrapped to 2π, so the next block restarts from an exact
            // phase.
            sinePhases[j] = std::fmod (sinePhases[j] + omega * static_cast<double> (n), chorus::twoPi);
        }
    }
    else if (ramp || square)
    {
        for (int32_t j = 0; j < numLfos; ++j)
            rampValues[j] = rampTarget[j];
    }
}
