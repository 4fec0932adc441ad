#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// The lane-interleaved sample buffers of one lane kernel call: sample i of
// lane k at i * laneCount + k.
template <int32_t laneCount>
struct alignas (64) LaneSamples
{
    float in[ModuleBase::maxBlockLength * laneCount];
    float out[ModuleBase::maxBlockLength * laneCount];

    // Interleaves the members' inputs; lanes without a member read silence.
    void gather (const float* const* inputs, int32_t members, int32_t n) noexcept
    {
        for (int32_t i = 0; i < n; ++i)
        {
            float* row = in + i * laneCount;
            int32_t k = 0;
            for (; k < members; ++k)
                row[k] = inputs[k][i];
            for (; k < laneCount; ++k)
                row[k] = 0.0f;
        }
    }

    void scatter (float* const* outputs, int32_t members, int32_t n) const noexcept
    {
        for (int32_t k = 0; k < members; ++k)
            for (int32_t i = 0; i < n; ++i)
                outputs[k][i] = out[i * laneCount + k];
    }
};
