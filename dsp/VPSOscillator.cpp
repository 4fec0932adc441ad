/*
 * A vector phase shaping oscillator. The phase fraction p of each period is bent through a
 * breakpoint (d, v), reaching v at p = d and 1 at p = 1, and a half-amplitude sine of the bent
 * phase is passed through a fourth-order low pass when econMode is 0. prepareBlock reads pitch and
 * modulation once per block, smooths the shape values and puts frequency and slope limits into a
 * Block. startCycle latches period, shape and reciprocals only when a cycle begins, so pitch and
 * shape changes take effect at cycle boundaries. process renders one module with scalar code;
 * processGroup sends several members through the lane kernel, whose callback runs startCycle per
 * lane, and copies their state back.
 */
#include "dsp/VPSOscillator.h"

#include "dsp/DspHelpers.h"
#include "dsp/InputSums.h"
#include "dsp/LaneMaths.h"
#include "dsp/MathConstants.h"
#include "dsp/ModuleGroups.h"
#include "dsp/OscillatorCommon.h"
#include "dsp/VpsLanes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double twoPiSingle = static_cast<float> (maths::twoPi);   // 2 pi as a float, widened
// Sets both slope limits: k = rate / (16 f), but at least 1, and epsilon = 16 / rate. At 48000 Hz
// and 100 Hz, k is 30 and epsilon about 0.00033.
constexpr double slopeLimitDivisor = 16.0;
// Below 1 Hz a latched cycle would outlast the modulation that caused it;
// above 1 GHz the period would no longer be a normal float.
constexpr float minimumFrequency = 1.0f;
constexpr float maximumFrequency = 1.0e9f;
} // namespace

//==============================================================================
void VpsLowpass::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
        x[i] = y[i] = 0.0;
}

float VpsLowpass::process (float input) noexcept
{
    const double in = input;
    const double out = b[0] * in + b[1] * x[0] + b[2] * x[1] + b[3] * x[2] + b[4] * x[3]
                       - a[1] * y[0] - a[2] * y[1] - a[3] * y[2] - a[4] * y[3];
    x[3] = x[2];
    x[2] = x[1];
    x[1] = x[0];
    x[0] = in;
    y[3] = y[2];
    y[2] = y[1];
    y[1] = y[0];
    y[0] = out;
    return static_cast<float> (out);
}

bool VpsLowpass::isFinite() const noexcept
{
    for (int i = 0; i < 4; ++i)
        if (! std::isfinite (x[i]) || ! std::isfinite (y[i]))
            return false;
    return true;
}

//==============================================================================
VPSOscillator::VPSOscillator()
{
    reset();
}

void VPSOscillator::reset()
{
    clearBlock (audioOut);
    clearBlock (syncOut);
    lowpass.reset();
    t = 0.0;
    // Restoring the seed makes every reset repeat the same sequence of random detunes.
    noiseState = noiseSeed;
    // A negative period marks that no cycle has been latched yet, so prepareBlock takes one from
    // the first block's frequency.
    period = -1.0f;
    d = v = 1.0;
    inverseD = inverseOneMinusD = 1.0f;
    horizontalSmoothed = verticalSmoothed = 0.0f;
}

void VPSOscillator::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* VPSOscillator::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return audioOut;
        case 1: return syncOut;
        default: return nullptr;
    }
}

void VPSOscillator::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 5)
        inputs[port] = entry;
}

void VPSOscillator::setActive (int32_t state)
{
    reset();
    // The first cycle starts at the set shape.
    verticalSmoothed = readValue (config, vertical);
    horizontalSmoothed = readValue (config, horizontal);
    active = state;
}

//==============================================================================
void VPSOscillator::limitSlope (double& d, double& v, double k) noexcept
{
    // The breakpoint slides along the line through (0.5, 0.5) and (d, v), whose slope is m, until
    // the steeper of the two segments has slope k; onLine gives v for a new d on that line.
    const auto m = static_cast<float> ((2.0 * v - 1.0) / (2.0 * d - 1.0));
    const double md = m;
    const auto onLine = [md] (double newD) { return md * newD - 0.5 * md + 0.5; };

    // Near d = 0.5 that line is almost vertical, so d is set to 0.5 instead. Then v = 1 − k/2
    // gives the second segment a slope of (1 − v) / 0.5 = k, and v = k/2 gives the first the same
    // slope.
    if (std::fabs (d - 0.5) < 0.0001)
    {
        if (d >= v && (1.0 - v) / (1.0 - d) > k)
        {
            d = 0.5;
            v = 1.0 - k / 2.0;
        }
        else if (d < v && v / d > k)
        {
            d = 0.5;
            v = k / 2.0;
        }
    }
    else if (d >= v)
    {
        if ((1.0 - v) / (1.0 - d) > k)
        {
            // This solves (1 − v) / (1 − d) = k with v = m (d − 0.5) + 0.5 for d.
            d = (0.5 - k + 0.5 * md) / (md - k);
            v = onLine (d);
        }
    }
    else if (v <= 1.0 || d <= v / (2.0 * v - 1.0))
    {
        if (v / d > k)
        {
            // This solves v / d = k on the same line, giving d = (1 − m) / (2 (k − m)).
            d = (1.0 - md) / (2.0 * (k - md));
            v = onLine (d);
        }
    }
    else if ((v - 1.0) / (1.0 - d) > k)
    {
        double newD = (k + 0.5 + 0.5 * md) / (k + md);
        const double newV = onLine (newD);
        // If the solution for the falling second segment lands below v = 1, or makes the first
        // segment the steeper one, the first segment is limited instead.
        if (newV < 1.0 || newV / (2.0 * newV - 1.0) > newD)
            newD = (1.0 - md) / (2.0 * (k - md));
        d = newD;
        v = onLine (d);
    }
}

void VPSOscillator::startCycle (float frequency, double k, double epsilon) noexcept
{
    period = 1.0f / frequency;

    double newD = horizontalSmoothed;
    double newV = verticalSmoothed;
    newD = newD < 0.0 ? 0.0 : (newD > 1.0 ? 1.0 : newD);
    newV = newV < 0.0 ? 0.0 : newV;
    // Epsilon keeps d away from 0 and 1, so that 1/d and 1/(1 − d) stay bounded; v follows d there
    // only when it is that close too.
    if (std::fabs (newD - 1.0) < epsilon)
    {
        newD = 1.0 - epsilon;
        if (std::fabs (newV - 1.0) < epsilon)
            newV = 1.0 - epsilon;
    }
    if (newD < epsilon)
    {
        newD = epsilon;
        if (newV < epsilon)
            newV = epsilon;
    }

    limitSlope (newD, newV, k);
    // The fallback of (0.5, 0.5) leaves the phase unbent (q = p), which gives a plain sine.
    if (! (std::isfinite (newD) && std::isfinite (newV)))
        newD = newV = 0.5;

    d = newD;
    v = newV;
    inverseD = static_cast<float> (1.0 / d);
    inverseOneMinusD = static_cast<float> (1.0 / (1.0 - d));
    // This guards the reciprocal if d still came out as 1.
    if (std::isnan (inverseOneMinusD))
        inverseOneMinusD = 1.0f;
}

bool VPSOscillator::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    // Only the pitch's first sample is read; the sync input carries nothing on.
    const float pitch = scrubNonFinite (inputsums::firstSample (*this, inputs[0], n));
    const float linearFm = scrubNonFinite (inputsums::control (*this, inputs[1]));
    const float horizontalModulation = scrubNonFinite (inputsums::control (*this, inputs[3]));
    const float verticalModulation = scrubNonFinite (inputsums::control (*this, inputs[4]));

    const float verticalValue = readValue (config, vertical);
    const float horizontalValue = readValue (config, horizontal);
    const float coarse = readValue (config, coarseTune);
    const float fine = readValue (config, fineTune);

    // Backstop: state that overflowed starts again from its reset value.
    if (! std::isfinite (horizontalSmoothed))
        horizontalSmoothed = 0.0f;
    if (! std::isfinite (verticalSmoothed))
        verticalSmoothed = 0.0f;
    if (! lowpass.isFinite())
        lowpass.reset();
    if (! std::isfinite (t))
        t = 0.0;

    // The horizontal shape moves 0.005 of the distance per block and the vertical 0.05, ten times
    // faster; modulation is scaled by 0.75 and 2 respectively.
    horizontalSmoothed = toFiniteFloat (horizontalSmoothed
                                        + 0.005 * ((static_cast<double> (horizontalValue) + 0.75 * horizontalModulation)
                                                   - horizontalSmoothed));
    verticalSmoothed = toFiniteFloat (verticalSmoothed
                                      + 0.05 * ((static_cast<double> (verticalValue) + 2.0 * verticalModulation)
                                                - verticalSmoothed));

    const float g = detuneFactor (*this);
    const float f0 = oscillatorFrequency (coarse, oscillatorBaseFrequency, fine, linearFm, g, masterTune,
                                          semitonesToRatio (pitch));

    // Random detune of up to 0.01 Hz; the generator runs in unsigned
    // arithmetic, only its value is read as signed.
    noiseState = noiseState * 196314165u + 907633515u;
    // The state is read as a signed 32-bit value over 2^31, so r lies in −1..1 and the detune g ×
    // r × 0.01 reaches at most 0.01 g Hz.
    const double r = static_cast<double> (static_cast<int32_t> (noiseState)) * (1.0 / 2147483648.0);
    float f = static_cast<float> (static_cast<double> (f0) + static_cast<double> (g) * r * 0.01);
    // A non-finite frequency falls to 1 Hz; a finite one is held within 1 Hz..1 GHz.
    f = std::isfinite (f) ? std::clamp (f, minimumFrequency, maximumFrequency) : minimumFrequency;

    if (period < 0.0f || ! std::isfinite (period))
        period = 1.0f / f;

    const double rate = effectiveSampleRate;
    const double k = std::max (1.0, rate / (slopeLimitDivisor * f));
    const double epsilon = slopeLimitDivisor / rate;
    block.n = n;
    block.frequency = f;
    block.k = k;
    block.epsilon = epsilon;
    // An empty block reports false, so process renders nothing for it.
    return n > 0;
}

void VPSOscillator::renderBlock (const Block& block) noexcept
{
    // One oscillator: the kernel's arithmetic as scalar code, with the
    // one-value sine that gives the bits of the kernel's vector one.
    const auto sine = lanemaths::sinFunction();
    const double step = samplePeriod;
    const bool filtered = econMode == 0;
    for (int32_t i = 0; i < block.n; ++i)
    {
        // A cycle ends only once t passes the period latched at its start, so frequency changes
        // wait for the boundary.
        if (t > period)
        {
            // A new cycle: the period that just ended is taken off; far
            // behind (only above the sample rate), the time is reduced
            // modulo the period instead.
            const double ended = period;
            // With a period of 0.01, t = 0.0102 becomes 0.0002, while t = 0.025 (more than two
            // periods) is reduced with fmod to 0.005.
            t = t > 2.0 * ended ? std::fmod (t, ended) : t - ended;
            startCycle (block.frequency, block.k, block.epsilon);
        }

        const double p = t / period;
        // Piecewise linear: p = d gives v, and p = 1 gives 1. With d = 0.25 and v = 0.5, p = 0.5
        // gives 0.5 + 0.5 × 0.25 / 0.75, about 0.667.
        const double q = p < d ? v * p * inverseD : v + (1.0 - v) * (p - d) * inverseOneMinusD;
        float x = static_cast<float> (0.5 * sine (twoPiSingle * q));
        if (filtered)
            x = lowpass.process (x);
        audioOut[i] = x;
        t += step;
    }
}

void VPSOscillator::process()
{
    Block block;
    if (prepareBlock (block))
        renderBlock (block);
}

void VPSOscillator::processGroup (ModuleBase* const* modules, int32_t count)
{
    Block blocks[moduleGroupSize];
    ModuleGroupMembers::List<VPSOscillator, Block> list;
    ModuleGroupMembers::collect (modules, count, blocks, list);
    // A single member takes the scalar path; two or more share the lane kernel over the common
    // length list.n.
    if (list.size == 1)
        list.modules[0]->renderBlock (*list.blocks[0]);
    else if (list.size > 1)
        renderLanes (list.modules, list.blocks, list.size, list.n);
}

void VPSOscillator::renderLanes (VPSOscillator* const* members, const Block* const* blocks, int32_t count, int32_t n) noexcept
{
    static_assert (moduleGroupSize <= vps::maxLanes, "a group must fit the lanes");
    vps::VpsLanes lanes;
    vps::VpsBlock lanesBlock;
    // Each member's phase, latched shape and filter history are copied into lane k; step and the
    // filter switch are also per lane, because members can differ in rate and econMode.
    for (int32_t k = 0; k < count; ++k)
    {
        const auto& m = *members[k];
        lanes.t[k] = m.t;
        lanes.d[k] = m.d;
        lanes.v[k] = m.v;
        lanes.period[k] = m.period;
        lanes.inverseD[k] = m.inverseD;
        lanes.inverseOneMinusD[k] = m.inverseOneMinusD;
        for (int32_t j = 0; j < 4; ++j)
        {
            lanes.x[j][k] = m.lowpass.x[j];
            lanes.y[j][k] = m.lowpass.y[j];
        }
        lanesBlock.step[k] = m.samplePeriod;
        lanesBlock.filtered[k] = m.econMode == 0 ? 1.0 : 0.0;
    }

    // A new cycle: the period that just ended is taken off (far behind, only
    // above the sample rate, the time is reduced modulo the period instead),
    // then the next one is latched.
    const auto start = [] (void* context, vps::VpsLanes& state, int32_t lane) noexcept
    {
        // The callback captures nothing and receives members and blocks through this pair,
        // matching the context pointer passed to renderLanes.
        const auto& c = *static_cast<const std::pair<VPSOscillator* const*, const Block* const*>*> (context);
        auto& m = *c.first[lane];
        const auto& block = *c.second[lane];
        const double ended = state.period[lane];
        const double t = state.t[lane];
        state.t[lane] = t > 2.0 * ended ? std::fmod (t, ended) : t - ended;
        // startCycle writes the module's own fields, and these are copied into the lane so the
        // kernel renders the new cycle from the next sample.
        m.startCycle (block.frequency, block.k, block.epsilon);
        state.period[lane] = m.period;
        state.d[lane] = m.d;
        state.v[lane] = m.v;
        state.inverseD[lane] = m.inverseD;
        state.inverseOneMinusD[lane] = m.inverseOneMinusD;
    };
    std::pair<VPSOscillator* const*, const Block* const*> context { members, blocks };

    // Output is interleaved by lane: sample i of lane k is at i × maxLanes + k.
    alignas (64) float out[maxBlockLength * vps::maxLanes];
    vps::renderLanes (lanes, lanesBlock, start, &context, out, n, count);

    for (int32_t k = 0; k < count; ++k)
    {
        auto& m = *members[k];
        // Lane state is written back so that the next block, scalar or grouped, continues from
        // where this one ended.
        m.t = lanes.t[k];
        m.d = lanes.d[k];
        m.v = lanes.v[k];
        m.period = lanes.period[k];
        m.inverseD = lanes.inverseD[k];
        m.inverseOneMinusD = lanes.inverseOneMinusD[k];
        for (int32_t j = 0; j < 4; ++j)
        {
            m.lowpass.x[j] = lanes.x[j][k];
            m.lowpass.y[j] = lanes.y[j][k];
        }
        for (int32_t i = 0; i < n; ++i)
            m.audioOut[i] = out[i * vps::maxLanes + k];
    }
}
