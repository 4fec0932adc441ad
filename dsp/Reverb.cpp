/*
 * Implements the stereo reverb: filtered input goes into two early buffers, eight taps of each
 * buffer form the early reflections, and a third left tap feeds eight modulated, damped delay
 * lines whose outputs are added back in. The buffers live in switched storage. exchangeStorage and
 * setActive re-point early and lines after the storage changes, and process() writes silence while
 * no storage is held. Each process() call works out the block's values first: it smooths mix and
 * level, places the taps from predelay and size, refreshes changed filter coefficients and scales
 * the line lengths to the rate. It then runs the per-sample loop, which keeps its position between
 * calls in earlyIndex, lineIndex and the line states.
 */
#include "dsp/Reverb.h"

#include "dsp/DspHelpers.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace ZEKReverb
{
namespace
{
// Indices of the values that readValue takes from the config.
enum Parameter
{
    inputMix = 0,
    predelay = 1,
    diffuse = 2,
    size = 3,
    lowCut = 4,
    highCut = 5,
    outputVol = 6,
    inputLowCut = 7,
    inputHighCut = 8
};

// Inputs 2 and 3 are summed and not applied.
enum Input
{
    // Indices into the gathered control values, in.controls.
    mixInput = 4,
    levelInput = 5,
    sizeInput = 6
};

// The network lines at 96 kHz: length, modulation depth and period in
// samples, and the modulation offset each line starts from.
constexpr int32_t lineLengths[Reverb::numLines] = { 2473, 2767, 3217, 3557, 3907, 4127, 2143, 1933 };
constexpr float lineDepths[Reverb::numLines] = { 44.1f, 48.51f, 74.97f, 26.46f, 44.1f, 48.51f, 74.97f, 26.46f };
constexpr int32_t linePeriods[Reverb::numLines] = { 14225, 12600, 39729, 11099, 18838, 23247, 494948, 13691 };
constexpr float initialOffsets[Reverb::numLines] = { 0.321321f, -0.9321f, 1.321f, -1.32f, 0.543f, 1.3212f, -0.32132f, 0.729532f };

// The early taps: spacing per unit of size, position factors and gains.
constexpr int32_t numTaps = 8;
constexpr double tapSpacing[2] = { 400.0, 399.0 };
constexpr double tapPositions[2][numTaps] = {
    { 1.615, 14.95, 18.075, 19.375, 20.965, 31.889, 56.771, 60.205 },
    { 1.315, 14.05, 17.97, 19.485, 20.962, 32.895, 57.715, 59.801 }
};
constexpr float tapGains[2][numTaps] = {
    { -0.2f, 0.14f, -0.132f, 0.122f, -0.111f, 0.101f, -0.073f, 0.053f },
    { 0.21f, -0.15f, 0.13f, -0.125f, 0.114f, -0.1023f, 0.071f, -0.057f }
};

// The third left tap also feeds the network on both sides.
constexpr int32_t networkTap = 2;

constexpr float largestSize = 0.96f;
constexpr float smallestSize = 0.01f;
constexpr float tapLevel = 2.7f;
constexpr float networkLevel = 0.3f;
constexpr float smoothing = 0.005f;
constexpr double dampingLimitHz = 9820.0;
using maths::pi;

// The largest spread of the taps (left side, largest size): the predelay is
// held so every tap stays inside the early buffers.
constexpr double largestSpread = 400.0 * 0.96 * 60.205;
// The left taps at the largest size span 400 * 0.96 * 60.205 = 23118.72 samples, more than the
// right taps (399 * 0.96 * 59.801 ≈ 22906). This leaves 96200 - 23118.72 - 2 = 73079.28 samples of
// predelay.
constexpr double longestPredelay = static_cast<double> (Reverb::earlyLength) - largestSpread - 2.0;

// The one-pole coefficient for an angle: c - sqrt (c^2 - 1) with
// c = 2 - cos (angle). Beyond pi the cosine would fold back and the filter
// would darken again as the frequency rises, so the angle stops at pi.
float onePoleCoefficient (double angle) noexcept
{
    // An angle of 0 gives c = 1 and a coefficient of 1, which freezes the filter. An angle of pi
    // gives c = 3 and a coefficient of 3 - sqrt(8) ≈ 0.172.
    angle = clampOrZero (angle, 0.0, pi);
    const double c = 2.0 - std::cos (angle);
    return static_cast<float> (c - std::sqrt (c * c - 1.0));
}

int32_t wrapBack (int32_t index, int32_t length) noexcept
{
    // Adds one length only, so the result is in range only for index >= -length. The tap offsets
    // here never exceed earlyLength - 1.
    return index < 0 ? index + length : index;
}
} // namespace

bool Reverb::SectionState::isFinite() const noexcept
{
    return std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2);
}

Reverb::Reverb()
{
    reset();
}

// The storage is laid out as the left early buffer, the right early buffer, then each line's
// lineLength block in turn. With no storage, every pointer becomes null.
void Reverb::pointBuffers() noexcept
{
    float* base = storage.data();
    early[0] = base;
    early[1] = base != nullptr ? base + earlyLength : nullptr;
    for (int32_t i = 0; i < numLines; ++i)
        lines[i] = base != nullptr ? base + 2 * earlyLength + i * lineLength : nullptr;
}

std::unique_ptr<ModuleStorage> Reverb::makeStorage() const
{
    return Buffers::make();
}

std::unique_ptr<ModuleStorage> Reverb::exchangeStorage (std::unique_ptr<ModuleStorage> newStorage) noexcept
{
    auto previous = storage.exchange (std::move (newStorage));
    // Re-points immediately so that early and lines follow the new storage, not the storage being
    // handed back.
    pointBuffers();
    return previous;
}

std::size_t Reverb::getStorageBytes() const noexcept
{
    return storage.heldBytes();
}

void Reverb::reset()
{
    ports.clearOutputs();
    storage.clear();
    earlyIndex = 0;
    lineIndex = 0;
    for (int32_t i = 0; i < numLines; ++i)
    {
        state[i] = Line();
        // Every reset restarts the modulation from the same offsets.
        state[i].offset = initialOffsets[i];
    }
    for (int32_t s = 0; s < 2; ++s)
    {
        inputHighPass[s] = SectionState();
        inputLowPass[s] = 0.0f;
    }
    keptLowCut = keptHighCut = keptInputLowCut = keptInputHighCut = Kept();
    smoothedMix = smoothedLevel = 0.0f;
    // Keeping -1 makes process() recompute the dry and wet gains as soon as the smoothed mix
    // differs from it.
    keptMix = -1.0f;
    dryGain = wetGain = 0.0f;
    // A fixed seed makes the line modulation repeat identically after every reset.
    noiseState = 10000000u;
}

void Reverb::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Reverb::getOutput (int32_t port)
{
    return ports.output (port);
}

void Reverb::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

void Reverb::setActive (int32_t state)
{
    if (state != 0)
    {
        // Storage is obtained and pointed before reset(), so the reset runs with the buffers in
        // place. Switching off does not release the storage.
        storage.ensure();
        pointBuffers();
    }
    ports.clearOutputs();
    active = state;
    reset();
}

float Reverb::nextNoise() noexcept
{
    // A linear congruential step modulo 2^32 (by unsigned wrap). The state is read as a signed
    // value and scaled by 2^-31 into [-1, 1).
    noiseState = noiseState * 296314169u + 970633518u;
    return static_cast<float> (static_cast<int32_t> (noiseState)) * (1.0f / 2147483648.0f);
}

void Reverb::updateCoefficients (float lowCutHz, float highCutHz, float inputLowCutHz, float inputHighCutHz) noexcept
{
    const double rate = effectiveSampleRate;
    // Below 72 kHz the lines run at half length, and the damping angles are scaled by 1.6 to
    // match.
    const double q = rate < 72000.0 ? 1.6 : 1.0;

    auto highPass = [this, rate] (float hz) {
        const auto c = butterworthHighPass (static_cast<float> (limitCutFrequency (hz, rate)), samplePeriod);
        return Section { static_cast<float> (c.b0), static_cast<float> (c.b1), static_cast<float> (c.b2),
                         static_cast<float> (c.a1), static_cast<float> (c.a2) };
    };

    // Each coefficient is recomputed only when its frequency or the rate changes. Kept starts at
    // -1, so the first call computes all four.
    if (keptHighCut.differs (highCutHz, rate))
    {
        const double h = clampOrZero (static_cast<double> (highCutHz), 6.0, dampingLimitHz);
        // At 48 kHz, 9820 Hz gives 2π·9820/48000·1.7·1.6 ≈ 3.50, which is clamped to pi and gives
        // a coefficient of ≈ 0.172. At 96 kHz the angle is ≈ 1.09.
        damping = onePoleCoefficient (2.0 * pi * h * samplePeriod * 1.7 * q);
        keptHighCut = { highCutHz, rate };
    }
    if (keptLowCut.differs (lowCutHz, rate))
    {
        lineHighPass = highPass (lowCutHz);
        keptLowCut = { lowCutHz, rate };
    }
    if (keptInputLowCut.differs (inputLowCutHz, rate))
    {
        inputHighPassCoefficients = highPass (inputLowCutHz);
        keptInputLowCut = { inputLowCutHz, rate };
    }
    if (keptInputHighCut.differs (inputHighCutHz, rate))
    {
        const double f = clampOrZero (static_cast<double> (inputHighCutHz), 6.0, 1.0e9);
        // The input low-pass uses twice the plain angle (4π f T) and no 1.7 factor.
        inputDamping = onePoleCoefficient (4.0 * pi * f * samplePeriod * q);
        keptInputHighCut = { inputHighCutHz, rate };
    }
}

void Reverb::process()
{
    if (! storage.isHeld())
    {
        ports.clearOutputs();   // never switched on: no lines, silence
        return;
    }
    storage.markWritten();

    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<7>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    // Mix and level, smoothed in single precision.
    const auto mixTarget = static_cast<float> (modulatedAmount (readValue (config, inputMix), c[mixInput]));
    const auto levelTarget = static_cast<float> (modulatedAmount (readValue (config, outputVol), c[levelInput]));
    // A non-finite smoothed value would stay non-finite forever, so it restarts from 0.
    if (! (std::isfinite (smoothedMix) && std::isfinite (smoothedLevel)))
        smoothedMix = smoothedLevel = 0.0f;
    // Moves 0.5% of the way toward the target once per block, not once per sample.
    smoothedMix -= (smoothedMix - mixTarget) * smoothing;
    smoothedLevel -= (smoothedLevel - levelTarget) * smoothing;
    // The mix curve is evaluated only when the smoothed mix has moved.
    if (smoothedMix != keptMix)
    {
        keptMix = smoothedMix;
        wetGain = dryWetGain (smoothedMix);
        dryGain = dryWetGain (1.0f - smoothedMix);
    }

    // Size: 0.96 at most, nothing at 0.01 and below.
    float sizeNow = (1.0f + c[sizeInput]) * readValue (config, size);
    if (sizeNow >= largestSize)
        sizeNow = largestSize;
    else if (! (sizeNow > smallestSize))
        sizeNow = 0.0f;

    const double rate = effectiveSampleRate;
    // Predelay is in seconds times the rate, in samples, held within 1..longestPredelay.
    const double p = clampOrZero (static_cast<double> (readValue (config, predelay)) * rate, 1.0, longestPredelay);
    int32_t taps[2][numTaps];
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t t = 0; t < numTaps; ++t)
            taps[s][t] = toIndex (p + tapSpacing[s] * static_cast<double> (sizeNow) * tapPositions[s][t], 1, earlyLength - 1);
    // Both network inputs are read at the third left tap's distance, one from each early buffer.
    const int32_t networkPosition = taps[0][networkTap];

    const float tapScale = tapLevel * readValue (config, diffuse);
    float gains[2][numTaps];
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t t = 0; t < numTaps; ++t)
            gains[s][t] = tapScale * tapGains[s][t];

    updateCoefficients (readValue (config, lowCut), readValue (config, highCut), readValue (config, inputLowCut),
                        readValue (config, inputHighCut));

    // The lines are tuned for 96 kHz: below 72 kHz they run at half length
    // (with the damping angles scaled by 1.6), from 72 kHz on in proportion
    // to the rate, so their lengths in time stay put.
    const double r = rate < 72000.0 ? 0.5 : std::min (rate / 96000.0, 3.5);
    int32_t lengths[numLines];
    float depths[numLines], periods[numLines];
    for (int32_t i = 0; i < numLines; ++i)
    {
        lengths[i] = static_cast<int32_t> (static_cast<double> (lineLengths[i]) * r);
        depths[i] = static_cast<float> (static_cast<double> (lineDepths[i]) * r);
        // A period of at least 1 keeps the slope division at 514 away from zero.
        periods[i] = static_cast<float> (std::max (1, static_cast<int32_t> (static_cast<double> (linePeriods[i]) * r)));
    }

    // Backstops for state that overflowed.
    for (int32_t s = 0; s < 2; ++s)
        if (! (inputHighPass[s].isFinite() && std::isfinite (inputLowPass[s])))
        {
            inputHighPass[s] = SectionState();
            inputLowPass[s] = 0.0f;
        }
    for (int32_t i = 0; i < numLines; ++i)
    {
        auto& l = state[i];
        if (! (std::isfinite (l.output) && std::isfinite (l.offset) && std::isfinite (l.slope) && l.highPass.isFinite()))
        {
            l = Line();
            l.offset = initialOffsets[i];
        }
    }

    const float b = damping;
    const float bi = inputDamping;
    const float dry = dryGain;
    const float wetLevel = wetGain * smoothedLevel;
    const float* sources[2] = { in.left, in.right };
    float* outputs[2] = { ports.left, ports.right };
    constexpr float lastPosition = static_cast<float> (lineLength) - 3.0f;

    for (int32_t j = 0; j < n; ++j)
    {
        // Input stage: high-pass, then the one-pole low-pass.
        float e[2];
        for (int32_t s = 0; s < 2; ++s)
        {
            const float x = inputHighPass[s].process (sources[s][j], inputHighPassCoefficients);
            inputLowPass[s] = x + bi * (inputLowPass[s] - x);
            e[s] = inputLowPass[s];
        }

        // The network's input and the early taps are read before this
        // sample is written.
        const int32_t networkRead = wrapBack (earlyIndex - networkPosition, earlyLength);
        // Read before the write at 496, so a distance of 1 yields the previous sample.
        const float iL = early[0][networkRead];
        const float iR = early[1][networkRead];

        float wet[2];
        for (int32_t s = 0; s < 2; ++s)
        {
            float sum = 0.0f;
            for (int32_t t = 0; t < numTaps; ++t)
                sum += gains[s][t] * early[s][wrapBack (earlyIndex - taps[s][t], earlyLength)];
            wet[s] = sum;
        }
        early[0][earlyIndex] = e[0];
        early[1][earlyIndex] = e[1];
        if (++earlyIndex >= earlyLength)
            earlyIndex = 0;

        float sumOfOutputs = 0.0f;
        for (int32_t i = 0; i < numLines; ++i)
            sumOfOutputs += state[i].output;
        // 0.25 is 2/8 for eight lines, so mixed - output at 510 is the negated Householder
        // reflection of the line outputs.
        const float mixed = 0.25f * sumOfOutputs;

        for (int32_t i = 0; i < numLines; ++i)
        {
            auto& l = state[i];
            // Even lines take the right input, odd lines the left.
            lines[i][lineIndex] = ((i & 1) == 0 ? iR : iL) + mixed - l.output;

            // Once per period, a new random target within ±depth is drawn, and the offset ramps
            // linearly to it over the next period.
            if (l.counter >= periods[i])
            {
                l.slope = (nextNoise() * depths[i] - l.offset) / periods[i];
                l.counter = 0.0f;
            }

            float delay = static_cast<float> (lengths[i]) + l.offset;
            // Holding the delay within 2..lineLength-3 keeps the read position behind this
            // sample's write and short of a full wrap.
            delay = delay < 2.0f ? 2.0f : (delay > lastPosition ? lastPosition : delay);
            float position = static_cast<float> (lineIndex) - delay;
            if (position < 0.0f)
                position += static_cast<float> (lineLength);
            const auto y = static_cast<float> (lagrangeRead4 (lines[i], lineLength, static_cast<double> (position)));

            const float h = l.highPass.process (y, lineHighPass);
            // Size is also the line gain, so a size of 0 silences what each line passes on.
            const float g = h * sizeNow;
            // A one-pole low-pass: the closer b is to 1, the more the output holds its previous
            // value and the darker the tail.
            l.output = g + b * (l.output - g);
            l.counter += 1.0f;
            l.offset += l.slope;
        }
        if (++lineIndex >= lineLength)
            lineIndex = 0;

        // Even lines feed the left output although they take the right input, which crosses the
        // network between the channels.
        wet[0] += networkLevel * (state[0].output + state[2].output + state[4].output + state[6].output);
        wet[1] += networkLevel * (state[1].output + state[3].output + state[5].output + state[7].output);

        for (int32_t s = 0; s < 2; ++s)
            outputs[s][j] = toFiniteFloat (static_cast<double> (dry * sources[s][j] + wetLevel * wet[s]));
    }
}
} // namespace ZEKReverb
