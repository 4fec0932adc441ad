/*
 * Models a stereo bucket-brigade delay: each sample passes through a feedback sum, a tanh stage
 * and a fixed low-pass into two chains of buckets clocked at chainLength ticks per delay time. The
 * bucket output is interpolated between ticks, low-passed again and mixed with the dry input.
 * Delay time, feedback and mix glide towards their targets, and non-finite state is reset before
 * each block. The chain memory is separate storage, taken at switch-on and exchangeable, and
 * process() stays silent until that storage is held.
 */
#include "dsp/Delays.h"

#include <algorithm>
#include <cmath>

namespace bucket_delay
{
namespace
{
enum Parameter
{
    inputMix = 0,
    delayTime = 1,
    feedbackParameter = 2,
    hostSync = 3,
    outputVol = 4
};

enum Input
{
    timeInput = 2,       // factor (1 + value), although its port is a delay-time port
    feedbackInput = 3,
    mixInput = 4,
    levelInput = 5
};

// Limits in seconds for every time target and for the current glide value.
constexpr double shortestTime = 0.01;
constexpr double longestTime = 2.0;
// Both the feedback's multiplier and its upper bound.
constexpr double feedbackScale = 1.2;
constexpr double feedbackSmoothing = 0.05;

// A fourth-order Butterworth low-pass at 2 kHz for 44.1 kHz, used unchanged at
// every rate before and after the chain.
constexpr float a1 = -3.2565694f, a2 = 4.0337682f, a3 = -2.2460437f, a4 = 0.47350645f;
constexpr float b0 = 0.00029136578f, b1 = 0.0011654631f, b2 = 0.0017481948f, b3 = 0.0011654631f, b4 = 0.00029136578f;

double limitTime (double seconds) noexcept
{
    return clampOrZero (seconds, shortestTime, longestTime);
}

double plainOrSyncedTime (const ModuleConfig* config, double tempo) noexcept
{
    // With host sync on, the delay-time parameter's normalised value picks a tempo division
    // instead of giving seconds.
    if (readValue (config, hostSync) != 0.0f)
        return static_cast<double> (tempoSyncTime (SyncDivisions15, readNormalisedValue (config, delayTime), tempo));
    return static_cast<double> (readValue (config, delayTime));
}
} // namespace
} // namespace bucket_delay

float BucketDelay::FixedLowPass::process (float in) noexcept
{
    // Direct form I: x holds the four past inputs and y the four past outputs, newest first.
    const float out = bucket_delay::b0 * in + bucket_delay::b1 * x[0] + bucket_delay::b2 * x[1] + bucket_delay::b3 * x[2] + bucket_delay::b4 * x[3]
                      - bucket_delay::a1 * y[0] - bucket_delay::a2 * y[1] - bucket_delay::a3 * y[2] - bucket_delay::a4 * y[3];
    // The histories shift only after the output is computed, so x[0] and y[0] hold this sample for
    // the next call.
    x[3] = x[2];
    x[2] = x[1];
    x[1] = x[0];
    x[0] = in;
    y[3] = y[2];
    y[2] = y[1];
    y[1] = y[0];
    y[0] = out;
    return out;
}

bool BucketDelay::FixedLowPass::isFinite() const noexcept
{
    for (int32_t i = 0; i < 4; ++i)
        if (! (std::isfinite (x[i]) && std::isfinite (y[i])))
            return false;
    return true;
}

BucketDelay::BucketDelay()
{
    reset();
}

void BucketDelay::pointChains() noexcept
{
    chains[0] = chainStorage.data();
    // The second chain starts chainLength floats into the same storage, and stays null when the
    // storage gives none.
    chains[1] = chains[0] != nullptr ? chains[0] + chainLength : nullptr;
}

std::unique_ptr<ModuleStorage> BucketDelay::makeStorage() const
{
    return Chains::make();
}

std::unique_ptr<ModuleStorage> BucketDelay::exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept
{
    auto previous = chainStorage.exchange (std::move (storage));
    // The pointers are re-aimed right after the exchange, so they never refer to the storage
    // handed back.
    pointChains();
    return previous;
}

std::size_t BucketDelay::getStorageBytes() const noexcept
{
    return chainStorage.heldBytes();
}

void BucketDelay::reset()
{
    ports.clearOutputs();
    chainStorage.clear();
    writeIndex = 0;
    for (auto& c : channels)
        c = Channel();
    phase = 0.0f;
    time.current = 0.0;
    feedback = 0.0;
    mixLevel.reset();
}

void BucketDelay::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    snapToTargets();
}

float* BucketDelay::getOutput (int32_t port)
{
    return ports.output (port);
}

void BucketDelay::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

void BucketDelay::setActive (int32_t state)
{
    if (state != 0)
    {
        // Storage is taken only on switch-on and pointed at before reset(), which then clears it.
        chainStorage.ensure();
        pointChains();
    }
    reset();
    snapToTargets();
    active = state;
}

void BucketDelay::snapToTargets()
{
    mixLevel.snapTo (readValue (config, bucket_delay::inputMix), readValue (config, bucket_delay::outputVol));
    feedback = static_cast<double> (readValue (config, bucket_delay::feedbackParameter));
    // Held to the block target's range: a shorter time would make every
    // sample run tens of thousands of ticks until the glide caught up.
    time.snapTo (bucket_delay::limitTime (bucket_delay::plainOrSyncedTime (config, tempo)));
}

void BucketDelay::tick (float uLeft, float uRight, float spacing) noexcept
{
    if (! (phase >= spacing))
        return;

    const double due = std::floor (static_cast<double> (phase) / static_cast<double> (spacing));
    // due counts the ticks that fall in this sample; e.g. phase 7.5 with spacing 2 gives 3.
    if (due >= static_cast<double> (chainLength))
    {
        // As many ticks as buckets or more leave every bucket holding this
        // sample's value: fill the chains and move the index as the ticks would.
        std::fill (chains[0], chains[0] + chainLength, uLeft);
        std::fill (chains[1], chains[1] + chainLength, uRight);
        // Reducing due modulo chainLength first keeps the sum within range for any due.
        writeIndex = static_cast<int32_t> ((static_cast<int64_t> (writeIndex) + static_cast<int64_t> (std::fmod (due, static_cast<double> (chainLength))))
                                           % chainLength);
        channels[0].after = uLeft;
        channels[1].after = uRight;
        phase = static_cast<float> (std::fmod (static_cast<double> (phase), static_cast<double> (spacing)));
        // fmod can round up to spacing itself, and phase then restarts at 0.
        if (! (phase < spacing))
            phase = 0.0f;
        return;
    }

    while (phase >= spacing)
    {
        phase -= spacing;
        if (++writeIndex >= chainLength)
            writeIndex = 0;
        chains[0][writeIndex] = uLeft;
        chains[1][writeIndex] = uRight;
        // The next bucket holds the oldest value, 20,000 ticks old.
        const int32_t oldest = writeIndex + 1 < chainLength ? writeIndex + 1 : 0;
        channels[0].after = chains[0][oldest];
        channels[1].after = chains[1][oldest];
    }
}

void BucketDelay::process()
{
    if (! chainStorage.isHeld())
    {
        ports.clearOutputs();   // never switched on: no chains, silence
        return;
    }
    chainStorage.markWritten();

    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<6>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    const double t = bucket_delay::plainOrSyncedTime (config, tempo);
    mixLevel.update (readValue (config, bucket_delay::inputMix), c[bucket_delay::mixInput], readValue (config, bucket_delay::outputVol), c[bucket_delay::levelInput]);

    // No lower limit (input 3 below -1 turns the feedback negative); the tanh
    // input stage bounds the loop. The far limit only keeps the value finite.
    const double feedbackTarget = clampOrZero (bucket_delay::feedbackScale * static_cast<double> (readValue (config, bucket_delay::feedbackParameter))
                                                   * (1.0 + static_cast<double> (c[bucket_delay::feedbackInput])),
                                               -1.0e6, bucket_delay::feedbackScale);
    feedback = finiteOrZero (feedback);
    feedback -= (feedback - feedbackTarget) * bucket_delay::feedbackSmoothing;

    // Input 2 scales the time by 1 + value before the limit, e.g. 0.5 turns 0.4 s into 0.6 s.
    const double target = bucket_delay::limitTime ((1.0 + static_cast<double> (c[bucket_delay::timeInput])) * t);
    time.resetIfNonFinite (target);
    // A current time outside the limits snaps into them, so the per-sample clock below stays
    // bounded.
    if (! (time.current >= bucket_delay::shortestTime && time.current <= bucket_delay::longestTime))
        time.snapTo (bucket_delay::limitTime (time.current));

    for (auto& ch : channels)
        if (! (ch.inputFilter.isFinite() && ch.outputFilter.isFinite() && std::isfinite (ch.before)
               && std::isfinite (ch.after) && std::isfinite (ch.lastOutput)))
            ch = Channel();
    if (! (phase >= 0.0f && std::isfinite (phase)))
        phase = 0.0f;

    const auto rate = static_cast<float> (effectiveSampleRate);
    const auto gain = static_cast<float> (feedback);
    const double dry = mixLevel.dry();
    const double wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();
    const float* sources[2] = { in.left, in.right };
    float* outputs[2] = { ports.left, ports.right };

    for (int32_t j = 0; j < n; ++j)
    {
        const double d = time.next (target);
        // The clock runs chainLength ticks per delay time, and spacing is the samples between
        // ticks; 20,000 buckets over 0.5 s give 40 kHz, which at 44.1 kHz is a spacing of 1.1025.
        const auto clockRate = static_cast<float> (static_cast<double> (chainLength) / d);
        float spacing = rate / clockRate;
        // A NaN or non-positive spacing becomes one tick per sample.
        if (! (spacing > 0.0f))
            spacing = 1.0f;

        // The C library's tanhf: for two values a sample it is faster than
        // a vector call, and it gives the bits the sounds were made with.
        float u[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            auto& state = channels[ch];
            // Feedback takes the previous sample's filtered output.
            const float x = sources[ch][j] + gain * state.lastOutput;
            u[ch] = state.inputFilter.process (std::tanh (x));
            // before keeps the bucket value that a tick in this sample may replace, for the
            // interpolation below.
            state.before = state.after;
        }

        tick (u[0], u[1], spacing);

        // q runs from 0 just after a tick towards 1 at the next, crossfading from the earlier
        // bucket value to the newer one.
        const float q = phase / spacing;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            auto& state = channels[ch];
            const float h = (1.0f - q) * state.before + q * state.after;
            const float y = state.outputFilter.process (h);
            state.lastOutput = y;
            outputs[ch][j] = toFiniteFloat (dry * sources[ch][j] + wetLevel * y);
        }

        // phase counts the samples since the last tick.
        phase += 1.0f;
    }
}
