#pragma once

#include "dsp/DspTables.h"
#include "dsp/GateCodes.h"
#include "framework/ModuleBase.h"

#include <cstdint>

// Turns the voice's note state into control values: the note mapped through
// two drawn five-point curves, each with its own glide, plus the pitch wheel;
// the gate code, the velocity and the wheel position. Its gate output is the
// one every envelope, LFO and sequencer of the voice reads: a note start is
// seen as 1 for one block, then 2; a release as 3 for one block, then 0; a
// kill as 4 until the next note.
//
// Input 0 (control) is summed and not used. Outputs (control): 0 curve 1, 1
// curve 2 (both in units of 48 semitones, 0 at note 60), 2 gate, 3 velocity,
// 4 wheel position.
class KeyboardFollow final : public ModuleBase
{
public:
    // Parameter indexes.
    enum : int32_t
    {
        glide1Time = 0,
        glide2Time = 1,
        firstBreakpoint = 2,       // curve 1: X1, Y1, ... X5, Y5; then curve 2 the same
        pitchWheelAmount = 22
    };

    static constexpr int32_t numBreakpoints = 20;
    static constexpr int32_t numOutputs = 5;

    KeyboardFollow();

    void reset() override;
    // Keeps the configuration and snaps both glides.
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // Renders the keyboard follows of several voices, their glides as the
    // lanes of one kernel, each with the bits of its own process().
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // Sets both glides to the maps' values at note 60.
    void snapToTargets() noexcept;

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

    // Written by the voice.
    int32_t noteNumber = 0;            // 0..127
    float velocity = 0.0f;             // 0..1
    float gate = GateCode::none;       // the next block's GateCode
    float pitchWheelPosition = 0.0f;   // (w / 8192 - 1) / 48

private:
    // The maps as last drawn.
    double getMapValue (int32_t map, int32_t note) const noexcept;

    void redrawMaps (const float (&breakpoints)[numBreakpoints]) noexcept;

    // The breakpoints limited to 0..127 as process() reads them, and the maps
    // drawn again when they changed.
    static void readBreakpoints (const ModuleConfig* config, float (&breakpoints)[numBreakpoints]) noexcept;
    void followBreakpoints (const float (&breakpoints)[numBreakpoints]) noexcept;

    // The outputs and the gate's next code, once the glides moved.
    void publish (float wheel) noexcept;

    ConnectionEntry* input = nullptr;
    double maps[2][keyFollowTableSize] {};
    float glide[2] {};
    float outputs[numOutputs] {};

    // The breakpoints the maps were last drawn from: the maps depend on
    // nothing else, so they are drawn again only when one of these changes.
    float drawnBreakpoints[numBreakpoints] {};
    bool mapsDrawn = false;
};
