#include "tests/support/StandInModule.h"

#include "framework/ModulePorts.h"

#include <algorithm>

StandInPorts::StandInPorts (int32_t moduleType)
{
    const auto* layout = getModulePorts (moduleType);
    if (layout == nullptr)
        return;

    // The size is worked out before anything is stored: the output pointers point into storage and
    // stay valid only while it is never resized.
    size_t size = 0;
    for (int32_t i = 0; i < layout->numOutputs; ++i)
        size += layout->outputAudioRate[i] != 0 ? static_cast<size_t> (ModuleBase::maxBlockLength) : 1u;

    storage.assign (size, 0.0f);
    outputs.reserve (static_cast<size_t> (layout->numOutputs));
    outputIsAudio.reserve (static_cast<size_t> (layout->numOutputs));

    size_t offset = 0;
    for (int32_t i = 0; i < layout->numOutputs; ++i)
    {
        const bool audio = layout->outputAudioRate[i] != 0;
        outputs.push_back (storage.data() + offset);
        outputIsAudio.push_back (audio ? 1 : 0);
        offset += audio ? static_cast<size_t> (ModuleBase::maxBlockLength) : 1u;
    }

    inputs.assign (static_cast<size_t> (layout->numInputs), nullptr);
}

float* StandInPorts::getOutput (int32_t port) noexcept
{
    return port >= 0 && port < getNumOutputs() ? outputs[static_cast<size_t> (port)] : nullptr;
}

void StandInPorts::setInput (int32_t port, ConnectionEntry* entry) noexcept
{
    if (port >= 0 && port < getNumInputs())
        inputs[static_cast<size_t> (port)] = entry;
}

ConnectionEntry* StandInPorts::getInput (int32_t port) const noexcept
{
    return port >= 0 && port < getNumInputs() ? inputs[static_cast<size_t> (port)] : nullptr;
}

void StandInPorts::clear() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
}

void StandInPorts::renderSilence (int32_t blockLength) noexcept
{
    // Clamped so a block length outside 0..maxBlockLength never writes past the end of an audio
    // output; a control output's single value is zeroed whatever the length.
    const auto length = static_cast<size_t> (std::clamp (blockLength, 0, static_cast<int32_t> (ModuleBase::maxBlockLength)));

    for (size_t i = 0; i < outputs.size(); ++i)
        std::fill (outputs[i], outputs[i] + (outputIsAudio[i] != 0 ? length : 1u), 0.0f);
}
