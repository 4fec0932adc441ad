#pragma once

#include "dsp/StereoEffectPorts.h"
#include "dsp/SwitchedBuffer.h"
#include "framework/ModuleBase.h"

#include <cstdint>
#include <memory>

// The reverb of the master-effects voice.

namespace ZEKReverb
{
// Early reflections from 16 taps of two input buffers, and a feedback delay
// network of eight slowly modulated lines with a Householder matrix, a
// high-pass and a one-pole damping filter in every line; "Size" spaces the
// taps and sets the line gain.
class Reverb final : public ModuleBase, public SwitchedStorage
{
public:
    static constexpr int32_t numLines = 8;
    static constexpr int32_t lineLength = 16000;
    static constexpr int32_t earlyLength = 96200;

    Reverb();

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

private:
    // A second-order section in single precision.
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct SectionState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        float process (float x, const Section& s) noexcept
        {
            const float y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
        bool isFinite() const noexcept;
    };

    struct Line
    {
        float output = 0.0f;       // o, the line's last damped output
        float offset = 0.0f;       // m, the modulation offset in samples
        float slope = 0.0f;
        float counter = 0.0f;
        SectionState highPass;
    };

    // Coefficients that follow a frequency parameter, recomputed when it or
    // the rate changes.
    struct Kept
    {
        float frequency = -1.0f;
        double rate = -1.0;
        bool differs (float f, double r) const noexcept { return f != frequency || r != rate; }
    };

    void updateCoefficients (float lowCut, float highCut, float inputLowCut, float inputHighCut) noexcept;
    float nextNoise() noexcept;

    // The two early buffers, then the eight lines.
    using Buffers = SwitchedBuffer<float, 2 * static_cast<std::size_t> (earlyLength) + numLines * static_cast<std::size_t> (lineLength)>;
    void pointBuffers() noexcept;

    StereoEffectPorts<7> ports;
    Buffers storage;
    float* early[2] {};
    float* lines[numLines] {};
    int32_t earlyIndex = 0;
    int32_t lineIndex = 0;
    Line state[numLines];
    SectionState inputHighPass[2];
    float inputLowPass[2] {};

    Section lineHighPass, inputHighPassCoefficients;
    float damping = 0.0f;          // b of the lines' one-pole filter
    float inputDamping = 0.0f;     // bi of the input one-pole filter
    Kept keptLowCut, keptHighCut, keptInputLowCut, keptInputHighCut;

    float smoothedMix = 0.0f, smoothedLevel = 0.0f;
    float keptMix = -1.0f, dryGain = 0.0f, wetGain = 0.0f;
    uint32_t noiseState = 10000000u;
};
} // namespace ZEKReverb
