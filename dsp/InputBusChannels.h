#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The outputs of input buses that all present the same sources (the note
// voices all read the program voice): filled once from the sources, as each
// bus would copy them, and read by every bus that shares them.
struct InputBusChannels
{
    static constexpr int32_t numChannels = 33;
    static constexpr int32_t numAudioChannels = 2;

    // Copies n samples of the two blocks and the 31 values from the sources
    // (a null source reads as silence), making what is not finite 0.
    void fill (const float* const* sources, int32_t n) noexcept;

    float audio[numAudioChannels][ModuleBase::maxBlockLength] {};
    float control[numChannels - numAudioChannels] {};
};
