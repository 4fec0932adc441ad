#pragma once

#include "dsp/StandInModule.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleNames.h"

// Buses, mixers, bypasses, panner and VCA.

ZEK_DSP_STAND_IN (InputBus, ModuleType::InputBus)

ZEK_DSP_STAND_IN (OutputBus, ModuleType::OutputBus)

ZEK_DSP_STAND_IN (Mixer, ModuleType::Mixer)

ZEK_DSP_STAND_IN (StereoMixer, ModuleType::StereoMixer)

ZEK_DSP_STAND_IN (StereoBypass, ModuleType::StereoBypass)

// Passes the sum of its input connections through unchanged: the slot of an
// insert set or filter group that has no module switched on.
class MonoBypass final : public ModuleBase
{
public:
    MonoBypass() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index (the module has one output).
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

private:
    ConnectionEntry* input = nullptr;
    float out[maxBlockLength] {};
};

ZEK_DSP_STAND_IN (Panner, ModuleType::Panner)

ZEK_DSP_STAND_IN (Vca, ModuleType::Vca)
