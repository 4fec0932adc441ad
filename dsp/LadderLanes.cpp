// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
// foreach_target includes this file again once per enabled instruction set, each time with a
// different HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/LadderLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/LadderLanes.h"

HWY_BEFORE_NAMESPACE();
namespace ladder
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::StoreFinite;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::Widen;

// softClip of the float nearest to x, widened back: the scalar model's
// static_cast<float>, softClip, static_cast<double>, lane by lane.
HWY_INLINE V SoftClip (V x) { return Widen (lanemaths::HWY_NAMESPACE::SoftClip (Narrow (x))); }

// One vector of lanes of one ladder, its state and block values in registers.
struct Lanes
{
    // The ladder state (stored back after the block) and the block's values (only read), one
    // vector each.
    V g, h, y1, y2, y3, y4;
    V d, rt, c0, c1, c2, c3, c4;

    // hn::Load needs aligned addresses: the arrays are 64-byte aligned and k is always a multiple
    // of the vector width.
    HWY_INLINE void load (const LadderLanes& s, const LaneBlock& b, size_t k)
    {
        const D t;
        g = hn::Load (t, s.g + k);
        h = hn::Load (t, s.h + k);
        y1 = hn::Load (t, s.y1 + k);
        y2 = hn::Load (t, s.y2 + k);
        y3 = hn::Load (t, s.y3 + k);
        y4 = hn::Load (t, s.y4 + k);
        d = hn::Load (t, b.d + k);
        rt = hn::Load (t, b.rt + k);
        c0 = hn::Load (t, b.c0 + k);
        c1 = hn::Load (t, b.c1 + k);
        c2 = hn::Load (t, b.c2 + k);
        c3 = hn::Load (t, b.c3 + k);
        c4 = hn::Load (t, b.c4 + k);
    }

    // Only the running state is written back; the block values are per block and recomputed by the
    // modules.
    HWY_INLINE void store (LadderLanes& s, size_t k) const
    {
        const D t;
        hn::Store (g, t, s.g + k);
        hn::Store (h, t, s.h + k);
        hn::Store (y1, t, s.y1 + k);
        hn::Store (y2, t, s.y2 + k);
        hn::Store (y3, t, s.y3 + k);
        hn::Store (y4, t, s.y4 + k);
    }

    // Ladder::pass, operation for operation.
    HWY_INLINE V pass (V s)
    {
        const D t;
        const auto k5 = hn::Set (t, 0.00005);
        g = hn::Add (g, hn::Mul (hn::Set (t, 0.005), hn::Sub (d, g)));
        // s * 0.5 gives exactly the bits of the scalar s / 2.0, since both are correctly rounded
        // results of the same value.
        const V p = hn::Add (s, hn::Mul (rt, hn::Sub (hn::Mul (s, hn::Set (t, 0.5)), h)));
        y1 = hn::Add (y1, hn::Mul (g, hn::Sub (SoftClip (hn::Mul (p, k5)), SoftClip (hn::Mul (y1, k5)))));
        const V gs = hn::Mul (g, k5);
        y2 = hn::Add (y2, hn::Mul (gs, hn::Sub (y1, y2)));
        y3 = hn::Add (y3, hn::Mul (gs, hn::Sub (y2, y3)));
        const V y4n = hn::Add (y4, hn::Mul (gs, hn::Sub (y3, y4)));
        // h needs the old y4 together with the new one, so y4 is overwritten only afterwards, in
        // the scalar order.
        h = SoftClip (hn::Sub (hn::Mul (hn::Add (y4, y4n), hn::Set (t, 0.5)), hn::Set (t, 0.1)));
        y4 = y4n;
        // The response mix adds in the scalar expression's left-to-right order; floating-point
        // addition is not associative, so any other order would change the bits.
        V o = hn::Mul (c0, p);
        o = hn::Add (o, hn::Mul (c1, y1));
        o = hn::Add (o, hn::Mul (c2, y2));
        o = hn::Add (o, hn::Mul (c3, y3));
        return hn::Add (o, hn::Mul (c4, y4));
    }
};

HWY_INLINE V Half (V x) { return hn::Mul (x, hn::Set (D(), 0.5)); }

// J vectors of lanes at once, so that their dependency chains overlap.
template <int J, LaneChain chain, bool twoPass>
HWY_NOINLINE void RenderChunk (LadderLanes& first, const LaneBlock& firstBlock, LadderLanes& second, const LaneBlock& secondBlock,
                               const float* in, float* out, int32_t n, size_t k0)
{
    const D t;
    // Doubles per vector for the current instruction set; lane offsets step by this width.
    const size_t w = hn::Lanes (t);
    constexpr bool two = chain != LaneChain::single;
    Lanes a[J], b[J];
    for (int j = 0; j < J; ++j)
    {
        a[j].load (first, firstBlock, k0 + j * w);
        if constexpr (two)
            b[j].load (second, secondBlock, k0 + j * w);
    }

    for (int32_t i = 0; i < n; ++i)
    {
        // The row of sample i starts at i * maxLanes; with maxLanes 8, a width of 4, k0 = 4 and i
        // = 2, vector j = 0 reads in[20..23].
        const size_t row = static_cast<size_t> (i) * maxLanes + k0;
        for (int j = 0; j < J; ++j)
        {
            // The samples are stored as float and widened to double, matching the scalar double s
            // = in[i].
            const V s = Widen (hn::LoadU (DF(), in + row + j * w));
            V y;
            if constexpr (chain == LaneChain::single)
            {
                if constexpr (twoPass)
                {
                    const V o1 = a[j].pass (s);
                    const V o2 = a[j].pass (s);
                    y = Half (hn::Add (o1, o2));
                }
                else
                    y = a[j].pass (s);
            }
            else if constexpr (chain == LaneChain::series)
            {
                if constexpr (twoPass)
                {
                    const V p = b[j].pass (a[j].pass (s));
                    const V q = b[j].pass (a[j].pass (s));
                    y = Half (hn::Add (p, q));
                }
                else
                    y = b[j].pass (a[j].pass (s));
            }
            else
            {
                if constexpr (twoPass)
                {
                    const V y1a = a[j].pass (s);
                    const V y2a = b[j].pass (s);
                    const V y1b = a[j].pass (s);
                    const V y2b = b[j].pass (s);
                    y = Half (hn::Add (Half (hn::Add (y1a, y2a)), Half (hn::Add (y1b, y2b))));
                }
                else
                    y = Half (hn::Add (a[j].pass (s), b[j].pass (s)));
            }
            // Written back as float, with non-finite values replaced, as toFiniteFloat does in the
            // modules.
            StoreFinite (y, out + row + j * w);
        }
    }

    // The state lives in registers for the whole block and is stored only once after the last
    // sample.
    for (int j = 0; j < J; ++j)
    {
        a[j].store (first, k0 + j * w);
        if constexpr (two)
            b[j].store (second, k0 + j * w);
    }
}

template <LaneChain chain, bool twoPass>
void RenderChain (LadderLanes& first, const LaneBlock& firstBlock, LadderLanes& second, const LaneBlock& secondBlock, const float* in,
                  float* out, int32_t n, int32_t lanes)
{
    const size_t w = hn::Lanes (D());
    // Rounded up, so with 5 lanes and a width of 4 there are 2 vectors; lanes 5..7 then compute on
    // unused fields.
    const size_t vectors = (static_cast<size_t> (lanes) + w - 1) / w;
    // A single ladder's chain leaves the processor idle: two vectors of it
    // share the loop. Two ladders per lane fill it already.
    constexpr int pair = chain == LaneChain::single ? 2 : 1;
    // Single chains go in pairs of vectors with a single vector for any remainder: 3 vectors run
    // one RenderChunk<2> and then one RenderChunk<1>.
    size_t v = 0;
    for (; v + pair <= vectors; v += pair)
        RenderChunk<pair, chain, twoPass> (first, firstBlock, second, secondBlock, in, out, n, v * w);
    for (; v < vectors; ++v)
        RenderChunk<1, chain, twoPass> (first, firstBlock, second, secondBlock, in, out, n, v * w);
}

// The run-time chain and pass count become template arguments, so the sample loop carries no
// branches on them.
void RenderLanes (LaneChain chain, bool twoPass, LadderLanes& first, const LaneBlock& firstBlock, LadderLanes& second,
                  const LaneBlock& secondBlock, const float* in, float* out, int32_t n, int32_t lanes)
{
    switch (chain)
    {
        case LaneChain::single:
            if (twoPass)
                RenderChain<LaneChain::single, true> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            else
                RenderChain<LaneChain::single, false> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            break;
        case LaneChain::series:
            if (twoPass)
                RenderChain<LaneChain::series, true> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            else
                RenderChain<LaneChain::series, false> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            break;
        case LaneChain::parallel:
            if (twoPass)
                RenderChain<LaneChain::parallel, true> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            else
                RenderChain<LaneChain::parallel, false> (first, firstBlock, second, secondBlock, in, out, n, lanes);
            break;
    }
}
} // namespace HWY_NAMESPACE
} // namespace ladder
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ladder
{
// HWY_EXPORT collects RenderLanes from every compiled target into the table HWY_DYNAMIC_DISPATCH
// picks from.
HWY_EXPORT (RenderLanes);

void renderLanes (LaneChain chain, bool twoPass, LadderLanes& first, const LaneBlock& firstBlock, LadderLanes& second,
                  const LaneBlock& secondBlock, const float* in, float* out, int32_t n, int32_t lanes) noexcept
{
    // Nothing is rendered and no state is touched for an empty block or no lanes.
    if (n < 1 || lanes < 1)
        return;
    // The arrays hold maxLanes lanes, so a larger count is cut to maxLanes.
    lanes = lanes < maxLanes ? lanes : maxLanes;
    HWY_DYNAMIC_DISPATCH (RenderLanes) (chain, twoPass, first, firstBlock, second, secondBlock, in, out, n, lanes);
}
} // namespace ladder
#endif
