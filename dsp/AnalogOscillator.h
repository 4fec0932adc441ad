#pragma once

#include "dsp/AnalogLanes.h"
#include "framework/ModuleBase.h"

#include <cstdint>

// The band-limited analog-style oscillator: sine, sawtooth, pulse and
// triangle. Every discontinuity of the naive waveform is corrected with a
// tabulated band-limited step residual (and every corner of the triangle with
// the ramp residual), at its sub-sample position, in a ring that the output
// reads four samples behind the naive value. Emits a sync signal at each cycle
// start and can be hard-synced by another oscillator's.
//
// Inputs: 0 pitch in semitones (audio, first sample used), 1 linear frequency
// (control), 2 pulse-width modulation (control), 3 sync in (audio).
// Outputs: 0 audio (-0.5..0.5 nominal), 1 sync out.
class AnalogOscillator final : public ModuleBase
{
public:
    enum Parameter
    {
        waveType = 0,
        coarseTune,
        fineTune,
        subOn,
        pulseWidth,
        syncOn
    };

    static constexpr int32_t ringSize = 328;   // 256 working positions and 72 of look-ahead
    static constexpr int32_t ringWorkingSize = 256;
    static constexpr int32_t naiveLead = 4;     // where the residuals place their step

    AnalogOscillator();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // Renders the oscillators of several voices (see ModuleGroups.h): the
    // sawtooths among them run their sample loops interleaved, so that the
    // voices' smoothing chains overlap; every other one renders alone. Each
    // gives the bits of its own process().
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // The DC blocker's coefficient follows a rate given here; a rate set
    // through setSampleRate reaches it at the next reset.
    void setSampleRateWithDcBlocker (float rate);

    // Adds a band-limited step (addBlep) or a change of slope (addBlamp, in
    // units per cycle) of the given amplitude into a correction ring at `index`,
    // for an edge that the phase passed t cycles ago at this increment. Nothing
    // is added for an increment that is not positive or a time that is not
    // finite; no write reaches past the ring.
    static void addBlep (float* ring, int32_t index, double t, double increment, float amplitude) noexcept;
    static void addBlamp (float* ring, int32_t index, double t, double increment, float amplitude) noexcept;

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

private:
    // The state of one band-limited waveform.
    struct EdgeWave
    {
        double phase = 0.0;
        bool pastWidth = false;                // pulse: in the low part; triangle: falling
        float smoothed = 0.0f;                 // the output smoother
        int32_t ringIndex = 0;
        float ring[ringSize] {};

        void clear (double startPhase) noexcept;
        // Adds the naive value four samples ahead, smooths the corrected
        // sample with coefficient k and advances the ring.
        float output (float naive, float k) noexcept
        {
            ring[ringIndex + naiveLead] += naive;
            smoothed += (ring[ringIndex] - smoothed) * k;

            if (ringIndex < ringWorkingSize - 1)
                ++ringIndex;
            else
                wrap();
            return smoothed;
        }

        // Moves the look-ahead to the ring's start (once per 256 samples).
        void wrap() noexcept;
    };

    struct Block;   // the per-block values every waveform reads

    // process() in two halves: the inputs and per-block values, then the
    // waveform and the state carried to the next block.
    void prepareBlock (Block& b);
    void renderBlock (const Block& b);
    void startSawtooth() noexcept;
    void startPulse() noexcept;
    void startTriangle() noexcept;

    // A prepared sawtooth, pulse or triangle block as a lane of the lane
    // kernel (after the waveform's start checks), and what the block leaves
    // for the next once rendered.
    analoglanes::Lane startLane (const Block& b) noexcept;
    void finishBlock (const Block& b) noexcept;

    void renderSine (const Block& b);
    void renderSawtooth (const Block& b);
    void renderPulse (const Block& b);
    void renderTriangle (const Block& b);

    float audioOut[maxBlockLength] {};
    float syncOut[maxBlockLength] {};
    ConnectionEntry* inputs[4] {};

    float lastFrequency = 440.0f;
    float widthA = 0.5f, widthAPrevious = 0.5f;   // pulse
    float widthB = 0.5f, widthBPrevious = 0.5f;   // triangle

    double sinePhase = 0.0;       // radians
    double sineCounter = 0.5;     // cycles, drives the sine's sync out

    EdgeWave saw, pulse, triangle;

    double dcCoefficient = 1.0 - 126.0 / 88200.0;
    double dcPreviousIn = 0.0, dcPreviousOut = 0.0;
};
