#pragma once

#include "dsp/LadderModel.h"

#include <cstdint>

// The ladders of up to eight note voices rendered as vector lanes: the state
// is held as a struct of arrays, lane k of every field belonging to one
// voice's ladder, and each lane does exactly the arithmetic of Ladder::pass in
// the same order, so every voice gets the bits its own process() gives. The
// kernel is compiled for several instruction sets and picked at run time.
namespace ladder
{
inline constexpr int32_t maxLanes = 8;

struct alignas (64) LadderLanes
{
    double g[maxLanes] {}, h[maxLanes] {};
    double y1[maxLanes] {}, y2[maxLanes] {}, y3[maxLanes] {}, y4[maxLanes] {};

    void load (int32_t lane, const Ladder& l) noexcept
    {
        g[lane] = l.g;
        h[lane] = l.h;
        y1[lane] = l.y1;
        y2[lane] = l.y2;
        y3[lane] = l.y3;
        y4[lane] = l.y4;
    }

    void store (int32_t lane, Ladder& l) const noexcept
    {
        l.g = g[lane];
        l.h = h[lane];
        l.y1 = y1[lane];
        l.y2 = y2[lane];
        l.y3 = y3[lane];
        l.y4 = y4[lane];
    }
};

// The per-block values of each lane's ladder: target coefficient, resonance
// times compensation, and the response weights.
struct alignas (64) LaneBlock
{
    double d[maxLanes] {}, rt[maxLanes] {};
    double c0[maxLanes] {}, c1[maxLanes] {}, c2[maxLanes] {}, c3[maxLanes] {}, c4[maxLanes] {};

    void set (int32_t lane, double target, double resonance, const Mode& m) noexcept
    {
        d[lane] = target;
        rt[lane] = resonance;
        c0[lane] = m.c0;
        c1[lane] = m.c1;
        c2[lane] = m.c2;
        c3[lane] = m.c3;
        c4[lane] = m.c4;
    }
};

// How the ladders of a lane are wired: one ladder (SingleFilter), or two in
// series or in parallel (DualFilter).
enum class LaneChain : int32_t
{
    single = 0,
    series = 1,
    parallel = 2
};

// Renders n samples of `lanes` lanes (1..maxLanes). in and out hold the
// samples lane-interleaved (sample i of lane k at i * maxLanes + k); out gets
// what the module writes, already made finite. twoPass: two passes per
// sample, averaged (econMode 0). `second` and `secondBlock` are read only for
// series and parallel chains. Lanes at and above `lanes` compute on whatever
// their fields hold and are never stored back by the callers.
void renderLanes (LaneChain chain, bool twoPass, LadderLanes& first, const LaneBlock& firstBlock, LadderLanes& second,
                  const LaneBlock& secondBlock, const float* in, float* out, int32_t n, int32_t lanes) noexcept;
} // namespace ladder
