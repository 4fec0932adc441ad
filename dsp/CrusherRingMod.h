#pragma once

#include "dsp/DspHelpers.h"
#include "framework/ModuleBase.h"

// Sample-and-hold for up to 64 samples and quantisation to 2^(16 (1 - b))
// steps. Inputs: 0 audio, 1 bit-crush factor, 2 rate-crush factor (1 + value).
class Crusher final : public ModuleBase
{
public:
    Crusher() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts mix, volume and the rate value at their values.
    void setActive (int32_t state) override;
    void process() override;

    // The number of steps L of the last block.
    float getSteps() const noexcept { return steps; }

private:
    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    float rateValue = 0.0f;
    float steps = 1.0f;
    double holdCount = 0.0;   // samples since the last capture
    float held = 0.0f;
};

// The input times a sine whose frequency is modulated in semitones; "Amount"
// blends from 1.2 x (none) to 0.5 x sine (full). Inputs: 0 audio, 1 frequency
// modulation in semitones, 2 "Amount" x (1 + input), limited to 0..1.
class RingMod final : public ModuleBase
{
public:
    RingMod() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts mix and volume at their values.
    void setActive (int32_t state) override;
    void process() override;

    float getPhase() const noexcept { return phase; }

private:
    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    float phase = 0.0f;
};
