#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The program voice's LFO: two of the sixteen LfoShapeTable shapes, each at
// its own phase offset, mixed; free-running in hertz or at a tempo division,
// optionally locked to the host transport; restarted by notes; faded in
// after a delay. One value per block, and the running phase.
//
// Inputs (control): 0 gate code, 1 rate in semitones, 5 level x (1 + v),
// 6 wave mix (v + 1) / 2 while connected; 2, 3, 4, 7, 8 are summed and not
// used. Outputs (control): 0 value, 1 phase in table positions (0..256).
class WavetableLfo final : public ModuleBase
{
public:
    // Parameter indexes.
    enum : int32_t
    {
        rate1 = 0,
        rate2 = 1,   // not used
        level = 2,
        phase1 = 3,
        phase2 = 4,
        waveType1 = 5,
        waveType2 = 6,
        fadeInTime = 7,
        delayStartTime = 8,
        waveMix = 9,
        retrigger = 10,
        hostSync = 11
    };

    enum FadeState : int32_t
    {
        waiting = 0,
        fading = 1,
        complete = 2
    };

    static constexpr int32_t numInputs = 9;

    WavetableLfo();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Clears the outputs and resets the module.
    void setActive (int32_t state) override;
    void process() override;

    double getPhase() const noexcept { return phase; }
    float getFade() const noexcept { return fade; }
    int32_t getHeldNotes() const noexcept { return heldNotes; }

private:
    ConnectionEntry* inputs[numInputs] {};
    // 0..256, kept in double: in single precision the increment of a slow
    // LFO at a high rate would be rounded by up to a few percent.
    double phase = 0.0;
    float fade = 0.0f;
    double elapsed = 0.0;    // seconds since the last restart
    int32_t fadeState = waiting;
    int32_t heldNotes = 0;
    float valueOut = 0.0f;
    float phaseOut = 0.0f;
};
