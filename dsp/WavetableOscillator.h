#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

struct WavetableEntry;
class WavetableOscillatorConfig;

// Plays two single-cycle wavetables of the engine's list and crossfades
// between them. Each table is read from the pair of band-limited levels that
// the played frequency selects, crossfaded between the two, with four-point
// Lagrange interpolation; the mix goes through a gentle one-pole smoother.
// Hard sync (without band-limiting) through the oscillators' sync signal.
//
// Inputs: 0 pitch in semitones (audio, first sample used), 1 linear frequency
// (control), 2 sync in (audio), 3 unused (control), 4 table crossfade
// (control, -1..1, overrides "TableFader" while connected to an active source).
// Outputs: 0 audio, 1 sync out.
class WavetableOscillator final : public ModuleBase
{
public:
    enum Parameter
    {
        waveTableIndex1 = 0,
        waveTableIndex2,
        tableFader,
        coarseTune,
        fineTune,
        subOn,
        syncOn
    };

    static constexpr int32_t numLevels = 11;

    WavetableOscillator();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void setSampleRate (double rate) override;
    void process() override;

    // Renders several switched-on wavetable oscillators (of different voices)
    // as the vector lanes of one kernel; each gives the same output as its
    // own process(). modules: WavetableOscillators only, count up to
    // moduleGroupSize.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

private:
    friend struct ModuleGroupMembers;

    // The pair of levels, and the upper level's weight, that a frequency selects.
    void selectLevels (float frequency, int32_t& lower, int32_t& upper, float& upperWeight) const noexcept;

    // What the sample loop of one block needs.
    struct Block
    {
        float syncIn[maxBlockLength];
        int32_t n = 0;
        const float* first[2] {};    // the first table's lower and upper level; null when it is not read
        const float* second[2] {};   // the same for the second table
        int32_t lowerSize = 0, upperSize = 0;
        double lowerWeight = 0.0, upperWeight = 0.0;
        double incrementPrevious = 0.0, incrementStep = 0.0;
        float fade = 0.0f;   // the first table's weight
        bool syncEnabled = false;
    };

    // Sums the inputs and moves the block state on; false when there is no
    // sample to render (a block without a table to play is rendered here).
    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;

    float audioOut[maxBlockLength] {};
    float syncOut[maxBlockLength] {};
    ConnectionEntry* inputs[5] {};
    WavetableOscillatorConfig* tableConfig = nullptr;   // config as its kind, null for another kind

    double phase = 0.0;            // cycles, [0, 1)
    float lastFrequency = 0.0f;
    float smoothed = 0.0f;
    float thresholds[numLevels] {};
};
