#pragma once

#include <cstdint>

// The wavetable oscillators of up to eight note voices rendered as vector
// lanes, lane k of every field belonging to one voice. The phase, the sync
// handling, the Lagrange weights and the mix are computed lane-parallel with
// the scalar loop's arithmetic in its order; the four table points of each
// read are gathered across the lanes (every voice reads its own tables; lanes
// whose tables lie too far apart for 32-bit offsets fetch them one by one).
// So every voice gets the bits its own process() gives.
namespace wavetable
{
inline constexpr int32_t maxLanes = 8;

struct alignas (64) WavetableLanes
{
    double phase[maxLanes] {};
    float smoothed[maxLanes] {};
};

// The per-block values of each lane. levels[t][0] and levels[t][1] are the
// lower and upper level of table t (0 the first, 1 the second); both null
// where the lane does not read that table (its crossfade weight is 0).
// Increments must be finite: a voice with a non-finite one renders alone.
struct alignas (64) WavetableBlock
{
    double incrementPrevious[maxLanes] {}, incrementStep[maxLanes] {};
    double lowerWeight[maxLanes] {}, upperWeight[maxLanes] {};
    double lowerSize[maxLanes] {}, upperSize[maxLanes] {};
    double syncEnabled[maxLanes] {};   // 1 where sync is on, else 0
    float fade[maxLanes] {};           // the first table's crossfade weight, 0..1
    int32_t lowerMask[maxLanes] {}, upperMask[maxLanes] {};
    const float* levels[2][2][maxLanes] {};
};

// Renders n samples of `lanes` lanes (1..maxLanes). syncIn, audioOut and
// syncOut are lane-interleaved (sample i of lane k at i * maxLanes + k);
// syncIn must be finite.
void renderLanes (WavetableLanes& state, const WavetableBlock& block, const float* syncIn, float* audioOut, float* syncOut,
                  int32_t n, int32_t lanes) noexcept;
} // namespace wavetable
