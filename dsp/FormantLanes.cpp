// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/FormantLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/FormantLanes.h"

HWY_BEFORE_NAMESPACE();
namespace formant
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::SoftClip;
using lanemaths::HWY_NAMESPACE::StoreFinite;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::VF;
using lanemaths::HWY_NAMESPACE::Widen;

// One section of one vector of lanes.
struct Section
{
    // h and y1 to y4 are the float state of each lane and d is its float coefficient, while g and
    // rt are doubles. Widen and Narrow carry values between the two vector types lane for lane, so
    // lane k of every field stays with one voice.
    VF h, y1, y2, y3, y4, d;
    V g, rt;

    // The scalar section step, operation for operation: the float parts in
    // float, the double parts widened.
    HWY_INLINE V step (V xd)
    {
        const DF df;
        const D t;
        const VF k5 = hn::Set (df, 0.00005f);
        // The feedback is rt times h from the previous sample, subtracted from the input in double
        // and then narrowed to float before the soft clip.
        const VF p = Narrow (hn::Sub (xd, hn::Mul (rt, Widen (h))));
        // Both the input and y1 are scaled by 0.00005 before SoftClip, and y1 moves by d times the
        // difference of the two clipped values, all in float.
        y1 = hn::Add (y1, hn::Mul (d, hn::Sub (SoftClip (hn::Mul (p, k5)), SoftClip (hn::Mul (y1, k5)))));
        const V y2d = Widen (y2);
        // y2, y3 and y4 are one-pole followers in double, y += g * (previous stage - y). Each one
        // reads the stage above it after that stage was updated this sample, so these lines must
        // keep their order.
        y2 = Narrow (hn::Add (y2d, hn::Mul (g, hn::Sub (Widen (y1), y2d))));
        const V y3d = Widen (y3);
        y3 = Narrow (hn::Add (y3d, hn::Mul (g, hn::Sub (Widen (y2), y3d))));
        const V y4d = Widen (y4);
        const V y4n = hn::Add (y4d, hn::Mul (g, hn::Sub (Widen (y3), y4d)));
        // h is the soft-clipped mean of y4's old and new values. It uses y4d, which is why y4
        // itself is only narrowed after this line.
        h = SoftClip (Narrow (hn::Mul (hn::Add (y4d, y4n), hn::Set (t, 0.5))));
        y4 = Narrow (y4n);
        // The four-pole band-pass row of the ladder's mode table.
        const V r = hn::Sub (hn::Mul (hn::Set (t, 4.0), Widen (y2)), hn::Mul (hn::Set (t, 8.0), Widen (y3)));
        // The result, 4*y2 - 8*y3 + 4*y4, is formed in double from the updated stages.
        return hn::Add (r, hn::Mul (hn::Set (t, 4.0), Widen (y4)));
    }
};

// Handles one vector of lanes starting at k0: it loads state and coefficients, runs n samples,
// then stores the state back. The state and d rows are loaded unaligned, but g, rt, wet and dry
// use aligned loads. Those loads rely on the 64-byte rows of FormantBlock and on k0 stepping by
// whole double vectors.
HWY_NOINLINE void RenderChunk (FormantLanes& state, const FormantBlock& block, const float* in, float* out, int32_t n, size_t k0)
{
    const D t;
    const DF df;
    Section s[sections];
    for (int j = 0; j < sections; ++j)
    {
        s[j].h = hn::LoadU (df, state.h[j] + k0);
        s[j].y1 = hn::LoadU (df, state.y1[j] + k0);
        s[j].y2 = hn::LoadU (df, state.y2[j] + k0);
        s[j].y3 = hn::LoadU (df, state.y3[j] + k0);
        s[j].y4 = hn::LoadU (df, state.y4[j] + k0);
        s[j].d = hn::LoadU (df, block.d[j] + k0);
        s[j].g = hn::Load (t, block.g[j] + k0);
        s[j].rt = hn::Load (t, block.rt[j] + k0);
    }
    const V wet = hn::Load (t, block.wet + k0);
    const V dry = hn::Load (t, block.dry + k0);

    for (int32_t i = 0; i < n; ++i)
    {
        // Uses the interleaved layout, so with maxLanes 8, sample 2 of the chunk at k0 4 starts at
        // 20.
        const size_t row = static_cast<size_t> (i) * maxLanes + k0;
        const VF x = hn::LoadU (df, in + row);
        const V xd = Widen (x);
        // All three sections take the same input and their outputs are summed, so they run side by
        // side rather than one after another.
        const V a = s[0].step (xd);
        const V b = s[1].step (xd);
        const V c = s[2].step (xd);
        const V sum = hn::Add (hn::Add (a, b), c);
        // The wet sum and the dry input are mixed in double and written through StoreFinite.
        StoreFinite (hn::Add (hn::Mul (wet, sum), hn::Mul (dry, xd)), out + row);
    }

    for (int j = 0; j < sections; ++j)
    {
        hn::StoreU (s[j].h, df, state.h[j] + k0);
        hn::StoreU (s[j].y1, df, state.y1[j] + k0);
        hn::StoreU (s[j].y2, df, state.y2[j] + k0);
        hn::StoreU (s[j].y3, df, state.y3[j] + k0);
        hn::StoreU (s[j].y4, df, state.y4[j] + k0);
    }
}

void RenderLanes (FormantLanes& state, const FormantBlock& block, const float* in, float* out, int32_t n, int32_t lanes)
{
    // w is the number of double lanes in a vector. With w 4 and lanes 6, chunks start at 0 and 4,
    // and the second one also computes columns 6 and 7, which lie inside the maxLanes-wide rows.
    const size_t w = hn::Lanes (D());
    for (size_t k0 = 0; k0 < static_cast<size_t> (lanes); k0 += w)
        RenderChunk (state, block, in, out, n, k0);
}
} // namespace HWY_NAMESPACE
} // namespace formant
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace formant
{
// Builds the per-target table of RenderLanes that the dispatch below chooses from.
HWY_EXPORT (RenderLanes);

void renderLanes (FormantLanes& state, const FormantBlock& block, const float* in, float* out, int32_t n, int32_t lanes) noexcept
{
    // A call with no samples or no lanes returns without writing out.
    if (n < 1 || lanes < 1)
        return;
    // More than maxLanes lanes are cut to maxLanes.
    lanes = lanes < maxLanes ? lanes : maxLanes;
    HWY_DYNAMIC_DISPATCH (RenderLanes) (state, block, in, out, n, lanes);
}
} // namespace formant
#endif
