#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The program voice's 16-step control sequencer: steps between a loop start
// and a loop end, forward or bouncing, at a free rate, a tempo division or
// locked to the host transport; restarts on notes on request; smooths its
// output, which follows the smoother one block late.
//
// Inputs (control): 0 gate code, 1 step length in semitones (while connected
// to an active module), 2 smoothing coefficient x (1 + v). Outputs
// (control): 0 value -1..1, 1 current step 0..15.
class Sequencer final : public ModuleBase
{
public:
    // Parameter indexes.
    enum : int32_t
    {
        loopStart = 0,
        loopEnd = 1,
        randomize = 2,   // not used
        outputSmooth = 3,
        firstStepLevel = 4,
        newNoteRestart = 20,
        hostSync = 21,
        rate = 22,
        note = 23,       // not used
        loopDirection = 24
    };

    static constexpr int32_t numSteps = 16;
    static constexpr int32_t numInputs = 3;

    Sequencer();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Clears the outputs; the position is kept.
    void setActive (int32_t state) override;
    void process() override;

    int32_t getStep() const noexcept { return step; }
    int32_t getDirection() const noexcept { return direction; }

private:
    void advance (int32_t first, int32_t last, float mode) noexcept;
    void keepInLoop (int32_t first, int32_t last) noexcept;

    ConnectionEntry* inputs[numInputs] {};
    int32_t step = 0;
    int32_t direction = 1;
    // Seconds in the current step, in double: summed in single precision, a
    // step of many seconds would come out a few percent off at high rates.
    double time = 0.0;
    double previousTime = 0.0;
    float smoothed = 0.0f;       // normalised level
    float forceAdvance = 0.0f;
    float valueOut = 0.0f;
    float stepOut = 0.0f;
};
