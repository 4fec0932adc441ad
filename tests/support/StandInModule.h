#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>
#include <vector>

// A silent module of any kind for tests: it has its kind's ports (128 floats
// per audio output, one float per control output, one binding per input),
// keeps its configuration and activity as every module does, and renders
// silence.
class StandInPorts
{
public:
    explicit StandInPorts (int32_t moduleType);

    // The storage of an output, or null for an index the kind does not have.
    float* getOutput (int32_t port) noexcept;

    // Binds an input; an index the kind does not have is ignored.
    void setInput (int32_t port, ConnectionEntry* entry) noexcept;
    ConnectionEntry* getInput (int32_t port) const noexcept;

    int32_t getNumInputs() const noexcept { return static_cast<int32_t> (inputs.size()); }
    int32_t getNumOutputs() const noexcept { return static_cast<int32_t> (outputs.size()); }

    // Zeroes every output.
    void clear() noexcept;

    // Zeroes the first blockLength samples of every audio output and every
    // control output.
    void renderSilence (int32_t blockLength) noexcept;

private:
    std::vector<float> storage;
    std::vector<float*> outputs;
    std::vector<int32_t> outputIsAudio;
    std::vector<ConnectionEntry*> inputs;
};

#define ZEK_DSP_STAND_IN(ClassName, moduleType) \
    class ClassName final : public ModuleBase \
    { \
    public: \
        ClassName() : ports (moduleType) {} \
        void reset() override { ports.clear(); } \
        void setConfig (ModuleConfig* newConfig) override { config = newConfig; } \
        float* getOutput (int32_t port) override { return ports.getOutput (port); } \
        void setInput (int32_t port, ConnectionEntry* entry) override { ports.setInput (port, entry); } \
        void setActive (int32_t state) override { ports.clear(); active = state; } \
        void process() override { ports.renderSilence (blockLength); } \
        ConnectionEntry* getInput (int32_t port) const noexcept { return ports.getInput (port); } \
    private: \
        StandInPorts ports; \
    };
