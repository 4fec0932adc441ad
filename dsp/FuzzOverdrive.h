#pragma once

#include "dsp/DspHelpers.h"
#include "framework/ModuleBase.h"

// What the fuzz and the overdrive share: two first-order tone sections
// crossfaded by the tone, a gain, a hard clip and a slow follower subtracted
// from the clipped signal.
struct ToneClipState
{
    float previousInputA = 0.0f, previousA = 0.0f;
    float previousInputB = 0.0f, previousB = 0.0f;
    float follower = 0.0f;

    void reset() noexcept { previousInputA = previousA = previousInputB = previousB = follower = 0.0f; }
    bool isFinite() const noexcept
    {
        return std::isfinite (previousInputA) && std::isfinite (previousA) && std::isfinite (previousInputB)
               && std::isfinite (previousB) && std::isfinite (follower);
    }
};

// Symmetric hard clip at +-0.28 after the tone stage. Drive and tone act from
// the next block. Inputs: 0 audio, 1 drive factor, 2 tone factor (1 + value).
class FuzzDistortion final : public ModuleBase
{
public:
    FuzzDistortion() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts mix and volume at their values.
    void setActive (int32_t state) override;
    void process() override;

    // The follower coefficient of the last block.
    float getFollowerCoefficient() const noexcept { return followerCoefficient; }

private:
    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    float followerCoefficient = 0.0f;
    ToneClipState state;
};

// Asymmetric hard clip between -0.1 and 0.6; drive and tone glide by 0.5 % of
// the distance per block. Inputs as FuzzDistortion.
class OverDrive final : public ModuleBase
{
public:
    OverDrive() = default;

    void reset() override;
    // Keeps the configuration and snaps the smoothed values to it.
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    void snapToTargets();

    double getDrive() const noexcept { return drive; }
    double getTone() const noexcept { return tone; }

private:
    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    double drive = 0.0;
    double tone = 0.0;
    ToneClipState state;
};
