/*
 * Renders the band-limited oscillator one block at a time: prepareBlock reads the inputs and
 * parameters into a Block (frequency, a per-sample increment ramp from the last block's frequency,
 * smoothed pulse widths and the summed sync input), then renderBlock picks the waveform by its
 * type value and runs its sample loop. Sawtooth, pulse and triangle each keep an EdgeWave, whose
 * ring collects the step and ramp residuals that addBlep and addBlamp place at each edge's
 * sub-sample position, ahead of the naive values that output() adds. processGroup runs the same
 * two halves for several voices and batches equal waveforms of equal length through the lane
 * kernel with startLane and finishBlock. The last frequency and widths carry between blocks, so
 * each ramp starts where the previous one ended.
 */
#include "dsp/AnalogOscillator.h"

#include "dsp/AnalogEdges.h"
#include "dsp/DspHelpers.h"
#include "dsp/InputSums.h"
#include "dsp/MathConstants.h"
#include "dsp/ModuleGroups.h"
#include "dsp/OscillatorCommon.h"
#include "dsp/ResidualTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using maths::twoPi;
using analoglanes::pulseSmoothing;
using analoglanes::sawSmoothing;
using analoglanes::triangleSmoothing;
// Limits of the pulse and triangle width target; setActive clamps the set width to the same range.
constexpr float minimumWidth = 0.01f;
constexpr float maximumWidth = 0.998f;
constexpr double widthSmoothing = 0.05;

// Splits an edge time into a table entry k >= 0 with fraction r and the number
// of samples to wait before the first tap. False when nothing is to be added.
bool locateEdge (double t, double increment, int32_t lastEntry, int32_t& k, double& r, int32_t& delay) noexcept
{
    // The negated test also rejects NaN, and it keeps the division below from dividing by zero or
    // by a negative increment.
    if (! (increment > 0.0))
        return false;
    // x is the edge's age in table entries: cycles since the edge divided by cycles per sample
    // gives samples, and each sample spans residualOversampling entries.
    const double x = static_cast<double> (residualOversampling) * t / increment;
    // Past the table, or so far ahead that no tap lands in the ring.
    if (! std::isfinite (x) || x > static_cast<double> (lastEntry) + 1.0
        || x < -static_cast<double> (residualOversampling * AnalogOscillator::ringSize))
        return false;

    // whole picks the entry and r the fraction towards the next, e.g. x = 5.25 gives k = 5 and r =
    // 0.25.
    const double whole = std::floor (x);
    r = x - whole;
    k = static_cast<int32_t> (whole);
    delay = 0;
    if (k < 0)
    {
        // A negative k is an edge still ahead: delay is -k divided by residualOversampling,
        // rounded up, and k moves forward by that many samples' entries; with an oversampling of
        // 16, k = -20 gives delay 2 and k = 12.
        delay = (-k + residualOversampling - 1) / residualOversampling;
        k += delay * residualOversampling;
    }
    // An x of exactly lastEntry + 1 floors to a k past the table, which fails here.
    return k <= lastEntry;
}
} // namespace

//==============================================================================
struct AnalogOscillator::Block
{
    int32_t n = 0;
    float frequency = 0.0f;
    // The increment, in cycles per sample, that the previous block's last sample used, taken from
    // lastFrequency.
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
        // Sample 0 already takes one step, so sample n - 1 lands exactly on this block's
        // increment; e.g. previous 0.01, step 0.001 and i = 3 give 0.014.
        return incrementPrevious + static_cast<double> (i + 1) * incrementStep;
    }
};

//==============================================================================
void AnalogOscillator::EdgeWave::clear (double startPhase) noexcept
{
    phase = startPhase;
    pastWidth = false;
    smoothed = 0.0f;
    ringIndex = 0;
    // The ring is emptied too, so no residual of an earlier edge leaks into the restarted
    // waveform.
    std::memset (ring, 0, sizeof (ring));
}

void AnalogOscillator::EdgeWave::wrap() noexcept
{
    constexpr int32_t lookAhead = ringSize - ringWorkingSize;
    // Called once ringIndex reaches the last working position: the look-ahead tail that output()'s
    // lead and the residual taps have filled moves to the front, and the rest is zeroed for new
    // taps.
    std::memmove (ring, ring + ringWorkingSize, sizeof (float) * lookAhead);
    std::memset (ring + lookAhead, 0, sizeof (float) * (ringSize - lookAhead));
    ringIndex = 0;
}

//==============================================================================
AnalogOscillator::AnalogOscillator()
{
    // The constructor starts from the same state as reset().
    reset();
}

void AnalogOscillator::reset()
{
    clearBlock (audioOut);
    clearBlock (syncOut);

    // The first block's increment ramp starts from this frequency.
    lastFrequency = 440.0f;
    const double increment = 440.0 * samplePeriod;
    // The triangle starts half way through its rising part; width 0.5 gives phase 0.25, the same
    // as startTriangle's restart.
    const double width = increment > 0.5 ? 1.0 - increment : 0.5;

    sinePhase = 0.0;
    sineCounter = 0.5;
    saw.clear (0.5);
    pulse.clear (0.0);
    triangle.clear (0.5 * width);

    // Derived from the current samplePeriod; setSampleRateWithDcBlocker sets it directly from a
    // new rate.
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
    // Only ports 0 to 3 exist; any other port is ignored.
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
    // The negated range test also catches NaN, which fails both comparisons.
    if (! (width >= 0.0f && width <= 1.0f))
        width = 0.5f;
    width = std::clamp (width, minimumWidth, maximumWidth);
    widthA = widthAPrevious = width;
    widthB = widthBPrevious = width;

    active = state;
}

void AnalogOscillator::setSampleRateWithDcBlocker (float rate)
{
    // A rate that is not positive leaves the coefficient as it was but still goes on to
    // setSampleRate.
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
    // Each ring position takes every residualOversampling-th entry, interpolated by r with the
    // entry's stored slope, and the loop stops at the table's end or at ringSize, whichever comes
    // first.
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
    // The last usable entry lies four short of the table's end, matching the loop bound below, so
    // k + 1 is always inside the table.
    if (! locateEdge (t, increment, blampResidualSize - 5, k, r, delay))
        return;

    // A slope change in units per cycle becomes units per sample through the increment, e.g.
    // amplitude 2 at increment 0.01 gives a scale of 0.02.
    const auto scale = static_cast<float> (static_cast<double> (amplitude) * increment);
    const auto fraction = static_cast<float> (r);
    for (int32_t position = index + delay; k < blampResidualSize - 4 && position < ringSize;
         k += residualOversampling, ++position)
    {
        const float b0 = BlampResidualTable[k];
        const float b1 = BlampResidualTable[k + 1];
        // Linear interpolation between neighbouring entries, in place of addBlep's stored slopes.
        ring[position] += scale * (b0 + fraction * (b1 - b0));
    }
}

//==============================================================================
void AnalogOscillator::process()
{
    // A voice rendered alone runs both halves back to back; processGroup places the lane kernel
    // between them.
    Block b;
    prepareBlock (b);
    renderBlock (b);
}

void AnalogOscillator::prepareBlock (Block& b)
{
    const int32_t n = renderLength (blockLength);

    // Only the pitch's first sample is read.
    float* syncIn = b.syncInStorage;
    // Cleared before any waveform writes, because the lane kernel writes only sync events into it.
    clearBlock (syncOut);
    // Non-finite inputs are scrubbed so that they reach neither the frequency nor the width.
    const float pitch = scrubNonFinite (inputsums::firstSample (*this, inputs[0], n));
    const float linearFm = scrubNonFinite (inputsums::control (*this, inputs[1]));
    const float widthModulation = scrubNonFinite (inputsums::control (*this, inputs[2]));
    // The sync input is summed into the Block's own storage, so a Block must outlive its
    // rendering.
    inputsums::audioInto (*this, inputs[3], syncIn, n);

    const float wave = readValue (config, waveType);
    const float coarse = readValue (config, coarseTune);
    const float fine = readValue (config, fineTune);
    const float sub = readValue (config, subOn);
    const float width = readValue (config, pulseWidth);
    const float sync = readValue (config, syncOn);

    // The sub switch chooses the base frequency; the tuning, linear FM, detune, master tune and
    // pitch ratio all feed the same result.
    const float f = oscillatorFrequency (coarse, sub == 0.0f ? oscillatorBaseFrequency : oscillatorSubFrequency, fine,
                                         linearFm, detuneFactor (*this), masterTune, semitonesToRatio (pitch));

    // Pulse width: limited target, both smoothers 5 % of the way per block.
    const float widthTarget = clampOrZero (width * (1.0f + widthModulation), minimumWidth, maximumWidth);
    // A non-finite width restarts at 0.5, together with its previous value, so the per-sample
    // width ramp carries no NaN.
    if (! std::isfinite (widthA))
        widthA = widthAPrevious = 0.5f;
    if (! std::isfinite (widthB))
        widthB = widthBPrevious = 0.5f;
    widthA = static_cast<float> (widthA - (static_cast<double> (widthA) - widthTarget) * widthSmoothing);
    widthB = static_cast<float> (widthB - (static_cast<double> (widthB) - widthTarget) * widthSmoothing);

    b.n = n;
    b.frequency = f;
    // The ramp runs from the last block's frequency to f; e.g. 440 to 880 Hz at 44.1 kHz over 64
    // samples steps about 0.000156 per sample.
    b.incrementPrevious = static_cast<double> (lastFrequency) * samplePeriod;
    // With n zero the step stays zero instead of dividing by zero.
    b.incrementStep = n > 0 ? (static_cast<double> (f) * samplePeriod - b.incrementPrevious) / n : 0.0;
    // Sync is on only for a value of exactly 1.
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

    // Updated after rendering, because each waveform reads the previous values to build its ramp.
    lastFrequency = b.frequency;
    widthAPrevious = widthA;
    widthBPrevious = widthB;
}

void AnalogOscillator::processGroup (ModuleBase* const* modules, int32_t count)
{
    // At most moduleGroupSize voices are handled; the assertion guarantees that a batch fits the
    // lane kernel.
    count = count < moduleGroupSize ? count : moduleGroupSize;
    static_assert (moduleGroupSize <= analoglanes::maxLanes, "a group must fit the lanes");

    Block blocks[moduleGroupSize];
    AnalogOscillator* oscillators[moduleGroupSize];
    for (int32_t k = 0; k < count; ++k)
    {
        oscillators[k] = static_cast<AnalogOscillator*> (modules[k]);
        // Every voice is prepared before any renders.
        oscillators[k]->prepareBlock (blocks[k]);
    }

    // The sawtooths, pulses and triangles of one block length render as the
    // lanes of one kernel each; anything else, or a waveform alone, by itself.
    bool done[moduleGroupSize] {};
    for (int32_t k = 0; k < count; ++k)
    {
        if (done[k])
            continue;

        const float wave = blocks[k].wave;
        const bool laned = wave == 2.0f || wave == 3.0f || wave == 5.0f;
        int32_t members[moduleGroupSize];
        int32_t size = 0;
        // Members share the type and the block length, since the kernel renders one n for all
        // lanes; the search starts at k, so k is always the first member.
        if (laned)
            for (int32_t j = k; j < count; ++j)
                if (! done[j] && blocks[j].wave == wave && blocks[j].n == blocks[k].n)
                    members[size++] = j;

        // A sine, a silent type or a waveform without a partner takes its scalar render.
        if (size < 2)
        {
            oscillators[k]->renderBlock (blocks[k]);
            done[k] = true;
            continue;
        }

        analoglanes::Lane lanes[moduleGroupSize];
        for (int32_t m = 0; m < size; ++m)
        {
            done[members[m]] = true;
            // startLane runs the start checks before taking the state's addresses, so the kernel
            // begins from repaired state.
            lanes[m] = oscillators[members[m]]->startLane (blocks[members[m]]);
        }
        analoglanes::render (wave == 2.0f ? analoglanes::Wave::sawtooth
                                          : (wave == 3.0f ? analoglanes::Wave::pulse : analoglanes::Wave::triangle),
                             lanes, size, blocks[k].n);
        // Carries lastFrequency and the widths forward, as renderBlock does after its own render.
        for (int32_t m = 0; m < size; ++m)
            oscillators[members[m]]->finishBlock (blocks[members[m]]);
    }
}

analoglanes::Lane AnalogOscillator::startLane (const Block& b) noexcept
{
    // The start checks of the waveform's own render.
    analoglanes::Lane lane;
    // Any type other than 2 or 3 is treated as the triangle; processGroup passes only 2, 3 or 5.
    EdgeWave* s = &saw;
    if (b.wave == 2.0f)
    {
        startSawtooth();
    }
    else if (b.wave == 3.0f)
    {
        s = &pulse;
        startPulse();
        lane.dcIn = &dcPreviousIn;
        lane.dcOut = &dcPreviousOut;
        lane.dcCoefficient = dcCoefficient;
        lane.widthPrevious = widthAPrevious;
        // The same width ramp that renderPulse builds, so each lane reads identical per-sample
        // widths.
        lane.widthStep = b.n > 0 ? (static_cast<double> (widthA) - lane.widthPrevious) / b.n : 0.0;
    }
    else
    {
        s = &triangle;
        startTriangle();
        lane.widthPrevious = widthBPrevious;
        lane.widthStep = b.n > 0 ? (static_cast<double> (widthB) - lane.widthPrevious) / b.n : 0.0;
    }

    lane.phase = &s->phase;
    lane.pastWidth = &s->pastWidth;
    lane.smoothed = &s->smoothed;
    lane.ring = s->ring;
    lane.ringIndex = &s->ringIndex;
    lane.incrementPrevious = b.incrementPrevious;
    lane.incrementStep = b.incrementStep;
    lane.syncEnabled = b.syncEnabled;
    lane.syncIn = b.syncIn;
    // The kernel writes straight into this oscillator's output buffers.
    lane.audioOut = audioOut;
    lane.syncOut = syncOut;
    return lane;
}

void AnalogOscillator::finishBlock (const Block& b) noexcept
{
    lastFrequency = b.frequency;
    widthAPrevious = widthA;
    widthBPrevious = widthB;
}

//==============================================================================
void AnalogOscillator::renderSine (const Block& b)
{
    // A non-finite phase or a counter outside 0..1 restarts as reset() would.
    if (! std::isfinite (sinePhase))
        sinePhase = 0.0;
    if (! (sineCounter >= 0.0 && sineCounter < 1.0))
        sineCounter = 0.5;
    // One fmod instead of stepping down by 2 pi: bounded work for any frequency.
    if (sinePhase > twoPi)
        sinePhase = std::fmod (sinePhase, twoPi);

    // w is rounded to float once and serves both the recurrence and the phase advance, so the
    // stored phase follows the samples produced.
    const auto w = static_cast<float> (twoPi * static_cast<double> (b.frequency) * samplePeriod);
    const double c = std::cos (static_cast<double> (w));
    // These are the sines one and two steps before sinePhase, so the recurrence's first output is
    // sin(sinePhase).
    double y1 = std::sin (sinePhase - w);
    double y2 = std::sin (sinePhase - 2.0 * static_cast<double> (w));

    // The sine's pitch holds at the block's frequency; only the sync counter follows the increment
    // ramp.
    for (int32_t i = 0; i < b.n; ++i)
    {
        const double inc = b.increment (i);
        sineCounter += inc;
        float sync = 0.0f;
        if (sineCounter >= 1.0)
        {
            sineCounter -= 1.0;
            // The sync value is the wrap's sub-sample position, the overshoot divided by the
            // increment, plus syncOffset; counter 1.003 at increment 0.01 gives 0.3 + syncOffset.
            sync = static_cast<float> (sineCounter / inc + syncOffset);
            // An increment above 1 can leave the counter at 1 or more after one subtraction; only
            // its fractional part is then kept.
            if (sineCounter >= 1.0)
                sineCounter = fractionalPart (sineCounter);
        }
        syncOut[i] = sync;

        const double y = 2.0 * c * y1 - y2;
        audioOut[i] = static_cast<float> (0.5 * y);
        y2 = y1;
        y1 = y;
    }
    // The next block's fmod keeps this sum bounded.
    sinePhase += static_cast<double> (w) * b.n;
}

namespace
{
// Corrections applied to a ring at once, at the sample's place.
struct RingEdges
{
    // Rebuilt each sample with the current ringIndex, before output() advances it.
    float* ring;
    int32_t index;

    void blep (double t, double increment, float amplitude) noexcept { AnalogOscillator::addBlep (ring, index, t, increment, amplitude); }
    void blamp (double t, double increment, float amplitude) noexcept { AnalogOscillator::addBlamp (ring, index, t, increment, amplitude); }
};
} // namespace

void AnalogOscillator::startSawtooth() noexcept
{
    EdgeWave& s = saw;
    // A non-finite smoother or a phase outside 0..1 restarts the whole waveform, ring included, at
    // phase 0.5.
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0))
        s.clear (0.5);
}

void AnalogOscillator::startPulse() noexcept
{
    EdgeWave& s = pulse;
    // The DC blocker's memory is checked too and cleared with the waveform, since its feedback
    // would keep a NaN.
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0 && std::isfinite (dcPreviousIn)
           && std::isfinite (dcPreviousOut)))
    {
        s.clear (0.0);
        dcPreviousIn = dcPreviousOut = 0.0;
    }
}

void AnalogOscillator::startTriangle() noexcept
{
    EdgeWave& s = triangle;
    if (! (std::isfinite (s.smoothed) && s.phase >= 0.0 && s.phase < 1.0))
        s.clear (0.25);
}

void AnalogOscillator::renderSawtooth (const Block& b)
{
    startSawtooth();
    EdgeWave& s = saw;
    for (int32_t i = 0; i < b.n; ++i)
    {
        float received = 0.0f;
        // syncTravel turns this sample's sync input into the values that analogedges::sawtooth
        // needs to move the phase, add residuals through edges and return the sync-out value.
        const double travel = analogedges::syncTravel (b.syncEnabled, b.syncIn[i], received);
        RingEdges edges { s.ring, s.ringIndex };
        syncOut[i] = analogedges::sawtooth (s.phase, b.increment (i), travel, received, edges);
        // The naive ramp falls from 0.5 to -0.5 over a cycle; output() adds it naiveLead samples
        // ahead and returns the smoothed, corrected sample.
        audioOut[i] = s.output (static_cast<float> (0.5 - s.phase), sawSmoothing);
    }
}

void AnalogOscillator::renderPulse (const Block& b)
{
    startPulse();
    EdgeWave& s = pulse;
    const double widthPrevious = widthAPrevious;
    const double widthStep = b.n > 0 ? (static_cast<double> (widthA) - widthPrevious) / b.n : 0.0;

    for (int32_t i = 0; i < b.n; ++i)
    {
        // Sample i takes the step i + 1 times, so the last sample reaches widthA.
        const double pw = widthPrevious + static_cast<double> (i + 1) * widthStep;
        float received = 0.0f;
        const double travel = analogedges::syncTravel (b.syncEnabled, b.syncIn[i], received);
        RingEdges edges { s.ring, s.ringIndex };
        syncOut[i] = analogedges::pulse (s.phase, s.pastWidth, b.increment (i), pw, travel, received, edges);
        // The naive pulse is 0.5 before the width and -0.5 after it.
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
    startTriangle();
    EdgeWave& s = triangle;
    const double widthPrevious = widthBPrevious;
    const double widthStep = b.n > 0 ? (static_cast<double> (widthB) - widthPrevious) / b.n : 0.0;

    for (int32_t i = 0; i < b.n; ++i)
    {
        const double pw = widthPrevious + static_cast<double> (i + 1) * widthStep;
        float received = 0.0f;
        const double travel = analogedges::syncTravel (b.syncEnabled, b.syncIn[i], received);
        RingEdges edges { s.ring, s.ringIndex };
        float value = 0.0f;
        // analogedges::triangle returns the naive value through value.
        syncOut[i] = analogedges::triangle (s.phase, s.pastWidth, b.increment (i), pw, travel, received, value, edges);
        audioOut[i] = s.output (value, triangleSmoothing);
    }
}
