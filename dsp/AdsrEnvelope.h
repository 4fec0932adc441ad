#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The envelope of the note voice's modulation slots, one value per block.
// A gate code on input 0 (from the keyboard follow) starts, holds, releases
// or kills it; "Snap" blends every segment between a line and a cubic.
//
// Inputs (control): 0 gate code, 1 attack time x (1 + v), 2 decay time
// x (1 + v), 3 sustain x (1 + v), 4 release time x (1 + v).
// Outputs (control): 0 envelope value, 1 stage (0 idle, 1 attack, 2 decay,
// 3 sustain, 5 release).
class AdsrEnvelope final : public ModuleBase
{
public:
    enum Stage : int32_t
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 5
    };

    // Parameter indexes.
    enum : int32_t
    {
        attackTime = 0,
        decayTime = 1,
        sustainLevel = 2,
        releaseTime = 3,
        snap = 4
    };

    static constexpr int32_t numInputs = 5;

    // No modulated time is shorter than the parameter minimum: a time at or
    // below 0 would divide by zero, a tiny one overshoot without bound.
    static constexpr float minimumTime = 0.001f;

    AdsrEnvelope();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Clears both outputs; switching on enters the sustain stage with output
    // 0 (the ramp and the last output are kept).
    void setActive (int32_t state) override;
    void process() override;

    // Renders the envelopes of several voices as the lanes of one kernel,
    // each with the bits of its own process().
    static void processGroup (ModuleBase* const* modules, int32_t count);

    int32_t getStage() const noexcept { return stage; }
    float getRampPosition() const noexcept { return x; }

private:
    void startAttack (float t, float attack, float shape) noexcept;
    void stepRelease (float t, float releaseTime, float shape) noexcept;

    ConnectionEntry* inputs[numInputs] {};
    int32_t stage = idle;
    float x = 0.0f;               // ramp position
    float lastOutput = 0.0f;
    float attackStart = 0.0f;
    float releaseStart = 0.0f;
    float envelopeOut = 0.0f;
    float stageOut = 0.0f;
};
