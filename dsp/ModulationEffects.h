#pragma once

#include "dsp/AllpassStage.h"
#include "dsp/StereoEffectPorts.h"
#include "dsp/SwitchedBuffer.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleNames.h"

#include <memory>

// Modulation effects of the master-effects voice.

// Six modulated delay voices, three per side, each with its own line and
// negative feedback, driven by three LFOs at 1, 0.707106 and 0.353553 times
// the rate; every LFO drives one voice on each side with opposite phase.
class Chorus final : public ModuleBase, public SwitchedStorage
{
public:
    static constexpr int32_t numVoices = 6;
    static constexpr int32_t numLfos = 3;

    Chorus();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // SwitchedStorage
    std::unique_ptr<ModuleStorage> makeStorage() const override;
    std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept override;
    std::size_t getStorageBytes() const noexcept override;

    // The six voices' lines, one after another.
    static constexpr int32_t totalLineLength = 16384 + 16380 + 16376 + 16372 + 16384 + 16380;

private:
    float rateTarget (float rateModulation) const noexcept;
    void pointLines() noexcept;

    struct Voice
    {
        double* line = nullptr;
        int32_t length = 0;
        int32_t writeIndex = 0;
        double delay = 0.0;   // D, samples
    };

    StereoEffectPorts<6> ports;
    EffectMixLevel mixLevel;
    using Lines = SwitchedBuffer<double, static_cast<std::size_t> (totalLineLength)>;
    Lines storage;
    Voice voices[numVoices];
    double baseDelay = 0.0;          // d, seconds
    float smoothedRate = 0.0f;
    double sinePhases[numLfos] {};
    float rampPhases[numLfos] {};
    float squarePhases[numLfos] {};
    float squareSigns[numLfos] {};
    float rampValues[numLfos] {};
};

// Six first-order allpass stages per channel with saturated feedback from the
// last, the output taken after a chosen stage; a block-rate LFO sweeps the
// stage frequency in semitones around "SweepStart".
class Phaser final : public ModuleBase
{
public:
    static constexpr int32_t numStages = 6;

    Phaser();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

private:
    float lfoValue (float rate) noexcept;

    struct Channel
    {
        SaturatedAllpassStage first;
        AllpassStage stages[numStages - 1];
        float lastStageOutput = 0.0f;   // the feedback source
    };

    StereoEffectPorts<7> ports;
    EffectMixLevel mixLevel;
    float sinePhase = 0.0f;
    float rampPhase = 0.0f;
    float squarePhase = 0.0f;
    float squareSign = 1.0f;
    Channel channels[2];
};
