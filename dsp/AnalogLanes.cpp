// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/AnalogLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/AnalogEdges.h"
#include "dsp/AnalogLanes.h"
#include "dsp/AnalogOscillator.h"

#include <algorithm>
#include <cstring>

#ifndef ORVANE_DSP_ANALOG_LANES_ONCE
#define ORVANE_DSP_ANALOG_LANES_ONCE
namespace analoglanes
{
namespace
{
// The corrections a lane's samples passed, in the order its scalar step made
// them, each with the sample it belongs to.
struct Edge
{
    int32_t sample;
    int32_t slope;   // 1: a change of slope (blamp), 0: a step (blep)
    double t;
    double increment;
    float amplitude;
};

// One sample makes at most five corrections (a synced triangle); a lane's
// list is applied to its ring before it could overflow.
constexpr int32_t edgeRoom = 32;
constexpr int32_t mostEdgesPerSample = 5;

struct LaneEdges
{
    Edge edges[edgeRoom];
    int32_t count = 0;
    int32_t sample = 0;

    void blep (double t, double increment, float amplitude) noexcept { edges[count++] = { sample, 0, t, increment, amplitude }; }
    void blamp (double t, double increment, float amplitude) noexcept { edges[count++] = { sample, 1, t, increment, amplitude }; }
};

// The ring work of one lane's samples [from, to) as EdgeWave::output does it
// sample by sample: the sample's corrections, its naive value four places
// ahead, the corrected value read (into raw), the ring moved on. naive and
// raw hold lane k of sample i at i * stride + k.
//
// Between corrections and the ring's wrap, a run of samples adds all its
// naive values first and reads after: each place gets one naive value, from
// the sample four before the one that reads it, so the order does not change
// a sum.
void runRing (const Lane& lane, LaneEdges& edges, const float* naive, float* raw, size_t stride, size_t k, int32_t from,
              int32_t to) noexcept
{
    constexpr int32_t working = AnalogOscillator::ringWorkingSize;
    constexpr int32_t lookAhead = AnalogOscillator::ringSize - working;
    constexpr int32_t lead = AnalogOscillator::naiveLead;
    float* const ring = lane.ring;
    int32_t index = *lane.ringIndex;
    int32_t next = 0;
    const Edge* list = edges.edges;
    const int32_t numEdges = edges.count;

    for (int32_t i = from; i < to;)
    {
        // The run up to the next sample with corrections or the ring's last place.
        int32_t end = to;
        if (next < numEdges && list[next].sample < end)
            end = list[next].sample;
        end = std::min (end, i + (working - 1 - index) + 1);

        if (end > i)
        {
            float* place = ring + index;
            const float* value = naive + static_cast<size_t> (i) * stride + k;
            const int32_t length = end - i;
            for (int32_t j = 0; j < length; ++j)
                place[j + lead] += value[static_cast<size_t> (j) * stride];
            float* read = raw + static_cast<size_t> (i) * stride + k;
            for (int32_t j = 0; j < length; ++j)
                read[static_cast<size_t> (j) * stride] = place[j];
            index += length;
            i = end;
        }
        else
        {
            // A sample with corrections, alone.
            for (; next < numEdges && list[next].sample == i; ++next)
            {
                const auto& edge = list[next];
                if (edge.slope != 0)
                    AnalogOscillator::addBlamp (ring, index, edge.t, edge.increment, edge.amplitude);
                else
                    AnalogOscillator::addBlep (ring, index, edge.t, edge.increment, edge.amplitude);
            }
            const size_t at = static_cast<size_t> (i) * stride + k;
            ring[index + lead] += naive[at];
            raw[at] = ring[index];
            ++index;
            ++i;
        }

        if (index == working)
        {
            std::memmove (ring, ring + working, sizeof (float) * lookAhead);
            std::memset (ring + lookAhead, 0, sizeof (float) * (AnalogOscillator::ringSize - lookAhead));
            index = 0;
        }
    }
    *lane.ringIndex = index;
    edges.count = 0;
}
} // namespace
} // namespace analoglanes
#endif

HWY_BEFORE_NAMESPACE();
namespace analoglanes
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::Widen;

template <Wave wave>
HWY_NOINLINE void RenderChunk (const Lane* lanes, size_t active, int32_t n)
{
    const D d;
    const DF df;
    constexpr size_t w = hn::MaxLanes (D());

    // Lanes beyond `active` stand still: no increment, a width of 1, no sync.
    HWY_ALIGN double phaseOf[w] = {}, pastOf[w] = {}, incrementPrevious[w] = {}, incrementStep[w] = {};
    HWY_ALIGN double widthPrevious[w], widthStep[w] = {};
    bool anySync = false;
    for (size_t k = 0; k < w; ++k)
        widthPrevious[k] = 1.0;
    for (size_t k = 0; k < active; ++k)
    {
        const auto& lane = lanes[k];
        phaseOf[k] = *lane.phase;
        pastOf[k] = *lane.pastWidth ? 1.0 : 0.0;
        incrementPrevious[k] = lane.incrementPrevious;
        incrementStep[k] = lane.incrementStep;
        if (wave != Wave::sawtooth)
        {
            widthPrevious[k] = lane.widthPrevious;
            widthStep[k] = lane.widthStep;
        }
        anySync = anySync || lane.syncEnabled;
    }

    const V previous = hn::Load (d, incrementPrevious);
    const V step = hn::Load (d, incrementStep);
    const V widthFirst = hn::Load (d, widthPrevious);
    const V widthStride = hn::Load (d, widthStep);
    const V zero = hn::Zero (d);
    const V one = hn::Set (d, 1.0);
    const V half = hn::Set (d, 0.5);
    const V threshold = hn::Set (d, static_cast<double> (syncEventThreshold));

    HWY_ALIGN float naive[ModuleBase::maxBlockLength * w];
    HWY_ALIGN float raw[ModuleBase::maxBlockLength * w];
    HWY_ALIGN double qOf[w], incrementOf[w], widthOf[w], eventOf[w], syncOf[w] = {};
    HWY_ALIGN float naiveOf[w];
    LaneEdges edges[w];
    int32_t applied[w] = {};

    V phase = hn::Load (d, phaseOf);
    V past = hn::Load (d, pastOf);
    for (int32_t i = 0; i < n; ++i)
    {
        const V count = hn::Set (d, static_cast<double> (i + 1));
        const V increment = hn::Add (previous, hn::Mul (count, step));
        const V q = hn::Add (phase, increment);
        const auto low = hn::Gt (past, zero);
        V width = one;
        auto event = hn::Ge (q, one);
        if (wave != Wave::sawtooth)
        {
            width = hn::Add (widthFirst, hn::Mul (count, widthStride));
            event = hn::Or (hn::And (low, event), hn::AndNot (low, hn::Ge (q, width)));
        }
        if (anySync)
        {
            for (size_t k = 0; k < active; ++k)
                syncOf[k] = lanes[k].syncEnabled ? static_cast<double> (lanes[k].syncIn[i]) : 0.0;
            event = hn::Or (event, hn::Ge (hn::Load (d, syncOf), threshold));
        }

        // The naive values without an edge.
        V value;
        if (wave == Wave::sawtooth)
            value = hn::Sub (half, q);
        else if (wave == Wave::pulse)
            value = hn::IfThenElse (low, hn::Neg (half), half);
        else
            value = hn::IfThenElse (low, hn::Sub (half, hn::Div (hn::Sub (q, width), hn::Sub (one, width))),
                                    hn::Sub (hn::Div (q, width), half));
        const auto narrow = Narrow (value);

        if (hn::AllFalse (d, event))
        {
            phase = q;
            hn::Store (narrow, df, naive + static_cast<size_t> (i) * w);
            continue;
        }

        // Lanes that pass an edge or take a sync event run the scalar step.
        hn::Store (q, d, qOf);
        hn::Store (increment, d, incrementOf);
        hn::Store (width, d, widthOf);
        hn::Store (hn::IfThenElseZero (event, one), d, eventOf);
        hn::Store (phase, d, phaseOf);
        hn::Store (past, d, pastOf);
        hn::Store (narrow, df, naiveOf);
        for (size_t k = 0; k < active; ++k)
        {
            if (eventOf[k] == 0.0)
            {
                phaseOf[k] = qOf[k];
                continue;
            }

            const auto& lane = lanes[k];
            auto& list = edges[k];
            if (list.count > edgeRoom - mostEdgesPerSample)
            {
                runRing (lane, list, naive, raw, w, k, applied[k], i);
                applied[k] = i;
            }
            list.sample = i;

            float received = 0.0f;
            const double travel = analogedges::syncTravel (lane.syncEnabled, lane.syncIn[i], received);
            bool pastWidth = pastOf[k] != 0.0;
            float sync = 0.0f;
            if (wave == Wave::sawtooth)
            {
                sync = analogedges::sawtooth (phaseOf[k], incrementOf[k], travel, received, list);
                naiveOf[k] = static_cast<float> (0.5 - phaseOf[k]);
            }
            else if (wave == Wave::pulse)
            {
                sync = analogedges::pulse (phaseOf[k], pastWidth, incrementOf[k], widthOf[k], travel, received, list);
                naiveOf[k] = pastWidth ? -0.5f : 0.5f;
            }
            else
            {
                sync = analogedges::triangle (phaseOf[k], pastWidth, incrementOf[k], widthOf[k], travel, received,
                                              naiveOf[k], list);
            }
            pastOf[k] = pastWidth ? 1.0 : 0.0;
            lane.syncOut[i] = sync;
        }
        phase = hn::Load (d, phaseOf);
        past = hn::Load (d, pastOf);
        hn::Store (hn::Load (df, naiveOf), df, naive + static_cast<size_t> (i) * w);
    }

    hn::Store (phase, d, phaseOf);
    hn::Store (past, d, pastOf);
    for (size_t k = 0; k < active; ++k)
    {
        *lanes[k].phase = phaseOf[k];
        *lanes[k].pastWidth = pastOf[k] != 0.0;
        runRing (lanes[k], edges[k], naive, raw, w, k, applied[k], n);
    }

    // The output smoothers (and the pulse's DC blocker), lane-parallel.
    HWY_ALIGN float smoothedOf[w] = {};
    HWY_ALIGN double dcInOf[w] = {}, dcOutOf[w] = {}, dcCoefficientOf[w] = {};
    for (size_t k = 0; k < active; ++k)
    {
        smoothedOf[k] = *lanes[k].smoothed;
        if (wave == Wave::pulse)
        {
            dcInOf[k] = *lanes[k].dcIn;
            dcOutOf[k] = *lanes[k].dcOut;
            dcCoefficientOf[k] = lanes[k].dcCoefficient;
        }
    }

    const auto coefficient = hn::Set (df, wave == Wave::sawtooth ? sawSmoothing : (wave == Wave::pulse ? pulseSmoothing : triangleSmoothing));
    auto smoothed = hn::Load (df, smoothedOf);
    V dcIn = hn::Load (d, dcInOf), dcOut = hn::Load (d, dcOutOf);
    const V dcCoefficient = hn::Load (d, dcCoefficientOf);
    HWY_ALIGN float outOf[w];
    for (int32_t i = 0; i < n; ++i)
    {
        const auto r = hn::Load (df, raw + static_cast<size_t> (i) * w);
        smoothed = hn::Add (smoothed, hn::Mul (hn::Sub (r, smoothed), coefficient));
        if (wave == Wave::pulse)
        {
            const V y = Widen (smoothed);
            const V o = hn::Add (hn::Mul (dcCoefficient, dcOut), hn::Sub (y, dcIn));
            dcIn = y;
            dcOut = o;
            hn::Store (Narrow (o), df, outOf);
        }
        else
        {
            hn::Store (smoothed, df, outOf);
        }
        for (size_t lane = 0; lane < active; ++lane)
            lanes[lane].audioOut[i] = outOf[lane];
    }

    hn::Store (smoothed, df, smoothedOf);
    hn::Store (dcIn, d, dcInOf);
    hn::Store (dcOut, d, dcOutOf);
    for (size_t lane = 0; lane < active; ++lane)
    {
        *lanes[lane].smoothed = smoothedOf[lane];
        if (wave == Wave::pulse)
        {
            *lanes[lane].dcIn = dcInOf[lane];
            *lanes[lane].dcOut = dcOutOf[lane];
        }
    }
}

void Render (Wave wave, const Lane* lanes, int32_t count, int32_t n)
{
    const size_t w = hn::Lanes (D());
    for (size_t k0 = 0; k0 < static_cast<size_t> (count); k0 += w)
    {
        const size_t left = static_cast<size_t> (count) - k0;
        const size_t active = left < w ? left : w;
        switch (wave)
        {
            case Wave::sawtooth: RenderChunk<Wave::sawtooth> (lanes + k0, active, n); break;
            case Wave::pulse: RenderChunk<Wave::pulse> (lanes + k0, active, n); break;
            case Wave::triangle: RenderChunk<Wave::triangle> (lanes + k0, active, n); break;
        }
    }
}
} // namespace HWY_NAMESPACE
} // namespace analoglanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace analoglanes
{
HWY_EXPORT (Render);

void render (Wave wave, const Lane* lanes, int32_t count, int32_t n) noexcept
{
    if (count < 1 || n < 1 || n > ModuleBase::maxBlockLength)
        return;
    count = count < maxLanes ? count : maxLanes;
    HWY_DYNAMIC_DISPATCH (Render) (wave, lanes, count, n);
}
} // namespace analoglanes
#endif
