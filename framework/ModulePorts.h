#pragma once

#include "framework/PortType.h"

#include <cstdint>

// The port layout of one module kind: counts, and per port its PortType and
// whether it carries a block of samples (1) or one value per block (0).
struct ModulePorts
{
    static constexpr int32_t maxPorts = 33;   // the InputBus outputs

    int32_t moduleType = -1;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    PortType inputTypes[maxPorts] {};
    int32_t inputAudioRate[maxPorts] {};
    PortType outputTypes[maxPorts] {};
    int32_t outputAudioRate[maxPorts] {};
};

// The layout of a kind with an identifier class, or null for any other type
// (including numbers outside 0..50).
const ModulePorts* getModulePorts (int32_t moduleType) noexcept;
