#pragma once

#include <cstdint>

// The note voices' phaser filters of up to eight voices rendered as vector
// lanes, lane k of every field belonging to one voice: the saturated first
// stage, three linear stages and the saturated feedback. The two hyperbolic
// tangents per sample are SLEEF's 1-ulp vector functions; a filter rendered
// alone uses SLEEF's one-value build of the same family, which gives the
// same bits.
namespace phaser
{
inline constexpr int32_t maxLanes = 8;

struct alignas (64) PhaserLanes
{
    double firstPrevious[maxLanes] {}, firstState[maxLanes] {};
    double previous[3][maxLanes] {}, state[3][maxLanes] {};
    double memory[maxLanes] {};   // the last tanh of the chain output
};

struct alignas (64) PhaserBlock
{
    double k1[maxLanes] {}, scaledK[maxLanes] {}, feedbackGain[maxLanes] {};
    double wetGain[maxLanes] {}, dryGain[maxLanes] {};
};

// Renders n samples of `lanes` lanes (1..maxLanes); in and out are
// lane-interleaved (sample i of lane k at i * maxLanes + k), out made finite.
void renderLanes (PhaserLanes& state, const PhaserBlock& block, const float* in, float* out, int32_t n, int32_t lanes) noexcept;
} // namespace phaser
