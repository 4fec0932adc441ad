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

void SingleFilter::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float cutoffModulation[maxBlockLength];
    float resonanceModulation = 0.0f;
    clearBlock (in);
    clearBlock (cutoffModulation);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], cutoffModulation);
    sumInputs (inputs[2], &resonanceModulation);
    scrubNonFinite (in, n);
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
        return;

    const double rt = static_cast<double> (ladder::limitResonance (res, resonanceModulation)) * static_cast<double> (compensation);
    const auto mode = ladder::Mode::ofRow (ladder::modeRow (type));
    const double d = target;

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

void DualFilter::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float cutoffModulation[2][maxBlockLength];
    float resonanceModulation[2] = { 0.0f, 0.0f };
    clearBlock (in);
    clearBlock (cutoffModulation[0]);
    clearBlock (cutoffModulation[1]);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], cutoffModulation[0]);
    sumInputs (inputs[2], cutoffModulation[1]);
    sumInputs (inputs[3], &resonanceModulation[0]);
    sumInputs (inputs[4], &resonanceModulation[1]);
    scrubNonFinite (in, n);

    const int32_t freqIndex[2] = { filter1Freq, filter2Freq };
    const int32_t resIndex[2] = { filter1Res, filter2Res };
    const int32_t typeIndex[2] = { filter1Type, filter2Type };
    const bool parallel = readValue (config, serialParallel) == 1.0f;

    double rt[2];
    ladder::Mode modes[2];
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
        rt[k] = static_cast<double> (res) * static_cast<double> (p.compensation);
        modes[k] = ladder::Mode::ofRow (ladder::modeRow (readValue (config, typeIndex[k])));
    }

    if (n < 1)
        return;

    if (parallel)
        processParallel (in, n, modes[0], modes[1], rt[0], rt[1]);
    else
        processSeries (in, n, modes[0], modes[1], rt[0], rt[1]);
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
