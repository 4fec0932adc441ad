/*
 * Two sound sources. Noise steps a 32-bit generator once per sample, scales it to [-1, 1) and
 * passes it through a biquad whose coefficients are rebuilt only when the cutoff or the type
 * changes. Feedback holds a ring in switched storage that exists only after it is switched on.
 * startBlock sums the inputs and derives the read trail and the gain. process then either only
 * writes the signal into the ring, or runs the feedback line kernel followed by one vector tanh.
 * processGroup runs startBlock for each member and one lane kernel for all of them, then copies
 * the advanced write indices back.
 */
#include "dsp/NoiseFeedback.h"

#include "dsp/InputSums.h"
#include "dsp/LaneMaths.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SameLengthGroup.h"
#include "dsp/VoiceLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

//==============================================================================
// Noise

Noise::Noise()
{
    reset();
}

void Noise::reset()
{
    clearBlock (out);
    section.reset();
    // Restoring the seed makes every reset replay the same noise sequence.
    state = seed;
    // A cutoff below the 6 Hz minimum can never equal a clamped cutoff, so the first process after
    // a reset always computes coefficients.
    cachedCutoff = -1.0f;
    cachedType = -10.0f;
}

void Noise::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Noise::getOutput (int32_t)
{
    return out;
}

void Noise::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports outside 0..1 are ignored.
    if (port >= 0 && port < 2)
        inputs[port] = entry;
}

void Noise::setActive (int32_t newState)
{
    reset();
    active = newState;
}

void Noise::process()
{
    const int32_t n = renderLength (blockLength);

    float cutoffModulation = 0.0f, unused = 0.0f;
    sumInputs (inputs[0], &cutoffModulation);
    // Input 1 is summed into a value that is then discarded.
    sumInputs (inputs[1], &unused);
    cutoffModulation = scrubNonFinite (cutoffModulation);

    const float type = readValue (config, filterType);
    const float frequency = readValue (config, filterFreq);

    // Below Nyquist at any rate: the economy program voice runs at the device
    // rate, where 18 kHz can be past Nyquist.
    const float highest = std::min (maximumCutoff, static_cast<float> (maximumCutoffOfRate * effectiveSampleRate));
    // Example: a modulation of +12 semitones turns 1000 Hz into 2000 Hz; taking the max keeps the
    // upper bound at least as large as the lower one.
    const float cutoff = clampOrZero (frequency * semitonesToRatio (cutoffModulation), minimumCutoff,
                                      std::max (minimumCutoff, highest));

    if (cutoff != cachedCutoff || type != cachedType)
    {
        // A cutoff change alone keeps the filter's memory; only a type change clears it.
        if (type != cachedType)
            section.reset();
        cachedCutoff = cutoff;
        cachedType = type;
        // The type is compared as a float; any other value keeps the
        // coefficients it finds.
        if (type == 0.0f)
            coefficients = butterworthLowPass (cutoff, samplePeriod);
        else if (type == 2.0f)
            coefficients = butterworthHighPass (cutoff, samplePeriod);
    }

    section.resetIfNonFinite();
    for (int32_t i = 0; i < n; ++i)
    {
        // The state is advanced before it is used, so the first sample after a reset is the value
        // of nextState (seed).
        state = nextState (state);
        out[i] = section.process (valueOf (state), coefficients);
    }
}

//==============================================================================
// Feedback

Feedback::Feedback()
{
    reset();
}

void Feedback::reset()
{
    clearBlock (out);
    ringStorage.clear();
    writeIndex = 1;
}

std::unique_ptr<ModuleStorage> Feedback::makeStorage() const
{
    // Only this method creates a ring; exchangeStorage and setActive hand storage in.
    return Ring::make();
}

std::unique_ptr<ModuleStorage> Feedback::exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept
{
    // ring is refreshed on every swap so it always points into the storage held now; the old
    // storage is returned to the caller.
    auto previous = ringStorage.exchange (std::move (storage));
    ring = ringStorage.data();
    return previous;
}

std::size_t Feedback::getStorageBytes() const noexcept
{
    return ringStorage.heldBytes();
}

void Feedback::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Feedback::getOutput (int32_t)
{
    return out;
}

void Feedback::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

// Switching off leaves the storage and ring as they are.
void Feedback::setActive (int32_t state)
{
    if (state != 0)
    {
        ringStorage.ensure();
        ring = ringStorage.data();
    }
    reset();
    active = state;
}

bool Feedback::startBlock (float* scratch, int32_t n, const float*& signal, double& gain)
{
    if (ring == nullptr)
    {
        clearBlock (out);   // never switched on: no ring, silence
        return false;
    }
    ringStorage.markWritten();

    // Input 1 is accepted and carries nothing on.
    signal = inputsums::audio (*this, inputs[2], scratch, n);
    const float pitch = scrubNonFinite (inputsums::control (*this, inputs[0]));

    const float tune = readValue (config, feedbackTune);
    const float level = readValue (config, feedbackLevel);

    // The loop's period and delay; the read trails the write by D - N, the
    // block the signal takes back through the voice making up the rest.
    const float loopFrequency = tune * 110.0f * 1.059f * 1.059f * 1.059f * semitonesToRatio (pitch);
    const float period = 1.0f / loopFrequency;
    const double delay = effectiveSampleRate * static_cast<double> (period);
    // A zero tune gives an infinite delay (the longest), a negative one the shortest.
    trail = clampOrZero (delay - n, minimumTrail, maximumTrail);
    gain = 10.0 * static_cast<double> (level);

    // A write index outside the ring restarts at 0.
    if (writeIndex < 0 || writeIndex >= ringLength)
        writeIndex = 0;
    return true;
}

void Feedback::process()
{
    const int32_t n = renderLength (blockLength);
    float scratch[maxBlockLength];
    const float* signal = nullptr;
    double gain = 0.0;
    if (! startBlock (scratch, n, signal, gain))
        return;

    // Writing continues in silence so the line already holds recent signal when the level is
    // raised again.
    if (gain == 0.0)
    {
        // Silent: the line still takes the signal.
        for (int32_t i = 0; i < n; ++i)
        {
            ring[writeIndex] = signal[i];
            if (++writeIndex >= ringLength)
                writeIndex = 0;
        }
        std::memset (out, 0, sizeof (float) * static_cast<size_t> (n));
        return;
    }

    // The output never feeds the line, so the block's tanh is one vector call.
    double shaped[maxBlockLength];
    voicelanes::runFeedbackLine (ring, ringLength, writeIndex, trail, gain, signal, shaped, n);
    // One vector call shapes the whole block.
    lanemaths::tanhOf (shaped, shaped, static_cast<size_t> (n));
    for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<float> (shaped[i]);
}

void Feedback::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (moduleGroupSize <= voicelanes::maxLanes, "a group must fit the lanes");
    voicelanes::FeedbackLanes lanes;
    float scratch[moduleGroupSize][maxBlockLength];
    Feedback* members[moduleGroupSize];
    int32_t n = -1;
    // A member whose startBlock fails, because it has no ring, is left out of the lanes.
    const int32_t size = gatherSameLength (modules, count, members, n, [&] (Feedback& m, int32_t lane, int32_t length)
    {
        if (! m.startBlock (scratch[lane], length, lanes.signal[lane], lanes.gain[lane]))
            return false;
        lanes.trail[lane] = m.trail;
        lanes.ring[lane] = m.ring;
        lanes.writeIndex[lane] = m.writeIndex;
        lanes.out[lane] = m.out;
        return true;
    });

    if (size == 0)
        return;
    voicelanes::runFeedbacks (lanes, ringLength, size, n);
    // The kernel advanced only the lane copies of the write indices; copying them back lets each
    // member's next block continue from there.
    for (int32_t lane = 0; lane < size; ++lane)
        members[lane]->writeIndex = lanes.writeIndex[lane];
}
