/*
 * Holds three mono routing modules. Mixer sums its audio sources through gains that glide each
 * block toward their configured level times modulation. Vca scales its summed signal by a gain
 * ramped from the last block's value, and its envelope connections multiply rather than add.
 * MonoBypass passes its summed input through. For Mixer and Vca, processGroup gathers members of
 * one block length into vector lanes, runs the voicelanes kernel and copies the smoothed state
 * back, so each module continues its next block as if it had processed alone.
 */
#include "dsp/Routing.h"

#include "dsp/InputSums.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SameLengthGroup.h"
#include "dsp/VoiceLanes.h"

#include "framework/ConnectionManager.h"
#include "framework/ModuleConnections.h"
#include "framework/ModuleNames.h"

#include <cstring>

//==============================================================================
// Mixer

void Mixer::reset()
{
    clearBlock (out);
    // Source 0 starts at full gain and the others at half; the same defaults replace a gain that
    // has turned non-finite in process().
    gains[0] = 1.0;
    for (int32_t k = 1; k < numSources; ++k)
        gains[k] = 0.5;
}

void Mixer::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Mixer::getOutput (int32_t)
{
    return out;
}

void Mixer::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports 0..numSources-1 take audio and the next numSources take their gain modulation; other
    // ports are ignored.
    if (port >= 0 && port < 2 * numSources)
        inputs[port] = entry;
}

void Mixer::setActive (int32_t state)
{
    // Switching on or off restarts the gains from their defaults and silences the output.
    reset();
    active = state;
}

double Mixer::getGain (int32_t source) const noexcept
{
    return source >= 0 && source < numSources ? gains[source] : 0.0;
}

void Mixer::process()
{
    const int32_t n = renderLength (blockLength);

    // The sum may come back in scratch[k] or in another buffer, so the mix reads through
    // sources[k].
    float scratch[numSources][maxBlockLength];
    const float* sources[numSources];
    for (int32_t k = 0; k < numSources; ++k)
        sources[k] = inputsums::audio (*this, inputs[k], scratch[k], n);

    // Each gain moves 10 % of the way to its level times (1 + modulation).
    // The product of finite floats is finite in double, so the gains stay finite.
    for (int32_t k = 0; k < numSources; ++k)
    {
        const float modulation = inputsums::control (*this, inputs[numSources + k]);
        // Level 0.8 with modulation 0.25 gives a target of 1.0.
        const double target = static_cast<double> (readValue (config, k)) * (1.0 + static_cast<double> (scrubNonFinite (modulation)));
        if (! std::isfinite (gains[k]))
            gains[k] = k == 0 ? 1.0 : 0.5;
        // A one-pole glide: the gap to the target shrinks by a factor of 0.9 each block, so a gain
        // of 0.5 heading for 1.0 becomes 0.55.
        gains[k] -= 0.1 * (gains[k] - target);
    }

    voicelanes::mixSources (gains, sources, numSources, out, n);
}

void Mixer::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (numSources == voicelanes::mixerSources && moduleGroupSize <= voicelanes::maxLanes,
                   "a group must fit the lanes");
    voicelanes::MixerLanes lanes;
    float scratch[moduleGroupSize][numSources][maxBlockLength];
    Mixer* members[moduleGroupSize];
    int32_t n = -1;
    // Each member fills one lane, with sources indexed by [lane][source] and modulation, level and
    // current gain by [source][lane].
    const int32_t size = gatherSameLength (modules, count, members, n, [&] (Mixer& m, int32_t lane, int32_t length)
    {
        for (int32_t s = 0; s < numSources; ++s)
        {
            lanes.sources[lane][s] = inputsums::audio (m, m.inputs[s], scratch[lane][s], length);
            lanes.modulation[s][lane] = inputsums::control (m, m.inputs[numSources + s]);
            lanes.level[s][lane] = readValue (m.config, s);
            lanes.gain[s][lane] = m.gains[s];
        }
        lanes.out[lane] = m.out;
        return true;
    });

    voicelanes::runMixers (lanes, size, n);
    // The kernel's updated gains go back to each member, so the next block starts from them
    // whether it renders grouped or alone.
    for (int32_t lane = 0; lane < size; ++lane)
        for (int32_t s = 0; s < numSources; ++s)
            members[lane]->gains[s] = lanes.gain[s][lane];
}

//==============================================================================
// MonoBypass

void MonoBypass::reset()
{
    clearBlock (out);
}

void MonoBypass::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* MonoBypass::getOutput (int32_t)
{
    return out;
}

void MonoBypass::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port == 0)
        input = entry;
}

void MonoBypass::setActive (int32_t state)
{
    clearBlock (out);
    active = state;
}

void MonoBypass::process()
{
    // A module never reads its own output: the sum can be made in place.
    const int32_t n = renderLength (blockLength);
    // Copies only when the sum came back in a buffer other than out.
    const float* in = inputsums::audio (*this, input, out, n);
    if (in != out)
        std::memcpy (out, in, sizeof (float) * static_cast<size_t> (n));
}

//==============================================================================
// Vca

void Vca::reset()
{
    clearBlock (out);
    // The first block after reset ramps up from silence.
    previousGain = 0.0;
}

void Vca::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Vca::getOutput (int32_t)
{
    return out;
}

void Vca::setInput (int32_t port, ConnectionEntry* entry)
{
    // Port 0 is the signal and port 1 the level.
    if (port == 0 || port == 1)
        inputs[port] = entry;
}

namespace
{
// Flat entries hold the amount in an atomic, read relaxed; live entries hold a plain float.
float amountOf (const FlatInput& c) noexcept { return c.amount->load (std::memory_order_relaxed); }
float amountOf (const LiveConnection& c) noexcept { return c.amount; }

bool isEnvelope (int32_t sourceType) noexcept
{
    return sourceType == ModuleType::LoopingEnvelope || sourceType == ModuleType::AdsrEnvelope
           || sourceType == ModuleType::BounceEnvelope;
}

bool hasEnvelope (const LiveConnection* connections, int count) noexcept
{
    for (int c = 0; c < count; ++c)
        if (isEnvelope (connections[c].sourceModuleType))
            return true;
    return false;
}

// The VCA's sum over connections in order (flat or live: both carry the
// fields read here); `isOn` says whether a connection counts. Returns the
// number of envelope connections.
template <typename Connection, typename IsOn>
int32_t sumVcaConnections (const Connection* connections, int numConnections, IsOn&& isOn, bool controlTarget,
                           float* target, int32_t n) noexcept
{
    int32_t envelopes = 0;
    float envelopeSum = 0.0f;
    float pending = 0.0f;
    bool anyPending = false;

    for (int c = 0; c < numConnections; ++c)
    {
        const auto& connection = connections[c];
        if (! isOn (connection))
            continue;

        const float amount = amountOf (connection);
        const float* source = connection.source;

        if (isEnvelope (connection.sourceModuleType))
        {
            ++envelopes;
            // An envelope counts only by its first sample, summed apart from the other sources.
            envelopeSum += amount * source[0];
        }
        else if (controlTarget)
        {
            // For a control-rate destination only sample 0 is summed.
            target[0] += amount * source[0];
        }
        else if (connection.sourceAudioRate != 0)
        {
            for (int32_t i = 0; i < n; ++i)
                target[i] += amount * source[i];
        }
        else
        {
            // Control-rate sources feeding an audio-rate destination are summed once and added to
            // every sample after the loop.
            pending += amount * source[0];
            anyPending = true;
        }
    }

    if (anyPending)
        for (int32_t i = 0; i < n; ++i)
            target[i] += pending;

    // The envelopes multiply what the other sources gave, or stand alone.
    if (envelopes != 0)
        target[0] = target[0] != 0.0f ? envelopeSum * target[0] : envelopeSum;
    // An envelope sum of 0.5 with target[0] at 0.4 gives 0.2; with target[0] still 0 it gives 0.5.
    // Only sample 0 changes, even for an audio-rate destination.
    return envelopes;
}
} // namespace

void Vca::sumInputs (ConnectionEntry* list, float* target)
{
    // Cleared first, so a missing list or target reports no envelopes.
    envelopeCount = 0;
    if (list == nullptr || target == nullptr)
        return;

    const int32_t n = renderLength (blockLength);

    // The live list holds the connections whose source is on, the flat list
    // every connection with its source's switch.
    if (const auto* live = findLiveInput (list))
    {
        // Live entries are already filtered, so each one counts; the destination is control-rate
        // when the live list has audioRate 0.
        envelopeCount = sumVcaConnections (liveConnectionsOf (*live), live->count,
                                           [] (const LiveConnection&) { return true; }, live->audioRate == 0, target, n);
        return;
    }

    // Flat entries count only while their source's switch reads 1.
    envelopeCount = sumVcaConnections (list->flat, list->numFlat,
                                       [] (const FlatInput& c) { return *c.sourceActive == 1; },
                                       list->destination.audioRate == 0, target, n);
}

void Vca::setActive (int32_t state)
{
    clearBlock (out);
    active = state;
}

const float* Vca::sumSignal (float* scratch, int32_t n)
{
    // Envelopes on the signal input change its first sample (see sumInputs);
    // without them it sums as any audio input.
    if (const auto* live = findLiveInput (inputs[0]); live != nullptr && ! hasEnvelope (liveConnectionsOf (*live), live->count))
        return inputsums::audio (*this, inputs[0], scratch, n);

    // sumInputs adds into its target, so the scratch must start at zero.
    clearBlock (scratch);
    sumInputs (inputs[0], scratch);
    scrubNonFinite (scratch, n);
    return scratch;
}

float Vca::sumLevel()
{
    float level = 0.0f;
    sumInputs (inputs[1], &level);   // leaves the envelope count of input 1
    return scrubNonFinite (level);
}

void Vca::process()
{
    const int32_t n = renderLength (blockLength);

    float scratch[maxBlockLength];
    const float* in = sumSignal (scratch, n);
    const float level = sumLevel();

    // The level input scales the gain only when it carries an envelope; otherwise its sum is
    // ignored.
    double gain = readValue (config, 0);
    if (envelopeCount > 0)
        gain *= static_cast<double> (level);
    gain = clampOrZero (gain, 0.0, maxGain);

    const double p = std::isfinite (previousGain) ? previousGain : 0.0;
    // This is the per-sample increment from the last gain to the new one: from 0 to 1 over 64
    // samples it is 1/64. An empty block takes no step instead of dividing by zero.
    const double step = n > 0 ? (gain - p) / static_cast<double> (n) : 0.0;
    voicelanes::rampGain (in, p, step, out, n);

    // Kept as the start of the next block's ramp.
    previousGain = gain;
}

void Vca::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (moduleGroupSize <= voicelanes::maxLanes, "a group must fit the lanes");
    voicelanes::VcaLanes lanes;
    float scratch[moduleGroupSize][maxBlockLength];
    Vca* members[moduleGroupSize];
    int32_t n = -1;
    const int32_t size = gatherSameLength (modules, count, members, n, [&] (Vca& m, int32_t lane, int32_t length)
    {
        lanes.in[lane] = m.sumSignal (scratch[lane], length);
        // Called after sumSignal, whose sumInputs also sets envelopeCount, so the count read next
        // belongs to input 1.
        lanes.envelopes[lane] = m.sumLevel();
        lanes.enveloped[lane] = m.envelopeCount > 0 ? 1.0f : 0.0f;
        lanes.level[lane] = readValue (m.config, 0);
        lanes.previousGain[lane] = m.previousGain;
        lanes.out[lane] = m.out;
        return true;
    });

    // Each lane's previousGain after the kernel is copied back, so the next block's ramp starts
    // from it.
    voicelanes::runVcas (lanes, maxGain, size, n);
    for (int32_t lane = 0; lane < size; ++lane)
        members[lane]->previousGain = lanes.previousGain[lane];
}
