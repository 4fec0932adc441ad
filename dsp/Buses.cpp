/*
 * Two routing modules carry signals across the patch boundary. InputBus copies externally bound
 * sources into its channel buffers each block, or, when `shared` is set, exposes those shared
 * buffers and leaves their filling to other code. OutputBus sums whatever is connected to each of
 * its channels into its own buffers. For both, channels below `numAudioChannels` are blocks of
 * samples, those from there up to `numChannels` are single control values, and `setActive` resets
 * before storing the state.
 */
#include "dsp/Routing.h"

#include "dsp/InputSums.h"

#include "framework/DebugCheck.h"

#include <cstring>

//==============================================================================
// InputBus

void InputBusChannels::fill (const float* const* sources, int32_t n) noexcept
{
    // An unbound source (never the case once the engine is built) reads as silence.
    for (int32_t c = 0; c < numAudioChannels; ++c)
    {
        // `sources` needs `numChannels` entries, and each bound audio entry must hold at least n
        // floats.
        if (sources[c] != nullptr)
            std::memcpy (audio[c], sources[c], sizeof (float) * static_cast<size_t> (n));
        else
            std::memset (audio[c], 0, sizeof (float) * static_cast<size_t> (n));
        scrubNonFinite (audio[c], n);
    }

    // Control sources follow the audio sources in the same table, and only the first value of each
    // is read.
    for (int32_t c = numAudioChannels; c < numChannels; ++c)
        control[c - numAudioChannels] = sources[c] != nullptr ? scrubNonFinite (*sources[c]) : 0.0f;
}

void InputBus::reset()
{
    // With a shared channel set, the shared buffers are cleared instead of the bus's own.
    auto& channels = shared != nullptr ? *shared : own;
    clearBlock (channels.audio[0]);
    clearBlock (channels.audio[1]);
    std::memset (channels.control, 0, sizeof (channels.control));
}

void InputBus::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* InputBus::getOutput (int32_t port)
{
    auto& channels = shared != nullptr ? *shared : own;
    // Any other port, negative or at or past `numChannels`, gives null.
    if (port >= 0 && port < numAudioChannels)
        return channels.audio[port];
    if (port >= numAudioChannels && port < numChannels)
        return &channels.control[port - numAudioChannels];
    return nullptr;
}

void InputBus::setInput (int32_t port, ConnectionEntry* entry)
{
    // Only audio ports take a connection; control ports are ignored here, unlike in OutputBus.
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
    // The shared channels are filled elsewhere, so the inputs are not even summed.
    if (shared != nullptr)
        return;

    // The inputs are accepted and summed but carry nothing on.
    float unused[maxBlockLength];
    for (auto* input : inputs)
    {
        // Cleared before each input so every sum starts from zero.
        clearBlock (unused);
        sumInputs (input, unused);
    }

    own.fill (external, renderLength (blockLength));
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
    // Every channel, control ones included, can be bound.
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

    // A module never reads its own output: the sums can be made in place.
    for (int32_t c = 0; c < numAudioChannels; ++c)
    {
        // When the sum does not end up in `audioOut[c]` itself, the block it returned is copied
        // in.
        const float* block = inputsums::audio (*this, inputs[c], audioOut[c], n);
        if (block != audioOut[c])
            std::memcpy (audioOut[c], block, sizeof (float) * static_cast<size_t> (n));
    }

    for (int32_t c = numAudioChannels; c < numChannels; ++c)
        controlOut[c - numAudioChannels] = scrubNonFinite (inputsums::control (*this, inputs[c]));
}
