#pragma once

#include <cstdint>

// The vector phase shaping oscillators (and their low-passes) of up to eight
// note voices rendered as vector lanes, lane k of every field belonging to one
// voice. The phase bending and the low-pass do the scalar arithmetic in its
// order; the sine is SLEEF's 1-ulp vector function. A cycle start (once per
// cycle, with its slope limit) is handed back to the caller lane by lane. An
// oscillator rendered alone uses SLEEF's one-value sine of the same family,
// which gives the group's bits.
namespace vps
{
inline constexpr int32_t maxLanes = 8;

struct alignas (64) VpsLanes
{
    double t[maxLanes] {};        // seconds into the cycle
    double d[maxLanes] {}, v[maxLanes] {};
    double x[4][maxLanes] {};     // low-pass inputs x[n-1] .. x[n-4]
    double y[4][maxLanes] {};     // low-pass outputs
    float period[maxLanes] {};
    float inverseD[maxLanes] {}, inverseOneMinusD[maxLanes] {};
};

struct alignas (64) VpsBlock
{
    double step[maxLanes] {};       // the sample period
    double filtered[maxLanes] {};   // 1 where the low-pass runs, else 0
};

// Starts a new cycle for `lane` at sample `sample`: moves t on by the ended
// period and latches the new period, d, v and inverses into the lane fields.
using StartCycle = void (*) (void* context, VpsLanes& state, int32_t lane) noexcept;

// Renders n samples of `lanes` lanes (1..maxLanes) into out, lane-interleaved
// (sample i of lane k at i * maxLanes + k).
void renderLanes (VpsLanes& state, const VpsBlock& block, StartCycle startCycle, void* context, float* out, int32_t n,
                  int32_t lanes) noexcept;
} // namespace vps
