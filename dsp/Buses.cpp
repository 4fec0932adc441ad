#include "dsp/Routing.h"

#include "framework/DebugCheck.h"

#include <cstring>

//==============================================================================
// InputBus

void InputBus::reset()
{
    clearBlock (audioOut[0]);
    clearBlock (audioOut[1]);
    std::memset (controlOut, 0, sizeof (controlOut));
}

void InputBus::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* InputBus::getOutput (int32_t port)
{
    if (port >= 0 && port < numAudioChannels)
        return audioOut[port];
    if (port >= numAudioChannels && port < numChannels)
        return &controlOut[port - numAudioChannels];
    return nullptr;
}

void InputBus::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < numAudioChannels)
        inputs[port] = entry;
}

void InputBus::setExternalInput (const float* source, int32_t channel)
{
    // A stored out-of-range channel would be read past the table by process().
    ZEK_DEBUG_CHECK (channel >= 0 && channel < numChannels);
    if (channel >= 0 && channel < numChannels)
        external[channel] = source;
}

void InputBus::setActive (int32_t state)
{
    reset();
    active = state;
}

void InputBus::process()
{
    const int32_t n = renderLength (blockLength);

    // The inputs are accepted and summed but carry nothing on.
    float unused[maxBlockLength];
    for (auto* input : inputs)
    {
        clearBlock (unused);
        sumInputs (input, unused);
    }

    // An unbound source (never the case once the engine is built) reads as silence.
    for (int32_t c = 0; c < numAudioChannels; ++c)
    {
        if (external[c] != nullptr)
            std::memcpy (audioOut[c], external[c], sizeof (float) * static_cast<size_t> (n));
        else
            std::memset (audioOut[c], 0, sizeof (float) * static_cast<size_t> (n));
        scrubNonFinite (audioOut[c], n);
    }

    for (int32_t c = numAudioChannels; c < numChannels; ++c)
        controlOut[c - numAudioChannels] = external[c] != nullptr ? scrubNonFinite (*external[c]) : 0.0f;
}

//==============================================================================
// OutputBus

void OutputBus::reset()
{
    clearBlock (audioOut[0]);
    clearBlock (audioOut[1]);
    std::memset (controlOut, 0, sizeof (controlOut));
}

void OutputBus::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* OutputBus::getOutput (int32_t port)
{
    if (port >= 0 && port < numAudioChannels)
        return audioOut[port];
    if (port >= numAudioChannels && port < numChannels)
        return &controlOut[port - numAudioChannels];
    return nullptr;
}

void OutputBus::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < numChannels)
        inputs[port] = entry;
}

void OutputBus::setActive (int32_t state)
{
    reset();
    active = state;
}

void OutputBus::process()
{
    const int32_t n = renderLength (blockLength);

    float block[maxBlockLength];
    for (int32_t c = 0; c < numAudioChannels; ++c)
    {
        clearBlock (block);
        sumInputs (inputs[c], block);
        scrubNonFinite (block, n);
        std::memcpy (audioOut[c], block, sizeof (float) * static_cast<size_t> (n));
    }

    for (int32_t c = numAudioChannels; c < numChannels; ++c)
    {
        float value = 0.0f;
        sumInputs (inputs[c], &value);
        controlOut[c - numAudioChannels] = scrubNonFinite (value);
    }
}
