#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/SwitchedBuffer.h"
#include "framework/ModuleBase.h"

#include <cstdint>

// Filtered white noise: a 32-bit linear congruential generator through a
// second-order Butterworth low- or high-pass.
//
// Inputs: 0 cutoff modulation in semitones (control), 1 unused (control).
// Output: the noise block (every output index gives it).
class Noise final : public ModuleBase
{
public:
    enum Parameter
    {
        noiseType = 0,   // read by nothing
        filterType,
        filterFreq,
        filterRes        // read by nothing
    };

    static constexpr uint32_t seed = 10000000u;
    static constexpr float minimumCutoff = 6.0f;
    static constexpr float maximumCutoff = 18000.0f;
    static constexpr double maximumCutoffOfRate = 0.45;

    Noise();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // The generator: the next state, and the state's value in [-1, 1).
    static uint32_t nextState (uint32_t state) noexcept { return state * 196314165u + 907633515u; }
    static float valueOf (uint32_t state) noexcept
    {
        return static_cast<float> (static_cast<int32_t> (state)) * (1.0f / 2147483648.0f);
    }

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

private:
    float out[maxBlockLength] {};
    ConnectionEntry* inputs[2] {};

    uint32_t state = seed;
    BiquadCoefficients coefficients;
    BiquadSection section;
    float cachedCutoff = -1.0f;
    float cachedType = -10.0f;
};

// A tuned delay line fed by the voice's own output, read with four-point
// Lagrange interpolation and driven through tanh: the voice rings at the
// delay's pitch. The read trails the write by D - N samples, which with the
// block the signal takes through the voice makes a loop of D samples.
//
// Inputs: 0 pitch in semitones (control), 1 unused (control), 2 the signal
// (audio). Output: the saturated delayed signal (every output index gives it).
class Feedback final : public ModuleBase, public SwitchedStorage
{
public:
    enum Parameter
    {
        feedbackTune = 0,
        feedbackLevel
    };

    static constexpr int32_t ringLength = 44100;
    // Every Lagrange point written and inside the ring: the read trails the
    // write by at least 3 and at most ringLength - 3 samples.
    static constexpr double minimumTrail = 3.0;
    static constexpr double maximumTrail = ringLength - 3.0;
    static constexpr float baseFrequency = 110.0f * 1.059f * 1.059f * 1.059f;   // 130.641 Hz

    Feedback();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;
    // The feedback sources of several voices in one kernel call (ModuleGroupProcess).
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

    // SwitchedStorage: the ring, held only while switched on.
    std::unique_ptr<ModuleStorage> makeStorage() const override;
    std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept override;
    std::size_t getStorageBytes() const noexcept override;

private:
    using Ring = SwitchedBuffer<double, static_cast<std::size_t> (ringLength)>;

    // A block's inputs and loop: the summed signal (in scratch or elsewhere)
    // and the gain; false, with the output cleared, without a ring.
    bool startBlock (float* scratch, int32_t n, const float*& signal, double& gain);

    float out[maxBlockLength] {};
    ConnectionEntry* inputs[3] {};
    Ring ringStorage;
    double* ring = nullptr;   // ringStorage's values, null without them
    int32_t writeIndex = 1;
    double trail = minimumTrail;
};
