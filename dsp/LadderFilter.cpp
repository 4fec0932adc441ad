/*
 * SingleFilter and DualFilter run one or two ladder models (ladder::Ladder) on the summed audio
 * input of a voice. Each block, prepareBlock sums the inputs and glides every cutoff state towards
 * its parameter times the modulation's ratio. It then derives the gain compensation and target
 * coefficient from the cutoff and fills a Block with the length, resonance and response weights.
 * renderBlock runs the per-sample passes from that Block, while processGroup prepares several
 * modules the same way and renders them together as lanes of ladder::renderLanes, storing each
 * ladder's state back afterwards. setActive seeds the cutoff and coefficient from the
 * configuration, so setConfig has to come before it.
 */
#include "dsp/Filters.h"
#include "dsp/InputSums.h"
#include "dsp/LadderLanes.h"
#include "dsp/LaneSamples.h"

namespace
{
// Fraction of the remaining distance the cutoff state moves per block: from 1000 Hz towards 2000
// Hz it reaches 1100 Hz after one block here, and 1050 Hz with the dual filter's 0.05.
constexpr double singleCutoffGlide = 0.1;   // per block
constexpr double dualCutoffGlide = 0.05;

// Parameters of SingleFilter and DualFilter.
enum SingleParameter
{
    freqParameter = 0,
    resParameter = 1,
    typeParameter = 2
};

enum DualParameter
{
    filter1Freq = 0,
    filter1Res = 1,
    filter1Type = 2,
    filter2Freq = 3,
    filter2Res = 4,
    filter2Type = 5,
    serialParallel = 6
};
} // namespace

//==============================================================================
// SingleFilter

void SingleFilter::reset()
{
    clearBlock (out);
    cutoff = 0.0f;
    filter.reset();
}

void SingleFilter::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* SingleFilter::getOutput (int32_t)
{
    return out;
}

void SingleFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void SingleFilter::setActive (int32_t state)
{
    reset();
    // The cutoff starts at the parameter only when it lies strictly between 6 and 18000 Hz,
    // otherwise at ladder::defaultCutoff.
    cutoff = static_cast<float> (ladder::startCutoff (readValue (config, freqParameter)));
    compensation = ladder::compensation (cutoff);
    target = ladder::coefficient (cutoff, samplePeriod, econMode);
    // Each pass moves g only 0.5 % towards its target, so starting it at the target keeps a
    // freshly switched-on filter from sweeping up from zero.
    filter.g = target;
    active = state;
}

bool SingleFilter::prepareBlock (Block& block)
{
    // The glide below runs even when n is below 1, so the cutoff keeps moving in blocks that
    // render nothing.
    const int32_t n = renderLength (blockLength);

    // Only the cutoff modulation's first sample is read.
    inputsums::audioInto (*this, inputs[0], block.in, n);
    const float cutoffModulation = inputsums::firstSample (*this, inputs[1], n);
    const float resonanceModulation = scrubNonFinite (inputsums::control (*this, inputs[2]));

    const float freq = readValue (config, freqParameter);
    const float res = readValue (config, resParameter);
    const float type = readValue (config, typeParameter);

    // A non-finite ladder or cutoff state would stay non-finite forever through the recursions, so
    // it is cleared before use.
    if (! filter.isFinite())
        filter.reset();
    if (! std::isfinite (cutoff))
        cutoff = 0.0f;

    // The cutoff state glides 10 % of the way per block in single precision.
    const float ratio = semitonesToRatio (scrubNonFinite (cutoffModulation));
    // The glide is computed in float, unlike DualFilter's double glide, and is then limited to
    // 0..maxCutoff in double.
    const float glided = cutoff + static_cast<float> (singleCutoffGlide) * (freq * ratio - cutoff);
    cutoff = static_cast<float> (ladder::limitCutoff (static_cast<double> (glided)));
    compensation = ladder::compensation (cutoff);
    target = ladder::coefficient (cutoff, samplePeriod, econMode);

    // Returning false leaves out holding whatever the last rendered block wrote.
    if (n < 1)
        return false;

    block.n = n;
    // rt is the limited resonance (0.0001..4.1, NaN as 0) times the compensation for the new
    // cutoff, widened to double as Ladder::pass and the lane kernel expect.
    block.rt = static_cast<double> (ladder::limitResonance (res, resonanceModulation)) * static_cast<double> (compensation);
    // A NaN or out-of-range type still yields a valid row of LadderModeTable.
    block.mode = ladder::Mode::ofRow (ladder::modeRow (type));
    block.d = target;
    return true;
}

void SingleFilter::renderBlock (const Block& block) noexcept
{
    const int32_t n = block.n;
    const double d = block.d, rt = block.rt;
    const auto& mode = block.mode;
    const float* in = block.in;

    // With econMode 0, ladder::coefficient already halved the fraction of the rate, so two passes
    // per sample cover the same cutoff as one.
    if (econMode == 0)
    {
        // Two passes on the same sample, averaged.
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            const double o1 = filter.pass (s, d, rt, mode);
            const double o2 = filter.pass (s, d, rt, mode);
            // The averaged output goes through toFiniteFloat, the same rule StoreFinite applies in
            // the lane kernel.
            out[i] = toFiniteFloat ((o1 + o2) / 2.0);
        }
    }
    else
    {
        for (int32_t i = 0; i < n; ++i)
            out[i] = toFiniteFloat (filter.pass (in[i], d, rt, mode));
    }
}

void SingleFilter::process()
{
    Block block;
    if (prepareBlock (block))
        renderBlock (block);
}

void SingleFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    // Every member of a group takes one lane, so a group larger than maxLanes could not be
    // rendered in one call.
    static_assert (moduleGroupSize <= ladder::maxLanes, "a group must fit the lanes");
    Block blocks[moduleGroupSize];
    // Two-pass and one-pass filters go to separate kernel calls.
    SingleFilter* members[2][moduleGroupSize];
    const Block* memberBlocks[2][moduleGroupSize];
    int32_t numMembers[2] = { 0, 0 };

    // gather runs each member's preparation into blocks; the kernel then renders the returned n
    // samples for every member alike.
    const int32_t n = ModuleGroupMembers::gather<SingleFilter> (
        modules, count, blocks, [] (const SingleFilter&) { return false; },
        [&] (SingleFilter& f, const Block& block)
    {
        // renderLanes takes one twoPass flag per call, so two-pass (set 0) and one-pass (set 1)
        // filters are rendered separately.
        const int32_t set = f.econMode == 0 ? 0 : 1;
        members[set][numMembers[set]] = &f;
        memberBlocks[set][numMembers[set]++] = &block;
    });

    for (int32_t set = 0; set < 2; ++set)
    {
        const int32_t size = numMembers[set];
        if (size == 0)
            continue;

        ladder::LadderLanes lanes;
        ladder::LaneBlock lanesBlock;
        const float* ins[moduleGroupSize];
        float* outs[moduleGroupSize];
        for (int32_t k = 0; k < size; ++k)
        {
            const auto& block = *memberBlocks[set][k];
            // Lane k receives a copy of the filter's ladder state; the filter itself is untouched
            // until the store after rendering.
            lanes.load (k, members[set][k]->filter);
            lanesBlock.set (k, block.d, block.rt, block.mode);
            ins[k] = block.in;
            outs[k] = members[set][k]->out;
        }

        LaneSamples<ladder::maxLanes> samples;
        // The inputs are interleaved into the layout renderLanes reads, sample i of lane k at i *
        // maxLanes + k.
        samples.gather (ins, size, n);
        // A single chain reads only the first ladder, so the same lanes and block are passed in
        // the second slots as well.
        ladder::renderLanes (ladder::LaneChain::single, set == 0, lanes, lanesBlock, lanes, lanesBlock, samples.in, samples.out, n, size);
        samples.scatter (outs, size, n);
        // Storing back lets a later per-module process() continue exactly where the group left
        // off.
        for (int32_t k = 0; k < size; ++k)
            lanes.store (k, members[set][k]->filter);
    }
}

//==============================================================================
// DualFilter

void DualFilter::reset()
{
    clearBlock (out);
    for (auto& p : stages)
    {
        p.cutoff = 0.0;
        p.filter.reset();
    }
}

void DualFilter::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* DualFilter::getOutput (int32_t)
{
    return out;
}

void DualFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 5)
        inputs[port] = entry;
}

void DualFilter::setActive (int32_t state)
{
    reset();
    // Like SingleFilter::setActive, done for both stages: the default cutoff outside 6..18000 Hz,
    // and g started at its target.
    const int32_t freqIndex[2] = { filter1Freq, filter2Freq };
    for (int32_t k = 0; k < 2; ++k)
    {
        auto& p = stages[k];
        p.cutoff = ladder::startCutoff (readValue (config, freqIndex[k]));
        p.compensation = ladder::compensation (p.cutoff);
        p.target = ladder::coefficient (p.cutoff, samplePeriod, econMode);
        p.filter.g = p.target;
    }
    active = state;
}

bool DualFilter::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    // Only the cutoff modulations' first samples are read.
    inputsums::audioInto (*this, inputs[0], block.in, n);
    const float cutoffModulation[2] = { inputsums::firstSample (*this, inputs[1], n),
                                        inputsums::firstSample (*this, inputs[2], n) };
    const float resonanceModulation[2] = { inputsums::control (*this, inputs[3]), inputsums::control (*this, inputs[4]) };

    const int32_t freqIndex[2] = { filter1Freq, filter2Freq };
    const int32_t resIndex[2] = { filter1Res, filter2Res };
    const int32_t typeIndex[2] = { filter1Type, filter2Type };
    // Only a parameter of exactly 1.0 selects parallel; any other value, NaN included, renders in
    // series.
    block.parallel = readValue (config, serialParallel) == 1.0f;

    for (int32_t k = 0; k < 2; ++k)
    {
        auto& p = stages[k];
        if (! p.filter.isFinite())
            p.filter.reset();
        if (! std::isfinite (p.cutoff))
            p.cutoff = 0.0;

        const float ratio = semitonesToRatio (scrubNonFinite (cutoffModulation[k]));
        // The target is computed in double from the float parameter and ratio; the cutoff state
        // itself is double here.
        const double targetCutoff = static_cast<double> (readValue (config, freqIndex[k])) * static_cast<double> (ratio);
        // Five percent per block: with 1000 Hz and a target of 2000 Hz, the cutoff becomes 1050
        // Hz, limited to 0..maxCutoff.
        p.cutoff = ladder::limitCutoff (p.cutoff + dualCutoffGlide * (targetCutoff - p.cutoff));
        p.compensation = ladder::compensation (p.cutoff);
        p.target = ladder::coefficient (p.cutoff, samplePeriod, econMode);

        const float res = ladder::limitResonance (readValue (config, resIndex[k]), scrubNonFinite (resonanceModulation[k]));
        block.rt[k] = static_cast<double> (res) * static_cast<double> (p.compensation);
        block.modes[k] = ladder::Mode::ofRow (ladder::modeRow (readValue (config, typeIndex[k])));
    }

    block.n = n;
    // The Block is filled completely even when n is below 1; only the return value tells the
    // caller not to render.
    return n >= 1;
}

void DualFilter::renderBlock (const Block& block) noexcept
{
    if (block.parallel)
        processParallel (block.in, block.n, block.modes[0], block.modes[1], block.rt[0], block.rt[1]);
    else
        processSeries (block.in, block.n, block.modes[0], block.modes[1], block.rt[0], block.rt[1]);
}

void DualFilter::process()
{
    Block block;
    if (prepareBlock (block))
        renderBlock (block);
}

// Both ladders and both passes sit in one loop body, so the second ladder's
// chain overlaps the first's.
void DualFilter::processSeries (const float* in, int32_t n, const ladder::Mode& m1, const ladder::Mode& m2, double rt1, double rt2) noexcept
{
    auto& f1 = stages[0].filter;
    auto& f2 = stages[1].filter;
    const double d1 = stages[0].target, d2 = stages[1].target;

    if (econMode == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            // Each pass feeds the first ladder's output straight into the second; the whole chain
            // runs twice per sample and the two results are averaged.
            const double a = f2.pass (f1.pass (s, d1, rt1, m1), d2, rt2, m2);
            const double b = f2.pass (f1.pass (s, d1, rt1, m1), d2, rt2, m2);
            out[i] = toFiniteFloat ((a + b) / 2.0);
        }
    }
    else
    {
        for (int32_t i = 0; i < n; ++i)
            out[i] = toFiniteFloat (f2.pass (f1.pass (in[i], d1, rt1, m1), d2, rt2, m2));
    }
}

void DualFilter::processParallel (const float* in, int32_t n, const ladder::Mode& m1, const ladder::Mode& m2, double rt1, double rt2) noexcept
{
    auto& f1 = stages[0].filter;
    auto& f2 = stages[1].filter;
    const double d1 = stages[0].target, d2 = stages[1].target;

    if (econMode == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            const double y1a = f1.pass (s, d1, rt1, m1);
            const double y2a = f2.pass (s, d2, rt2, m2);
            const double y1b = f1.pass (s, d1, rt1, m1);
            const double y2b = f2.pass (s, d2, rt2, m2);
            // The grouping of halves is kept as written because RenderChunk's parallel branch
            // repeats this exact expression; regrouping one side alone would make group and single
            // rendering give different bits.
            out[i] = toFiniteFloat (((y1a + y2a) / 2.0 + (y1b + y2b) / 2.0) / 2.0);
        }
    }
    else
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            // With one pass, the output is the plain mean of the two ladders.
            out[i] = toFiniteFloat ((f1.pass (s, d1, rt1, m1) + f2.pass (s, d2, rt2, m2)) / 2.0);
        }
    }
}

void DualFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    Block blocks[moduleGroupSize];
    // One kernel call per arrangement (series, parallel) and pass count.
    DualFilter* members[4][moduleGroupSize];
    const Block* memberBlocks[4][moduleGroupSize];
    int32_t numMembers[4] = { 0, 0, 0, 0 };

    const int32_t n = ModuleGroupMembers::gather<DualFilter> (
        modules, count, blocks, [] (const DualFilter&) { return false; },
        [&] (DualFilter& f, const Block& block)
    {
        // Bit 1 marks parallel and bit 0 one-pass, e.g. parallel with econMode 1 is set 3; the
        // kernel call below decodes the same bits.
        const int32_t set = (block.parallel ? 2 : 0) + (f.econMode == 0 ? 0 : 1);
        members[set][numMembers[set]] = &f;
        memberBlocks[set][numMembers[set]++] = &block;
    });

    for (int32_t set = 0; set < 4; ++set)
    {
        const int32_t size = numMembers[set];
        if (size == 0)
            continue;

        ladder::LadderLanes first, second;
        ladder::LaneBlock firstBlock, secondBlock;
        const float* ins[moduleGroupSize];
        float* outs[moduleGroupSize];
        for (int32_t k = 0; k < size; ++k)
        {
            auto& f = *members[set][k];
            const auto& block = *memberBlocks[set][k];
            first.load (k, f.stages[0].filter);
            second.load (k, f.stages[1].filter);
            // The targets come from the stages, where prepareBlock just stored them, while the
            // resonance and weights come from the Block.
            firstBlock.set (k, f.stages[0].target, block.rt[0], block.modes[0]);
            secondBlock.set (k, f.stages[1].target, block.rt[1], block.modes[1]);
            ins[k] = block.in;
            outs[k] = f.out;
        }

        LaneSamples<ladder::maxLanes> samples;
        samples.gather (ins, size, n);
        const auto chain = set >= 2 ? ladder::LaneChain::parallel : ladder::LaneChain::series;
        // Even sets (0 and 2) are the two-pass ones.
        ladder::renderLanes (chain, (set & 1) == 0, first, firstBlock, second, secondBlock, samples.in, samples.out, n, size);
        samples.scatter (outs, size, n);
        for (int32_t k = 0; k < size; ++k)
        {
            first.store (k, members[set][k]->stages[0].filter);
            second.store (k, members[set][k]->stages[1].filter);
        }
    }
}
