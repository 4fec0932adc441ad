#include "dsp/Filters.h"

namespace
{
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
    cutoff = static_cast<float> (ladder::startCutoff (readValue (config, freqParameter)));
    compensation = ladder::compensation (cutoff);
    target = ladder::coefficient (cutoff, samplePeriod, econMode);
    filter.g = target;
    active = state;
}

bool SingleFilter::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    float cutoffModulation[maxBlockLength];
    float resonanceModulation = 0.0f;
    clearBlock (block.in);
    clearBlock (cutoffModulation);
    sumInputs (inputs[0], block.in);
    sumInputs (inputs[1], cutoffModulation);
    sumInputs (inputs[2], &resonanceModulation);
    scrubNonFinite (block.in, n);
    resonanceModulation = scrubNonFinite (resonanceModulation);

    const float freq = readValue (config, freqParameter);
    const float res = readValue (config, resParameter);
    const float type = readValue (config, typeParameter);

    if (! filter.isFinite())
        filter.reset();
    if (! std::isfinite (cutoff))
        cutoff = 0.0f;

    // The cutoff state glides 10 % of the way per block in single precision.
    const float ratio = semitonesToRatio (scrubNonFinite (cutoffModulation[0]));
    const float glided = cutoff + static_cast<float> (singleCutoffGlide) * (freq * ratio - cutoff);
    cutoff = static_cast<float> (ladder::limitCutoff (static_cast<double> (glided)));
    compensation = ladder::compensation (cutoff);
    target = ladder::coefficient (cutoff, samplePeriod, econMode);

    if (n < 1)
        return false;

    block.n = n;
    block.rt = static_cast<double> (ladder::limitResonance (res, resonanceModulation)) * static_cast<double> (compensation);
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

    if (econMode == 0)
    {
        // Two passes on the same sample, averaged.
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            const double o1 = filter.pass (s, d, rt, mode);
            const double o2 = filter.pass (s, d, rt, mode);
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

namespace
{
// The two-pass loop of N single filters in one body. The ladders are copied
// into locals so that the compiler keeps each chain in registers instead of
// reloading state it cannot prove the other filters leave alone.
template <int N>
void renderTwoPassGroup (ladder::Ladder* const* filters, const float* const* in, float* const* out,
                         const double* d, const double* rt, const ladder::Mode* mode, int32_t n) noexcept
{
    ladder::Ladder f[N];
    for (int k = 0; k < N; ++k)
        f[k] = *filters[k];

    for (int32_t i = 0; i < n; ++i)
    {
        double o1[N], o2[N];
        for (int k = 0; k < N; ++k)
        {
            const double s = in[k][i];
            o1[k] = f[k].pass (s, d[k], rt[k], mode[k]);
            o2[k] = f[k].pass (s, d[k], rt[k], mode[k]);
        }
        for (int k = 0; k < N; ++k)
            out[k][i] = toFiniteFloat ((o1[k] + o2[k]) / 2.0);
    }

    for (int k = 0; k < N; ++k)
        *filters[k] = f[k];
}
} // namespace

void SingleFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (moduleGroupSize == 4, "the switch below renders groups of up to four");
    Block blocks[moduleGroupSize];
    ladder::Ladder* filters[moduleGroupSize];
    const float* ins[moduleGroupSize];
    float* outs[moduleGroupSize];
    double d[moduleGroupSize], rt[moduleGroupSize];
    ladder::Mode modes[moduleGroupSize];
    int32_t grouped = 0;

    // Only two-pass filters of one block length share the loop.
    const int32_t n = ModuleGroupMembers::gather<SingleFilter> (
        modules, count, blocks, [] (const SingleFilter& f) { return f.econMode != 0; },
        [&] (SingleFilter& f, const Block& block)
    {
        filters[grouped] = &f.filter;
        ins[grouped] = block.in;
        outs[grouped] = f.out;
        d[grouped] = block.d;
        rt[grouped] = block.rt;
        modes[grouped] = block.mode;
        ++grouped;
    });

    switch (grouped)
    {
        case 1: renderTwoPassGroup<1> (filters, ins, outs, d, rt, modes, n); break;
        case 2: renderTwoPassGroup<2> (filters, ins, outs, d, rt, modes, n); break;
        case 3: renderTwoPassGroup<3> (filters, ins, outs, d, rt, modes, n); break;
        case 4: renderTwoPassGroup<4> (filters, ins, outs, d, rt, modes, n); break;
        default: break;
    }
}

//==============================================================================
// DualFilter

void DualFilter::reset()
{
    clearBlock (out);
    for (auto& p : parts)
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
    const int32_t freqIndex[2] = { filter1Freq, filter2Freq };
    for (int32_t k = 0; k < 2; ++k)
    {
        auto& p = parts[k];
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

    float cutoffModulation[2][maxBlockLength];
    float resonanceModulation[2] = { 0.0f, 0.0f };
    clearBlock (block.in);
    clearBlock (cutoffModulation[0]);
    clearBlock (cutoffModulation[1]);
    sumInputs (inputs[0], block.in);
    sumInputs (inputs[1], cutoffModulation[0]);
    sumInputs (inputs[2], cutoffModulation[1]);
    sumInputs (inputs[3], &resonanceModulation[0]);
    sumInputs (inputs[4], &resonanceModulation[1]);
    scrubNonFinite (block.in, n);

    const int32_t freqIndex[2] = { filter1Freq, filter2Freq };
    const int32_t resIndex[2] = { filter1Res, filter2Res };
    const int32_t typeIndex[2] = { filter1Type, filter2Type };
    block.parallel = readValue (config, serialParallel) == 1.0f;

    for (int32_t k = 0; k < 2; ++k)
    {
        auto& p = parts[k];
        if (! p.filter.isFinite())
            p.filter.reset();
        if (! std::isfinite (p.cutoff))
            p.cutoff = 0.0;

        const float ratio = semitonesToRatio (scrubNonFinite (cutoffModulation[k][0]));
        const double targetCutoff = static_cast<double> (readValue (config, freqIndex[k])) * static_cast<double> (ratio);
        p.cutoff = ladder::limitCutoff (p.cutoff + dualCutoffGlide * (targetCutoff - p.cutoff));
        p.compensation = ladder::compensation (p.cutoff);
        p.target = ladder::coefficient (p.cutoff, samplePeriod, econMode);

        const float res = ladder::limitResonance (readValue (config, resIndex[k]), scrubNonFinite (resonanceModulation[k]));
        block.rt[k] = static_cast<double> (res) * static_cast<double> (p.compensation);
        block.modes[k] = ladder::Mode::ofRow (ladder::modeRow (readValue (config, typeIndex[k])));
    }

    block.n = n;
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
    auto& f1 = parts[0].filter;
    auto& f2 = parts[1].filter;
    const double d1 = parts[0].target, d2 = parts[1].target;

    if (econMode == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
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
    auto& f1 = parts[0].filter;
    auto& f2 = parts[1].filter;
    const double d1 = parts[0].target, d2 = parts[1].target;

    if (econMode == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            const double y1a = f1.pass (s, d1, rt1, m1);
            const double y2a = f2.pass (s, d2, rt2, m2);
            const double y1b = f1.pass (s, d1, rt1, m1);
            const double y2b = f2.pass (s, d2, rt2, m2);
            out[i] = toFiniteFloat (((y1a + y2a) / 2.0 + (y1b + y2b) / 2.0) / 2.0);
        }
    }
    else
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double s = in[i];
            out[i] = toFiniteFloat ((f1.pass (s, d1, rt1, m1) + f2.pass (s, d2, rt2, m2)) / 2.0);
        }
    }
}

namespace
{
// The per-block values of one dual filter in a group loop.
struct DualLane
{
    ladder::Ladder f1, f2;
    double d1 = 0.0, d2 = 0.0, rt1 = 0.0, rt2 = 0.0;
    ladder::Mode m1, m2;
    const float* in = nullptr;
    float* out = nullptr;
};

// The two-pass loops of processSeries and processParallel for N filters of
// one arrangement in one body, the ladders in locals as in the single filter.
template <int N, bool parallel>
void renderDualGroup (DualLane* lanes, int32_t n) noexcept
{
    ladder::Ladder f1[N], f2[N];
    for (int k = 0; k < N; ++k)
    {
        f1[k] = lanes[k].f1;
        f2[k] = lanes[k].f2;
    }

    for (int32_t i = 0; i < n; ++i)
    {
        for (int k = 0; k < N; ++k)
        {
            const auto& l = lanes[k];
            const double s = l.in[i];
            if constexpr (parallel)
            {
                const double y1a = f1[k].pass (s, l.d1, l.rt1, l.m1);
                const double y2a = f2[k].pass (s, l.d2, l.rt2, l.m2);
                const double y1b = f1[k].pass (s, l.d1, l.rt1, l.m1);
                const double y2b = f2[k].pass (s, l.d2, l.rt2, l.m2);
                l.out[i] = toFiniteFloat (((y1a + y2a) / 2.0 + (y1b + y2b) / 2.0) / 2.0);
            }
            else
            {
                const double a = f2[k].pass (f1[k].pass (s, l.d1, l.rt1, l.m1), l.d2, l.rt2, l.m2);
                const double b = f2[k].pass (f1[k].pass (s, l.d1, l.rt1, l.m1), l.d2, l.rt2, l.m2);
                l.out[i] = toFiniteFloat ((a + b) / 2.0);
            }
        }
    }

    for (int k = 0; k < N; ++k)
    {
        lanes[k].f1 = f1[k];
        lanes[k].f2 = f2[k];
    }
}

template <bool parallel>
void renderDualLanes (DualLane* lanes, int32_t count, int32_t n) noexcept
{
    // Two filters hold four ladder chains, enough to fill the processor; more
    // would only spill their state out of the registers.
    int32_t k = 0;
    for (; k + 2 <= count; k += 2)
        renderDualGroup<2, parallel> (lanes + k, n);
    if (k < count)
        renderDualGroup<1, parallel> (lanes + k, n);
}
} // namespace

void DualFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    Block blocks[moduleGroupSize];
    DualFilter* members[2][moduleGroupSize];
    DualLane lanes[2][moduleGroupSize];
    int32_t numLanes[2] = { 0, 0 };

    // Only two-pass filters of one block length share a loop.
    const int32_t n = ModuleGroupMembers::gather<DualFilter> (
        modules, count, blocks, [] (const DualFilter& f) { return f.econMode != 0; },
        [&] (DualFilter& f, const Block& block)
    {
        const int32_t arrangement = block.parallel ? 1 : 0;
        auto& lane = lanes[arrangement][numLanes[arrangement]];
        members[arrangement][numLanes[arrangement]++] = &f;
        lane.f1 = f.parts[0].filter;
        lane.f2 = f.parts[1].filter;
        lane.d1 = f.parts[0].target;
        lane.d2 = f.parts[1].target;
        lane.rt1 = block.rt[0];
        lane.rt2 = block.rt[1];
        lane.m1 = block.modes[0];
        lane.m2 = block.modes[1];
        lane.in = block.in;
        lane.out = f.out;
    });

    renderDualLanes<false> (lanes[0], numLanes[0], n);
    renderDualLanes<true> (lanes[1], numLanes[1], n);

    for (int32_t a = 0; a < 2; ++a)
        for (int32_t k = 0; k < numLanes[a]; ++k)
        {
            members[a][k]->parts[0].filter = lanes[a][k].f1;
            members[a][k]->parts[1].filter = lanes[a][k].f2;
        }
}
