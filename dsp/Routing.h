#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/InputBusChannels.h"
#include "framework/ModuleBase.h"

#include <cstdint>

// Buses, mixers, bypasses, panner and VCA. Every module here sums its inputs,
// replaces what is not finite by 0, and writes only the first blockLength
// samples of its blocks.

//==============================================================================
// The entry node of a voice: presents what other voices produced, read from
// the addresses the engine build binds (two blocks and 31 single values).
class InputBus final : public ModuleBase
{
public:
    static constexpr int32_t numChannels = InputBusChannels::numChannels;          // outputs and external sources
    static constexpr int32_t numAudioChannels = InputBusChannels::numAudioChannels;   // channels 0 and 1 are blocks

    InputBus() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // 0 and 1 the blocks, 2..32 the values; null for any other index.
    float* getOutput (int32_t port) override;
    // Inputs 0 and 1 are summed and not used.
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Binds channel 0..32 to its source; another index is ignored (and
    // reported by a debug check).
    void setExternalInput (const float* source, int32_t channel) override;
    void setActive (int32_t state) override;
    // Copies the sources into the outputs; a bus that shares its outputs
    // leaves that to whoever fills them (its inputs carry nothing on).
    void process() override;

    // From now on the outputs are the shared ones (null: the bus's own).
    // Before any connection reads the outputs: getOutput gives their address.
    void shareOutputs (InputBusChannels* channels) noexcept { shared = channels; }
    const float* const* getExternalInputs() const noexcept { return external; }

private:
    ConnectionEntry* inputs[numAudioChannels] {};
    const float* external[numChannels] {};
    InputBusChannels own;
    InputBusChannels* shared = nullptr;   // not owned
};

//==============================================================================
// The exit node of a voice: output i carries input i (two blocks, 29 values).
class OutputBus final : public ModuleBase
{
public:
    static constexpr int32_t numChannels = 31;
    static constexpr int32_t numAudioChannels = 2;

    OutputBus() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

private:
    ConnectionEntry* inputs[numChannels] {};
    float audioOut[numAudioChannels][maxBlockLength] {};
    float controlOut[numChannels - numAudioChannels] {};
};

//==============================================================================
// The note voice's mixer of six sources, each with a smoothed level that its
// control input scales by (1 + value). Levels are not limited.
class Mixer final : public ModuleBase
{
public:
    static constexpr int32_t numSources = 6;

    Mixer() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index (the module has one output).
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;
    // The mixers of several voices in one kernel call (ModuleGroupProcess).
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // The smoothed gain of a source (0 for an index outside 0..5).
    double getGain (int32_t source) const noexcept;

private:
    ConnectionEntry* inputs[2 * numSources] {};
    double gains[numSources] { 1.0, 0.5, 0.5, 0.5, 0.5, 0.5 };
    float out[maxBlockLength] {};
};

//==============================================================================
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

//==============================================================================
// The note voice's output amplifier: "Level", times the envelopes on its
// level input, limited to 0..1.3 and ramped linearly across each block from
// the previous block's gain.
class Vca final : public ModuleBase
{
public:
    static constexpr double maxGain = 1.3;

    Vca() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index (the module has one output).
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Envelope sources (ModuleType 14, 15, 16) are summed apart and multiply
    // what the other sources gave (or stand alone when that is 0).
    void sumInputs (ConnectionEntry* list, float* target) override;
    // Clears the output and keeps the previous gain, so a reactivated VCA
    // ramps from its last gain.
    void setActive (int32_t state) override;
    void process() override;
    // The VCAs of several voices in one kernel call (ModuleGroupProcess).
    static void processGroup (ModuleBase* const* modules, int32_t count);

    double getPreviousGain() const noexcept { return previousGain; }

private:
    ConnectionEntry* inputs[2] {};
    // The signal input's sum (in scratch, or elsewhere) and the level
    // input's, as process() uses them.
    const float* sumSignal (float* scratch, int32_t n);
    float sumLevel();

    double previousGain = 0.0;
    int32_t envelopeCount = 0;   // envelope connections counted by the last summation
    float out[maxBlockLength] {};
};

//==============================================================================
// Sums whatever is connected to its two inputs into its two outputs. The
// stereo mixer joins the outputs of a master-effect set; the stereo bypass is
// the set's slot when no effect is switched on.
class StereoPassThrough : public ModuleBase
{
public:
    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // 0 the left block, 1 the right; null for any other index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

private:
    ConnectionEntry* inputs[2] {};
    float out[2][maxBlockLength] {};
};

class StereoMixer final : public StereoPassThrough
{
};

class StereoBypass final : public StereoPassThrough
{
};

//==============================================================================
// A master effect that balances the effect path between left and right with
// the mix curve as pan law; the dry path is not panned.
class Panner final : public ModuleBase
{
public:
    Panner() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // 0 the left block, 1 the right; null for any other index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then jumps the smoothed mix, level and pan to their plain values.
    void setActive (int32_t state) override;
    void process() override;

    float getLeftPanGain() const noexcept { return pan.gain; }
    float getRightPanGain() const noexcept { return pan.complementGain; }

private:
    ConnectionEntry* inputs[5] {};
    MixLevelSmoother mixLevel;
    SmoothedCurve pan;
    float out[2][maxBlockLength] {};
};
