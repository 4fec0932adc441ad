#pragma once

#include <cstdint>

// The three formant sections of up to eight voices' mouth filters rendered
// as vector lanes, lane k of every field belonging to one voice. Each lane
// does exactly the mixed float and double arithmetic of the scalar section
// step, so every voice gets the bits its own process() gives.
namespace formant
{
inline constexpr int32_t maxLanes = 8;
inline constexpr int32_t sections = 3;

struct alignas (64) FormantLanes
{
    float h[sections][maxLanes] {}, y1[sections][maxLanes] {}, y2[sections][maxLanes] {};
    float y3[sections][maxLanes] {}, y4[sections][maxLanes] {};
};

// The per-block values: each section's coefficient (d in float, g in
// double) and resonance times compensation, and the voice's wet and dry gains.
struct alignas (64) FormantBlock
{
    float d[sections][maxLanes] {};
    // Each row starts on a full vector of doubles: the kernel loads them aligned.
    alignas (64) double g[sections][maxLanes] {};
    alignas (64) double rt[sections][maxLanes] {};
    alignas (64) double wet[maxLanes] {};
    alignas (64) double dry[maxLanes] {};
};

// Renders n samples of `lanes` lanes (1..maxLanes); in and out are
// lane-interleaved (sample i of lane k at i * maxLanes + k), out made finite.
void renderLanes (FormantLanes& state, const FormantBlock& block, const float* in, float* out, int32_t n, int32_t lanes) noexcept;
} // namespace formant
