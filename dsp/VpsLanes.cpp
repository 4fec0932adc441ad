// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
// Highway's foreach_target re-includes the file named here once per enabled target, so this must
// stay this file's own path.
#define HWY_TARGET_INCLUDE "dsp/VpsLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/MathConstants.h"
#include "dsp/VPSOscillator.h"
#include "dsp/VpsLanes.h"

HWY_BEFORE_NAMESPACE();
namespace vps
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::Sin;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::Widen;

// Renders n samples for the lanes k0 .. k0 + active - 1 of one vector. Phase time and filter
// history stay in registers for the whole block and are stored back at the end. Lanes past active
// are loaded and computed with the others, but they never start a cycle.
HWY_NOINLINE void RenderChunk (VpsLanes& s, const VpsBlock& b, StartCycle startCycle, void* context, float* out, int32_t n,
                               size_t k0, size_t active)
{
    const D d;
    const DF df;
    const auto filtered = hn::Gt (hn::Load (d, b.filtered + k0), hn::Zero (d));
    const V step = hn::Load (d, b.step + k0);
    const V one = hn::Set (d, 1.0);
    const V twoPi = hn::Set (d, static_cast<double> (static_cast<float> (maths::twoPi)));   // 2 pi as a float, widened
    const V half = hn::Set (d, 0.5);
    V coefficientA[5], coefficientB[5];
    for (int j = 0; j < 5; ++j)
    {
        coefficientA[j] = hn::Set (d, static_cast<double> (VpsLowpass::a[j]));
        coefficientB[j] = hn::Set (d, static_cast<double> (VpsLowpass::b[j]));
    }

    V t = hn::Load (d, s.t + k0);
    V x[4], y[4];
    for (int j = 0; j < 4; ++j)
    {
        x[j] = hn::Load (d, s.x[j] + k0);
        y[j] = hn::Load (d, s.y[j] + k0);
    }
    V period, dd, vv, inverseD, inverseOneMinusD;
    // Reloads the per-cycle fields that startCycle rewrites. It runs once before the loop and
    // again after any lane has started a cycle.
    const auto loadCycle = [&]
    {
        period = Widen (hn::LoadU (df, s.period + k0));
        dd = hn::Load (d, s.d + k0);
        vv = hn::Load (d, s.v + k0);
        inverseD = Widen (hn::LoadU (df, s.inverseD + k0));
        inverseOneMinusD = Widen (hn::LoadU (df, s.inverseOneMinusD + k0));
    };
    loadCycle();

    for (int32_t i = 0; i < n; ++i)
    {
        // A lane starts a new cycle only once t exceeds its period. For example, with period 0.01
        // and t 0.0101 that lane's mask bit is set.
        const auto starts = hn::Gt (t, period);
        if (! hn::AllFalse (d, starts))
        {
            HWY_ALIGN double mask[hn::MaxLanes (d)];
            hn::Store (hn::IfThenElseZero (starts, one), d, mask);
            // startCycle reads and moves s.t in memory, so the register value is written out first
            // and read back afterwards.
            hn::Store (t, d, s.t + k0);
            // Only lanes below active whose mask entry is 1.0 get the callback.
            for (size_t k = 0; k < active; ++k)
                if (mask[k] != 0.0)
                    startCycle (context, s, static_cast<int32_t> (k0 + k));
            t = hn::Load (d, s.t + k0);
            loadCycle();
        }

        // p is the position within the cycle. With inverseD as 1/d and inverseOneMinusD as 1/(1 -
        // d), q rises from 0 to v at p = d, then from v to 1 at p = 1. For example, with d 0.5 and
        // v 0.25, p 0.25 gives 0.125.
        const V p = hn::Div (t, period);
        const V rising = hn::Mul (hn::Mul (vv, p), inverseD);
        const V falling = hn::Add (vv, hn::Mul (hn::Mul (hn::Sub (one, vv), hn::Sub (p, dd)), inverseOneMinusD));
        const V q = hn::IfThenElse (hn::Lt (p, dd), rising, falling);
        // The half-scaled sine is rounded to float and widened back, so raw carries a float's
        // value into the filter.
        const V raw = Widen (Narrow (hn::Mul (half, Sin (hn::Mul (twoPi, q)))));

        // The low-pass, direct form I, its terms summed in the scalar order.
        V o = hn::Mul (coefficientB[0], raw);
        for (int j = 0; j < 4; ++j)
            o = hn::Add (o, hn::Mul (coefficientB[j + 1], x[j]));
        for (int j = 0; j < 4; ++j)
            o = hn::Sub (o, hn::Mul (coefficientA[j + 1], y[j]));
        // Histories shift only in filtered lanes; the other lanes keep theirs untouched.
        for (int j = 3; j > 0; --j)
        {
            x[j] = hn::IfThenElse (filtered, x[j - 1], x[j]);
            y[j] = hn::IfThenElse (filtered, y[j - 1], y[j]);
        }
        x[0] = hn::IfThenElse (filtered, raw, x[0]);
        y[0] = hn::IfThenElse (filtered, o, y[0]);

        // Output is lane-interleaved at row i * maxLanes + k0. Lanes without the low-pass output
        // raw.
        hn::StoreU (Narrow (hn::IfThenElse (filtered, o, raw)), df, out + static_cast<size_t> (i) * maxLanes + k0);
        t = hn::Add (t, step);
    }

    // The advanced time and the filter histories are saved for the next block.
    hn::Store (t, d, s.t + k0);
    for (int j = 0; j < 4; ++j)
    {
        hn::Store (x[j], d, s.x[j] + k0);
        hn::Store (y[j], d, s.y[j] + k0);
    }
}

// Lanes are taken in chunks of the vector width w, and the last chunk may be partial. For example,
// 6 lanes with w 4 give chunks of 4 and 2 active lanes.
void RenderLanes (VpsLanes& state, const VpsBlock& block, StartCycle startCycle, void* context, float* out, int32_t n, int32_t lanes)
{
    const size_t w = hn::Lanes (D());
    for (size_t k0 = 0; k0 < static_cast<size_t> (lanes); k0 += w)
    {
        const size_t left = static_cast<size_t> (lanes) - k0;
        RenderChunk (state, block, startCycle, context, out, n, k0, left < w ? left : w);
    }
}
} // namespace HWY_NAMESPACE
} // namespace vps
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vps
{
HWY_EXPORT (RenderLanes);

void renderLanes (VpsLanes& state, const VpsBlock& block, StartCycle startCycle, void* context, float* out, int32_t n,
                  int32_t lanes) noexcept
{
    // Nothing is rendered or stored when n or lanes is below 1, and lanes is clamped to maxLanes.
    if (n < 1 || lanes < 1)
        return;
    lanes = lanes < maxLanes ? lanes : maxLanes;
    HWY_DYNAMIC_DISPATCH (RenderLanes) (state, block, startCycle, context, out, n, lanes);
}
} // namespace vps
#endif
