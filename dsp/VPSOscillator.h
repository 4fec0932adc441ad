#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The fixed fourth-order Butterworth low-pass (-3 dB at 0.2 of the sample
// rate) that cleans the vector phase shaping oscillator's output, direct form
// I with single-precision coefficients.
struct VpsLowpass
{
    static constexpr float a[5] = { 1.0f, -0.782095193862915f, 0.6799785494804382f, -0.18267570436000824f,
                                    0.030118875205516815f };
    static constexpr float b[5] = { 0.0465829074382782f, 0.1863316297531128f, 0.2794974446296692f,
                                    0.1863316297531128f, 0.0465829074382782f };

    double x[4] {};   // x[n-1] .. x[n-4]
    double y[4] {};   // y[n-1] .. y[n-4]

    void reset() noexcept;
    float process (float input) noexcept;
    bool isFinite() const noexcept;
};

// Vector phase shaping: a sine whose phase is bent at an inflection point
// (d, v), latched once per cycle together with the period and limited so that
// no segment is steeper than the sample rate allows. "Vertical" above 1 folds
// extra half-cycles into the wave. A small random detune every block; the
// low-pass runs unless econMode is set.
//
// Inputs: 0 pitch in semitones (audio, first sample used), 1 linear frequency
// (control), 2 sync in (audio, summed and unused), 3 horizontal modulation,
// 4 vertical modulation (control).
// Outputs: 0 audio (-0.5..0.5), 1 sync out (never written: stays zero).
class VPSOscillator final : public ModuleBase
{
public:
    enum Parameter
    {
        vertical = 0,
        horizontal,
        coarseTune,
        fineTune
    };

    static constexpr uint32_t noiseSeed = 10000000u;

    VPSOscillator();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // Renders several switched-on VPS oscillators (of different voices) as
    // the vector lanes of one kernel; each gives the same output as its own
    // process() (whose sine gives the kernel's bits). modules: VPSOscillators
    // only, count up to moduleGroupSize.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // Tests read private state through this seam (tests/support/DspTestSeams.h).
    struct TestSeam;

private:
    friend struct ModuleGroupMembers;

    // Slides the inflection point (d, v) along the line through the centre
    // (0.5, 0.5) until neither segment is steeper than k.
    static void limitSlope (double& d, double& v, double k) noexcept;

    // What the sample loop of one block needs.
    struct Block
    {
        int32_t n = 0;
        float frequency = 1.0f;
        double k = 1.0, epsilon = 0.0;
    };

    // Sums the inputs and moves the block state on; false when there is no
    // sample to render.
    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;
    static void renderLanes (VPSOscillator* const* members, const Block* const* blocks, int32_t count, int32_t n) noexcept;

    void startCycle (float frequency, double k, double epsilon) noexcept;

    float audioOut[maxBlockLength] {};
    float syncOut[maxBlockLength] {};
    ConnectionEntry* inputs[5] {};

    double t = 0.0;               // seconds into the cycle
    float period = -1.0f;         // latched, seconds; negative until the first block
    double d = 1.0, v = 1.0;      // latched inflection point
    float inverseD = 1.0f, inverseOneMinusD = 1.0f;
    float horizontalSmoothed = 0.0f;
    float verticalSmoothed = 0.0f;
    uint32_t noiseState = noiseSeed;
    VpsLowpass lowpass;
};
