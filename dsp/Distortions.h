#pragma once

#include "framework/ModuleBase.h"
#include "dsp/StereoEffectPorts.h"
#include "framework/ModuleNames.h"

// Distortions, crusher and ring modulator.

#include "dsp/FuzzOverdrive.h"

// Stereo tube distortion of the master effects: drive into a clamp, an
// asymmetric exponential tube curve, a low-pass and a high-pass section, a
// soft clip, mixed with the dry input.
class TubeDistortion final : public ModuleBase
{
public:
    TubeDistortion();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // Smoothed values jump to their plain values (a new config, switching on).
    void snapToTargets();

private:
    // Second-order section with its history in double precision.
    struct Section
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double run (double x, const BiquadCoefficients& c) noexcept;
    };

    struct Channel
    {
        Section lowPass, highPass;
    };

    StereoEffectPorts<8> ports;
    EffectMixLevel mixLevel;
    double drive = 0.0, crunch = 0.0, lowCut = 0.0, highCut = 0.0;
    BiquadCoefficients lowPassCoefficients, highPassCoefficients;
    Channel channels[2];
};

#include "dsp/CrusherRingMod.h"
