/*
 * Renders an oscillator one block at a time in two stages. prepareBlock sums the inputs, works out
 * the frequency and the crossfade, picks the two band-limited levels and their weights, and packs
 * the block's fixed values into a Block. renderBlock then runs the per-sample phase, sync and
 * Lagrange reads from that Block. process chains the two for one module. processGroup takes the
 * Blocks handed over by ModuleGroupMembers::gather, moves each member's phase and smoother state
 * into the lane kernel, and copies state and outputs back. Between blocks only phase, smoothed and
 * lastFrequency carry over; lastFrequency is the start of the next block's increment ramp.
 */
#include "dsp/WavetableOscillator.h"

#include "dsp/DspHelpers.h"
#include "dsp/InputSums.h"
#include "dsp/ModuleGroups.h"
#include "dsp/OscillatorCommon.h"
#include "dsp/WavetableEntry.h"
#include "dsp/WavetableLanes.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleConnections.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float outputSmoothing = 0.2f;
constexpr float outputGain = 1.2f;
// reset() multiplies this by 2^k, giving the same thresholds that setSampleRate computes for a
// rate of 176 400 Hz (176400 / 2048 = 86.1328125).
constexpr float resetThreshold0 = 86.1328125f;   // 88.2 kHz / 1024

// The four points and weights of a four-point Lagrange read of one cycle of
// a power-of-two size at phase 0..1, the indexes wrapping around the cycle:
// x0 + f (a x-1 + b x0 + c x1 + d x2) with the weights multiplied out. Both
// tables share their levels' sizes, so one stencil serves two reads.
struct Stencil
{
    int32_t im1, i0, i1, i2;
    double wm1, w0, w1, w2;

    // The phase must lie in [0, 1) and the size must be a power of two, since indexes wrap with
    // size - 1 as a mask. With f = 0 the weights are 0, 1, 0, 0, so the read returns level[i0]
    // exactly. With f = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625, which sum to 1.
    Stencil (double phase, int32_t size) noexcept
    {
        const double position = phase * size;
        const auto i = static_cast<int32_t> (position);
        const double f = position - i;
        const int32_t mask = size - 1;
        // At i = 0 the point before the cycle start is -1 & mask, the cycle's last entry.
        im1 = (i - 1) & mask;
        i0 = i & mask;
        i1 = (i + 1) & mask;
        i2 = (i + 2) & mask;
        const double d = (f * f - 1.0) / 6.0;
        const double a = (f - 1.0) / 2.0 - d;
        const double b = 3.0 * d - f;
        const double c = (f + 1.0) / 2.0 - 3.0 * d;
        wm1 = f * a;
        w0 = 1.0 + f * b;
        w1 = f * c;
        w2 = f * d;
    }

    double read (const float* level) const noexcept
    {
        return wm1 * level[im1] + w0 * level[i0] + w1 * level[i1] + w2 * level[i2];
    }
};

// One table's two levels for a block.
struct LevelPair
{
    const float* lower = nullptr;
    const float* upper = nullptr;

    double read (const Stencil& lowerStencil, const Stencil& upperStencil, double lowerWeight, double upperWeight) const noexcept
    {
        // The upper weight can be negative and the lower weight above 1 below the second threshold
        // (see selectLevels).
        return lowerStencil.read (lower) * lowerWeight + upperStencil.read (upper) * upperWeight;
    }
};

LevelPair pairOf (const WavetableEntry& entry, int32_t lowerLevel, int32_t upperLevel) noexcept
{
    return { entry.levels[static_cast<size_t> (lowerLevel)].data(), entry.levels[static_cast<size_t> (upperLevel)].data() };
}

// The entry at a table number given as a plain value, or null when the number
// is outside the list (compared as a float before it becomes an index).
const WavetableEntry* tableAt (const juce::Array<WavetableEntry*>& list, float number) noexcept
{
    const int32_t count = list.size();
    // Written as a negated comparison so that a NaN number also yields null. The cast then
    // truncates, so 2.7 picks entry 2.
    if (! (number >= 0.0f && number < static_cast<float> (count)))
        return nullptr;
    const auto* entry = list.getUnchecked (static_cast<int32_t> (number));
    if (entry == nullptr)
        return nullptr;
    // Every level must hold at least its nominal size, because Stencil indexes up to size - 1 with
    // no bounds check.
    for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
        if (entry->levels[static_cast<size_t> (k)].size() < static_cast<size_t> (WavetableEntry::levelSize (k)))
            return nullptr;
    return entry;
}
} // namespace

WavetableOscillator::WavetableOscillator()
{
    reset();
}

void WavetableOscillator::reset()
{
    // The level thresholds are reset here as well, to the fixed values rather than the ones from
    // setSampleRate.
    clearBlock (audioOut);
    clearBlock (syncOut);
    phase = 0.0;
    lastFrequency = 0.0f;
    smoothed = 0.0f;
    for (int32_t k = 0; k < numLevels; ++k)
        thresholds[k] = resetThreshold0 * static_cast<float> (1 << k);
}

void WavetableOscillator::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    tableConfig = dynamic_cast<WavetableOscillatorConfig*> (newConfig);
}

float* WavetableOscillator::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return audioOut;
        case 1: return syncOut;
        default: return nullptr;
    }
}

void WavetableOscillator::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 5)
        inputs[port] = entry;
}

void WavetableOscillator::setActive (int32_t state)
{
    reset();
    active = state;
}

void WavetableOscillator::setSampleRate (double rate)
{
    ModuleBase::setSampleRate (rate);
    // Each threshold doubles the previous one and the top one is rate / 2. Each threshold sits at
    // rate / 2048 * 2^k, so at 48 kHz T[1] = 46.875 Hz and T[10] = 24 kHz.
    for (int32_t k = 0; k < numLevels; ++k)
        thresholds[k] = static_cast<float> (rate * std::ldexp (1.0, k - 11));
}

// The upper weight is 2f / T[k] - 1 for the upper level k. Because T[k] = 2 T[k-1], it runs from 0
// at f = T[k-1] to 1 at f = T[k]. The blend therefore passes continuously from one pair to the
// next: at f = 0.75 T[k] it is 0.5.
void WavetableOscillator::selectLevels (float frequency, int32_t& lower, int32_t& upper, float& upperWeight) const noexcept
{
    // Below T[1] the pair 0, 1 is extrapolated (level 0 weighs more than 1).
    if (! (frequency > thresholds[1]))
    {
        // The negated test also sends a NaN frequency here. At f = 0 the upper weight is -1 and
        // the lower weight 2.
        lower = 0;
        upper = 1;
        upperWeight = 2.0f * frequency / thresholds[1] - 1.0f;
        return;
    }

    int32_t k = 2;
    // Stops at the first threshold not below f, capped at the top level. Because prepareBlock caps
    // f at T[numLevels - 1], the weight never exceeds 1.
    while (k < numLevels - 1 && frequency > thresholds[k])
        ++k;
    lower = k - 1;
    upper = k;
    upperWeight = 2.0f * frequency / thresholds[k] - 1.0f;
}

bool WavetableOscillator::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    // Only the pitch's first sample is read; input 3 carries nothing on.
    const float pitch = scrubNonFinite (inputsums::firstSample (*this, inputs[0], n));
    // Sync input samples are stored in the Block, so the lane path can interleave them later.
    inputsums::audioInto (*this, inputs[2], block.syncIn, n);
    const float linearFm = scrubNonFinite (inputsums::control (*this, inputs[1]));
    const float fade = scrubNonFinite (inputsums::control (*this, inputs[4]));

    const float number1 = readValue (config, waveTableIndex1);
    const float number2 = readValue (config, waveTableIndex2);
    const float fader = readValue (config, tableFader);
    const float coarse = readValue (config, coarseTune);
    const float fine = readValue (config, fineTune);
    const float sub = readValue (config, subOn);
    const float sync = readValue (config, syncOn);

    // Input 4 takes over the crossfade while its last connection comes from
    // an active module.
    float c = fader;
    if (auto* entry = inputs[4]; entry != nullptr && entry->connections.size() > 0)
    {
        const auto* last = entry->connections.getLast();
        if (last != nullptr && last->sourceActive != nullptr && *last->sourceActive == 1)
            c = (fade + 1.0f) * 0.5f;
    }
    // Clamps to [0, 1]. A NaN fader fails both comparisons and becomes 0, so only the second table
    // plays.
    c = c > 1.0f ? 1.0f : (c > 0.0f ? c : 0.0f);

    float f = oscillatorFrequency (coarse, sub != 0.0f ? oscillatorSubFrequency : oscillatorBaseFrequency, fine, linearFm,
                                   detuneFactor (*this), masterTune, semitonesToRatio (pitch));
    // The cap keeps selectLevels' upper weight at most 1 on the top level.
    f = std::min (f, thresholds[numLevels - 1]);

    // Tables are read only while the current config is still the one setConfig cast to the table
    // kind.
    const auto* wavetables = config == tableConfig ? tableConfig : nullptr;
    const WavetableEntry* first = wavetables != nullptr ? tableAt (wavetables->wavetables, number1) : nullptr;
    const WavetableEntry* second = wavetables != nullptr ? tableAt (wavetables->wavetables, number2) : nullptr;
    if (first == nullptr || second == nullptr)
    {
        // No table to play: silence and no sync events (a stale sync block
        // would keep resetting the slaves); the phase stands still.
        clearBlock (audioOut);
        clearBlock (syncOut);
        // Recording f even when silent lets the next block's ramp start from this frequency
        // instead of a stale one.
        lastFrequency = f;
        return false;
    }

    int32_t lower = 0, upper = 1;
    float x = 0.0f;
    selectLevels (f, lower, upper, x);
    // A table whose weight is 0 is not read (the mix is the same).
    const LevelPair a = pairOf (*first, lower, upper);
    const LevelPair b = pairOf (*second, lower, upper);
    block.first[0] = c != 0.0f ? a.lower : nullptr;
    block.first[1] = c != 0.0f ? a.upper : nullptr;
    block.second[0] = c != 1.0f ? b.lower : nullptr;
    block.second[1] = c != 1.0f ? b.upper : nullptr;
    block.lowerSize = WavetableEntry::levelSize (lower);
    block.upperSize = WavetableEntry::levelSize (upper);
    block.lowerWeight = 1.0f - x;
    block.upperWeight = x;
    block.fade = c;
    block.syncEnabled = sync != 0.0f;

    const float increment = f / static_cast<float> (effectiveSampleRate);
    // The increment ramps linearly across the block. Sample i gets previous + (i + 1) * step, so
    // the last sample reaches the new increment exactly. For example, 0.01 rising to 0.02 over 64
    // samples steps by 0.01 / 64 per sample.
    block.incrementPrevious = static_cast<double> (lastFrequency / static_cast<float> (effectiveSampleRate));
    block.incrementStep = n > 0 ? (static_cast<double> (increment) - block.incrementPrevious) / n : 0.0;
    lastFrequency = f;

    // This brings a phase left out of range back into [0, 1); a non-finite phase restarts at 0.
    if (! (phase >= 0.0 && phase < 1.0))
        phase = std::isfinite (phase) ? fractionalPart (phase) : 0.0;
    if (! std::isfinite (smoothed))
        smoothed = 0.0f;

    block.n = n;
    return n > 0;
}

void WavetableOscillator::renderBlock (const Block& block) noexcept
{
    const int32_t n = block.n;
    const float* syncIn = block.syncIn;
    const LevelPair a { block.first[0], block.first[1] };
    const LevelPair b { block.second[0], block.second[1] };
    const int32_t lowerSize = block.lowerSize, upperSize = block.upperSize;
    const double lowerWeight = block.lowerWeight, upperWeight = block.upperWeight;
    const double incrementPrevious = block.incrementPrevious, incrementStep = block.incrementStep;
    const float c = block.fade;
    const bool syncEnabled = block.syncEnabled;

    for (int32_t i = 0; i < n; ++i)
    {
        const double inc = incrementPrevious + static_cast<double> (i + 1) * incrementStep;
        phase += inc;
        float syncValue = 0.0f;
        const float s = syncIn[i];
        if (syncEnabled && s >= syncEventThreshold)
        {
            // A cycle cannot have started more than one sample ago.
            const float received = std::min (s, 1.0f);
            // The received value, less syncOffset, is the master's time in samples since its cycle
            // began. Scaling it by this oscillator's increment places the slave's phase the same
            // distance into its own cycle.
            phase = fractionalPart ((static_cast<double> (received) - syncOffset) * inc);
            syncValue = received;
        }
        else if (phase >= 1.0)
        {
            phase -= 1.0;
            // The overshoot divided by the increment is the fraction of a sample since the wrap.
            // It is sent offset by syncOffset so that slaves can invert it as above.
            syncValue = static_cast<float> (phase / inc + syncOffset);
            // A second wrap is needed only when one increment spans a full cycle or more.
            if (phase >= 1.0)
                phase = fractionalPart (phase);
        }
        syncOut[i] = syncValue;

        // Both stencils use the same phase, so the two levels are read at the same point in the
        // cycle.
        const Stencil lowerStencil (phase, lowerSize), upperStencil (phase, upperSize);
        // prepareBlock nulls a table's lower and upper level together, so checking the lower
        // pointer alone is enough.
        const auto firstValue = a.lower != nullptr ? static_cast<float> (a.read (lowerStencil, upperStencil, lowerWeight, upperWeight)) : 0.0f;
        const auto secondValue = b.lower != nullptr ? static_cast<float> (b.read (lowerStencil, upperStencil, lowerWeight, upperWeight)) : 0.0f;
        const float mix = firstValue * c + secondValue * (1.0f - c);
        // A one-pole low-pass that moves a fifth of the way toward the mix on each sample.
        smoothed += (mix - smoothed) * outputSmoothing;
        audioOut[i] = outputGain * smoothed;
    }
}

void WavetableOscillator::process()
{
    Block block;
    // When prepareBlock returns false, the outputs it cleared, or the previous ones when n is 0,
    // stay in place.
    if (prepareBlock (block))
        renderBlock (block);
}

void WavetableOscillator::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (moduleGroupSize <= wavetable::maxLanes, "a group must fit the lanes");
    // The lane kernel has these values built in, so changing either here alone would make the
    // group path's output differ from process().
    static_assert (outputSmoothing == 0.2f && outputGain == 1.2f, "the lane kernel uses these constants");
    Block blocks[moduleGroupSize];
    WavetableOscillator* members[moduleGroupSize];
    const Block* memberBlocks[moduleGroupSize];
    int32_t size = 0;
    const int32_t n = ModuleGroupMembers::gather<WavetableOscillator> (
        modules, count, blocks, [] (const WavetableOscillator&) { return false; },
        [&] (WavetableOscillator& module, const Block& block)
        {
            // A non-finite increment (no usable sample rate) takes the scalar path.
            if (! (std::isfinite (block.incrementPrevious) && std::isfinite (block.incrementStep)))
            {
                module.renderBlock (block);
                return;
            }
            members[size] = &module;
            memberBlocks[size++] = &block;
        });
    // The kernel's vector part costs the same for one lane as for a full
    // vector: one or two members render faster alone (with the same bits).
    if (size <= 2)
    {
        for (int32_t k = 0; k < size; ++k)
            members[k]->renderBlock (*memberBlocks[k]);
        return;
    }

    wavetable::WavetableLanes lanes;
    wavetable::WavetableBlock lanesBlock;
    alignas (64) float syncIn[maxBlockLength * wavetable::maxLanes];
    alignas (64) float audio[maxBlockLength * wavetable::maxLanes];
    alignas (64) float sync[maxBlockLength * wavetable::maxLanes];
    // The lane order k follows the order of members. n is the length gather returns and is used
    // for every member.
    for (int32_t k = 0; k < size; ++k)
    {
        const auto& m = *members[k];
        const auto& block = *memberBlocks[k];
        lanes.phase[k] = m.phase;
        lanes.smoothed[k] = m.smoothed;
        lanesBlock.incrementPrevious[k] = block.incrementPrevious;
        lanesBlock.incrementStep[k] = block.incrementStep;
        lanesBlock.lowerWeight[k] = block.lowerWeight;
        lanesBlock.upperWeight[k] = block.upperWeight;
        lanesBlock.lowerSize[k] = block.lowerSize;
        lanesBlock.upperSize[k] = block.upperSize;
        // The kernel takes masks instead of sizes for wrapping, like Stencil's size - 1.
        lanesBlock.lowerMask[k] = block.lowerSize - 1;
        lanesBlock.upperMask[k] = block.upperSize - 1;
        lanesBlock.syncEnabled[k] = block.syncEnabled ? 1.0 : 0.0;
        lanesBlock.fade[k] = block.fade;
        for (int32_t level = 0; level < 2; ++level)
        {
            lanesBlock.levels[0][level][k] = block.first[level];
            lanesBlock.levels[1][level][k] = block.second[level];
        }
        for (int32_t i = 0; i < n; ++i)
            syncIn[i * wavetable::maxLanes + k] = block.syncIn[i];
    }
    // Unused lanes get zeros in sync input, so the kernel never reads undefined memory there.
    for (int32_t k = size; k < wavetable::maxLanes; ++k)
        for (int32_t i = 0; i < n; ++i)
            syncIn[i * wavetable::maxLanes + k] = 0.0f;

    wavetable::renderLanes (lanes, lanesBlock, syncIn, audio, sync, n, size);

    // Copying phase and smoothed back keeps each module's next block continuing exactly where the
    // kernel stopped.
    for (int32_t k = 0; k < size; ++k)
    {
        auto& m = *members[k];
        m.phase = lanes.phase[k];
        m.smoothed = lanes.smoothed[k];
        for (int32_t i = 0; i < n; ++i)
        {
            m.audioOut[i] = audio[i * wavetable::maxLanes + k];
            m.syncOut[i] = sync[i * wavetable::maxLanes + k];
        }
    }
}
