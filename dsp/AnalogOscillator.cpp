#include "dsp/AnalogOscillator.h"

#include "dsp/DspHelpers.h"
#include "dsp/InputSums.h"
#include "dsp/ModuleGroups.h"
#include "dsp/OscillatorCommon.h"
#include "dsp/ResidualTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float sawSmoothing = 0.6f;
constexpr float pulseSmoothing = 0.6f;
constexpr float triangleSmoothing = 0.92f;
constexpr float minimumWidth = 0.01f;
constexpr float maximumWidth = 0.998f;
constexpr double widthSmoothing = 0.05;

// Splits an edge time into a table entry k >= 0 with fraction r and the number
// of samples to wait before the first tap. False when nothing is to be added.
bool locateEdge (double t, double increment, int32_t lastEntry, int32_t& k, double& r, int32_t& delay) noexcept
{
    if (! (increment > 0.0))
        return false;
    const double x = static_cast<double> (residualOversampling) * t / increment;
    // Past the table, or so far ahead that no tap lands in the ring.
    if (! std::isfinite (x) || x > static_cast<double> (lastEntry) + 1.0
        || x < -static_cast<double> (residualOversampling * AnalogOscillator::ringSize))
        return false;

    const double whole = std::floor (x);
    r = x - whole;
    k = static_cast<int32_t> (whole);
    delay = 0;
    if (k < 0)
    {
        delay = (-k + residualOversampling - 1) / residualOversampling;
        k += delay * residualOversampling;
    }
    return k <= lastEntry;
}
} // namespace

//==============================================================================
struct AnalogOscillator::Block
{
    int32_t n = 0;
    float frequency = 0.0f;
    double incrementPrevious = 0.0;
    double incrementStep = 0.0;       // per sample, towards this block's increment
    bool syncEnabled = false;
    const float* syncIn = nullptr;
    float wave = 0.0f;                      // the type as set: 1 sine, 2 sawtooth, 3 pulse, 5 triangle
    float syncInStorage[maxBlockLength];    // the summed sync input that syncIn points at

    // The increment of sample i: from the previous block's value forward to
    // this block's, reached at the last sample.
    double increment (int32_t i) const noexcept
    {
        return incrementPrevious + static_cast<double> (i + 1) * incrementStep;
    }

    // The sync event of sample i as the slave's travel since the master's
    // cycle start (in samples, s - 1e-20), or a negative value for none.
    double syncDelay (int32_t i, float& received) const noexcept
    {
        if (! syncEnabled)
            return -1.0;
        float s = syncIn[i];
        if (! (s >= syncEventThreshold))
            return -1.0;
        // A cycle cannot have started more than one sample ago.
        s = std::min (s, 1.0f);
        received = s;
        return std::max (0.0, static_cast<double> (s) - syncOffset);
    }
};

//==============================================================================
void AnalogOscillator::EdgeWave::clear (double startPhase) noexcept
{
    phase = startPhase;
    pastWidth = false;
    smoothed = 0.0f;
    ringIndex = 0;
    std::memset (ring, 0, sizeof (ring));
}

void AnalogOscillator::EdgeWave::wrap() noexcept
{
    constexpr int32_t lookAhead = ringSize - ringWorkingSize;
    std::memmove (ring, ring + ringWorkingSize, sizeof (float) * lookAhead);
    std::memset (ring + lookAhead, 0, sizeof (float) * (ringSize - lookAhead));
    ringIndex = 0;
}

//==============================================================================
AnalogOscillator::AnalogOscillator()
{
    reset();
}

void AnalogOscillator::reset()
{
    clearBlock (audioOut);
    clearBlock (syncOut);

    lastFrequency = 440.0f;
    const double increment = 440.0 * samplePeriod;
    const double width = increment > 0.5 ? 1.0 - increment : 0.5;

    sinePhase = 0.0;
    sineCounter = 0.5;
    saw.clear (0.5);
    pulse.clear (0.0);
    triangle.clear (0.5 * width);

    dcCoefficient = 1.0 - 126.0 * samplePeriod;
    dcPreviousIn = 0.0;
    dcPreviousOut = 0.0;
}

void AnalogOscillator::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* AnalogOscillator::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return audioOut;
        case 1: return syncOut;
        default: return nullptr;
    }
}

void AnalogOscillator::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 4)
        inputs[port] = entry;
}

void AnalogOscillator::setActive (int32_t state)
{
    reset();

    // Both smoothers start at the set width, so a switched-on oscillator does
    // not glide in from elsewhere. The width is limited as every block limits
    // its target.
    float width = config != nullptr ? config->getValue (pulseWidth) : 0.5f;
    if (! (width >= 0.0f && width <= 1.0f))
        width = 0.5f;
    width = std::clamp (width, minimumWidth, maximumWidth);
    widthA = widthAPrevious = width;
    widthB = widthBPrevious = width;

    active = state;
}

void AnalogOscillator::setSampleRateWithDcBlocker (float rate)
{
    if (rate > 0.0f)
        dcCoefficient = 1.0 - 126.0 / static_cast<double> (rate);
    setSampleRate (rate);
}

//==============================================================================
void AnalogOscillator::addBlep (float* ring, int32_t index, double t, double increment, float amplitude) noexcept
{
    int32_t k = 0, delay = 0;
    double r = 0.0;
    if (! locateEdge (t, increment, blepResidualSize - 1, k, r, delay))
        return;

    const auto fraction = static_cast<float> (r);
    for (int32_t position = index + delay; k < blepResidualSize && position < ringSize;
         k += residualOversampling, ++position)
    {
        const auto& entry = BlepResidualTable[k];
        ring[position] += amplitude * (entry.value + fraction * entry.slope);
    }
}

void AnalogOscillator::addBlamp (float* ring, int32_t index, double t, double increment, float amplitude) noexcept
{
    // The table is read one entry ahead for its interpolation.
    int32_t k = 0, delay = 0;
    double r = 0.0;
    if (! locateEdge (t, increment, blampResidualSize - 5, k, r, delay))
        return;

    const auto scale = static_cast<float> (static_cast<double> (amplitude) * increment);
    const auto fraction = static_cast<float> (r);
    for (int32_t position = index + delay; k < blampResidualSize - 4 && position < ringSize;
         k += residualOversampling, ++position)
    {
        const float b0 = BlampResidualTable[k];
        const float b1 = BlampResidualTable[k + 1];
        ring[position] += scale * (b0 + fraction * (b1 - b0));
    }
}

//==============================================================================
void AnalogOscillator::process()
{
    Block b;
    prepareBlock (b);
    renderBlock (b);
}

void AnalogOscillator::prepareBlock (Block& b)
{
    const int32_t n = renderLength (blockLength);

    // Only the pitch's first sample is read.
    float* syncIn = b.syncInStorage;
    clearBlock (syncOut);
    const float pitch = scrubNonFinite (inputsums::firstSample (*this, inputs[0], n));
    const float linearFm = scrubNonFinite (inputsums::control (*this, inputs[1]));
    const float widthModulation = scrubNonFinite (inputsums::control (*this, inputs[2]));
    inputsums::audioInto (*this, inputs[3], syncIn, n);

    const float wave = readValue (config, waveType);
    const float coarse = readValue (config, coarseTune);
    const float fine = readValue (config, fineTune);
    const float sub = readValue (config, subOn);
    const float width = readValue (config, pulseWidth);
    const float sync = readValue (config, syncOn);

    const float f = oscillatorFrequency (coarse, sub == 0.0f ? oscillatorBaseFrequency : oscillatorSubFrequency, fine,
                                         linearFm, detuneFactor (*this), masterTune, semitonesToRatio (pitch));

    // Pulse width: limited target, both smoothers 5 % of the way per block.
    const float widthTarget = clampOrZero (width * (1.0f + widthModulation), minimumWidth, maximumWidth);
    if (! std::isfinite (widthA))
        widthA = widthAPrevious = 0.5f;
    if (! std::isfinite (widthB))
        widthB = widthBPrevious = 0.5f;
    widthA = static_cast<float> (widthA - (static_cast<double> (widthA) - widthTarget) * widthSmoothing);
    widthB = static_cast<float> (widthB - (static_cast<double> (widthB) - widthTarget) * widthSmoothing);

    b.n = n;
    b.frequency = f;
    b.incrementPrevious = static_cast<double> (lastFrequency) * samplePeriod;
    b.incrementStep = n > 0 ? (static_cast<double> (f) * samplePeriod - b.incrementPrevious) / n : 0.0;
    b.syncEnabled = sync == 1.0f;
    b.syncIn = syncIn;
    b.wave = wave;
}

void AnalogOscillator::renderBlock (const Block& b)
{
    // The type is compared as a float: 1e9 or NaN never becomes an int.
    const float wave = b.wave;
    if (wave == 1.0f)
        renderSine (b);
    else if (wave == 2.0f)
        renderSawtooth (b);
    else if (wave == 3.0f)
        renderPulse (b);
    else if (wave == 5.0f)
        renderTriangle (b);
    else
        clearBlock (audioOut);   // no waveform: silence, phases frozen

    lastFrequency = b.frequency;
    widthAPrevious = widthA;
    widthBPrevious = widthB;
}

void AnalogOscillator::processGroup (ModuleBase* const* modules, int32_t count)
{
    count = count < moduleGroupSize ? count : moduleGroupSize;

    Block blocks[moduleGroupSize];
    AnalogOscillator* saws[moduleGroupSize];
    const Block* sawBlocks[moduleGroupSize];
    int32_t numSaws = 0;
    int32_t n = -1;

    for (int32_t k = 0; k < count; ++k)
    {
        auto* oscillator = static_cast<AnalogOscillator*> (modules[k]);
        auto& block = blocks[k];
        oscillator->prepareBlock (block);
        if (block.wave == 2.0f && (n < 0 || block.n == n))
        {
            n = block.n;
            saws[numSaws] = oscillator;
            sawBlocks[numSaws++] = &block;
        }
        else
        {
            oscillator->renderBlock (block);
        }
    }

    if (numSaws == 1)
        saws[0]->renderBlock (*sawBlocks[0]);
    else if (numSaws > 1)
        renderSawtoothsTogether (saws, sawBlocks, numSaws, n);
}

//==============================================================================
void AnalogOscillator::renderSine (const Block& b)
{
    if (! std::isfinite (sinePhase))
        sinePhase = 0.0;
    if (! (sineCounter >= 0.0 && sineCounter < 1.0))
        sineCounter = 0.5;
    // One fmod instead of stepping down by 2 pi: bounded work for any frequency.
    if (sinePhase > twoPi)
        sinePhase = std::fmod (sinePhase, twoPi);

    const auto w = static_cast<float> (twoPi * static_cast<double> (b.frequency) * samplePeriod);
    const double c = std::cos (static_cast<double> (w));
    double y1 = std::sin (sinePhase - w);
    double y2 = std::sin (sinePhase - 2.0 * static_cast<double> (w));

    for (int32_t i = 0; i < b.n; ++i)
    {
        const double inc = b.increment (i);
        sineCounter += inc;
        float sync = 0.0f;
        if (sineCounter >= 1.0)
        {
            sineCounter -= 1.0;
            sync = static_cast<float> (sineCounter / inc + syncOffset);
            if (sineCounter >= 1.0)
                sineCounter = fractionalPart (sineCounter);
        }
        syncOut[i] = sync;

        const double y = 2.0 * c * y1 - y2;
        audioOut[i] = static_cast<float> (0.5 * y);
        y2 = y1;
        y1 = y;
    }
    sinePhase += static_cast<double> (w) * b.n;
}

void AnalogOscillator::startSawtooth() noexcept
{
    EdgeWave& s = saw;
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0))
        s.clear (0.5);
}

// Inlined into both sample loops: no call per sample.
[[gnu::always_inline]] inline void AnalogOscillator::sawtoothSample (const Block& b, int32_t i) noexcept
{
    EdgeWave& s = saw;
    const double inc = b.increment (i);
    double q = s.phase + inc;
    float received = 0.0f;
    const double slaveTravel = b.syncDelay (i, received);
    float sync = 0.0f;

    if (slaveTravel >= 0.0)
    {
        const double d = slaveTravel * inc;
        q -= d;
        if (q >= 1.0)
        {
            q -= 1.0;
            addBlep (s.ring, s.ringIndex, q + d, inc, 1.0f);
            q = fractionalPart (q);
        }
        // The jump from 0.5 - q back to 0.5.
        addBlep (s.ring, s.ringIndex, d, inc, static_cast<float> (q));
        sync = received;
        q = fractionalPart (d);
    }
    else if (q >= 1.0)
    {
        q -= 1.0;
        sync = static_cast<float> (q / inc + syncOffset);
        addBlep (s.ring, s.ringIndex, q, inc, 1.0f);
        if (q >= 1.0)
            q = fractionalPart (q);
    }

    s.phase = q;
    syncOut[i] = sync;
    audioOut[i] = s.output (static_cast<float> (0.5 - q), sawSmoothing);
}

void AnalogOscillator::renderSawtooth (const Block& b)
{
    startSawtooth();
    for (int32_t i = 0; i < b.n; ++i)
        sawtoothSample (b, i);
}

void AnalogOscillator::renderSawtoothsTogether (AnalogOscillator* const* oscillators, const Block* const* blocks,
                                                int32_t count, int32_t n) noexcept
{
    for (int32_t k = 0; k < count; ++k)
        oscillators[k]->startSawtooth();

    // Sample by sample across the voices: each voice's arithmetic is its own
    // loop's, only the order of issue interleaves.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < count; ++k)
            oscillators[k]->sawtoothSample (*blocks[k], i);

    for (int32_t k = 0; k < count; ++k)
    {
        auto& o = *oscillators[k];
        o.lastFrequency = blocks[k]->frequency;
        o.widthAPrevious = o.widthA;
        o.widthBPrevious = o.widthB;
    }
}

void AnalogOscillator::renderPulse (const Block& b)
{
    EdgeWave& s = pulse;
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0 && std::isfinite (dcPreviousIn)
           && std::isfinite (dcPreviousOut)))
    {
        s.clear (0.0);
        dcPreviousIn = dcPreviousOut = 0.0;
    }

    const double widthPrevious = widthAPrevious;
    const double widthStep = b.n > 0 ? (static_cast<double> (widthA) - widthPrevious) / b.n : 0.0;

    for (int32_t i = 0; i < b.n; ++i)
    {
        const double inc = b.increment (i);
        const double pw = widthPrevious + static_cast<double> (i + 1) * widthStep;
        double q = s.phase + inc;
        float received = 0.0f;
        const double slaveTravel = b.syncDelay (i, received);
        float sync = 0.0f;
        float* ring = s.ring;
        const int32_t at = s.ringIndex;

        if (slaveTravel >= 0.0)
        {
            const double d = slaveTravel * inc;
            q -= d;
            // Edges passed before the master's cycle start, then the reset to
            // the start of the high part.
            if (s.pastWidth)
            {
                if (q >= 1.0)
                {
                    q -= 1.0;
                    addBlep (ring, at, q + d, inc, 1.0f);
                    if (q >= 1.0)
                        q = fractionalPart (q);
                    if (q >= pw)
                    {
                        addBlep (ring, at, q - pw + d, inc, -1.0f);
                        addBlep (ring, at, d, inc, 1.0f);
                    }
                }
                else
                {
                    addBlep (ring, at, d, inc, 1.0f);
                }
            }
            else
            {
                bool low = false;
                if (q >= pw)
                {
                    addBlep (ring, at, q - pw + d, inc, -1.0f);
                    low = true;
                }
                if (q >= 1.0)
                {
                    q -= 1.0;
                    addBlep (ring, at, q + d, inc, 1.0f);
                    if (q >= 1.0)
                        q = fractionalPart (q);
                }
                else if (low)
                {
                    addBlep (ring, at, d, inc, 1.0f);
                }
            }

            q = fractionalPart (d);
            s.pastWidth = false;
            if (q >= pw)
            {
                addBlep (ring, at, q - pw, inc, -1.0f);
                s.pastWidth = true;
            }
            sync = received;
        }
        else if (s.pastWidth)
        {
            if (q >= 1.0)
            {
                q -= 1.0;
                sync = static_cast<float> (q / inc + syncOffset);
                addBlep (ring, at, q, inc, 1.0f);
                if (q >= 1.0)
                    q = fractionalPart (q);
                if (q >= pw)
                {
                    addBlep (ring, at, q - pw, inc, -1.0f);
                }
                else
                {
                    s.pastWidth = false;
                }
            }
        }
        else
        {
            if (q >= pw)
            {
                addBlep (ring, at, q - pw, inc, -1.0f);
                s.pastWidth = true;
            }
            if (q >= 1.0)
            {
                q -= 1.0;
                sync = static_cast<float> (q / inc + syncOffset);
                addBlep (ring, at, q, inc, 1.0f);
                if (q >= 1.0)
                    q = fractionalPart (q);
                s.pastWidth = false;
            }
        }

        s.phase = q;
        syncOut[i] = sync;
        const float y = s.output (s.pastWidth ? -0.5f : 0.5f, pulseSmoothing);

        // DC blocker: the pulse's mean moves with its width.
        const double o = dcCoefficient * dcPreviousOut + (static_cast<double> (y) - dcPreviousIn);
        dcPreviousIn = y;
        dcPreviousOut = o;
        audioOut[i] = static_cast<float> (o);
    }
}

void AnalogOscillator::renderTriangle (const Block& b)
{
    EdgeWave& s = triangle;
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0))
        s.clear (0.25);

    const double widthPrevious = widthBPrevious;
    const double widthStep = b.n > 0 ? (static_cast<double> (widthB) - widthPrevious) / b.n : 0.0;

    for (int32_t i = 0; i < b.n; ++i)
    {
        const double inc = b.increment (i);
        const double pw = widthPrevious + static_cast<double> (i + 1) * widthStep;
        const double fall = 1.0 - pw;
        const auto corner = static_cast<float> (1.0 / pw + 1.0 / fall);   // the change of slope per cycle
        const auto rising = [pw] (double p) { return p / pw - 0.5; };
        const auto falling = [pw, fall] (double p) { return 0.5 - (p - pw) / fall; };

        double q = s.phase + inc;
        float received = 0.0f;
        const double slaveTravel = b.syncDelay (i, received);
        float sync = 0.0f;
        float* ring = s.ring;
        const int32_t at = s.ringIndex;

        // Corners passed in this sample (the times shifted by the slave's
        // travel since a master's cycle start, d = 0 without sync).
        const double d = slaveTravel >= 0.0 ? slaveTravel * inc : 0.0;
        q -= d;
        double wrapTime = -1.0;   // cycles since the cycle end, when it was passed
        if (s.pastWidth)
        {
            if (q >= 1.0)
            {
                q -= 1.0;
                wrapTime = q;
                addBlamp (ring, at, q + d, inc, corner);
                if (q >= 1.0)
                    q = fractionalPart (q);
                if (q >= pw)
                    addBlamp (ring, at, q - pw + d, inc, -corner);
                else
                    s.pastWidth = false;
            }
        }
        else
        {
            if (q >= pw)
            {
                addBlamp (ring, at, q - pw + d, inc, -corner);
                s.pastWidth = true;
            }
            if (q >= 1.0)
            {
                q -= 1.0;
                wrapTime = q;
                addBlamp (ring, at, q + d, inc, corner);
                if (q >= 1.0)
                    q = fractionalPart (q);
                s.pastWidth = false;
            }
        }

        if (slaveTravel >= 0.0)
        {
            // Reset to the bottom of the rising part.
            const double before = s.pastWidth ? falling (q) : rising (q);
            addBlep (ring, at, d, inc, static_cast<float> (-0.5 - before));
            if (s.pastWidth)
                addBlamp (ring, at, d, inc, corner);

            q = fractionalPart (d);
            s.pastWidth = false;
            if (q >= pw)
            {
                addBlamp (ring, at, q - pw, inc, -corner);
                s.pastWidth = true;
            }
            sync = received;
        }
        else if (wrapTime >= 0.0)
        {
            sync = static_cast<float> (wrapTime / inc + syncOffset);
        }

        s.phase = q;
        syncOut[i] = sync;
        const double value = s.pastWidth ? falling (q) : rising (q);
        audioOut[i] = s.output (static_cast<float> (value), triangleSmoothing);
    }
}
