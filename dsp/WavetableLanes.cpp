// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/WavetableLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/OscillatorCommon.h"
#include "dsp/WavetableLanes.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace wavetable
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::VF;
using lanemaths::HWY_NAMESPACE::Widen;
using DI = hn::Rebind<int32_t, D>;
using VI = hn::Vec<DI>;

// x - floor (x). The emulated floors of the narrow targets give +0 for -0,
// where std::floor gives -0; the difference is then -0 instead of +0. A
// whole x always leaves +0 in the scalar code.
HWY_INLINE V FractionalPart (V x)
{
    const D d;
    const V r = hn::Sub (x, hn::Floor (x));
    return hn::IfThenZeroElse (hn::Eq (r, hn::Zero (d)), r);
}

// The four-point Lagrange weights at a phase for a level size, and the
// truncated position; the scalar stencil's arithmetic in its order.
struct Stencil
{
    V wm1, w0, w1, w2;
    VI i;

    HWY_INLINE Stencil (V phase, V size)
    {
        const D d;
        const V one = hn::Set (d, 1.0);
        const V half = hn::Set (d, 0.5);   // x / 2.0 and x * 0.5 round alike
        const V three = hn::Set (d, 3.0);
        const V position = hn::Mul (phase, size);
        i = hn::DemoteTo (DI(), position);   // toward zero, as the scalar cast
        const V f = hn::Sub (position, hn::PromoteTo (d, i));
        const V dd = hn::Div (hn::Sub (hn::Mul (f, f), one), hn::Set (d, 6.0));
        const V a = hn::Sub (hn::Mul (hn::Sub (f, one), half), dd);
        const V b = hn::Sub (hn::Mul (three, dd), f);
        const V c = hn::Sub (hn::Mul (hn::Add (f, one), half), hn::Mul (three, dd));
        wm1 = hn::Mul (f, a);
        w0 = hn::Add (one, hn::Mul (f, b));
        w1 = hn::Mul (f, c);
        w2 = hn::Mul (f, dd);
    }

    // wm1 x-1 + w0 x0 + w1 x1 + w2 x2, left to right.
    HWY_INLINE V read (VF xm1, VF x0, VF x1, VF x2) const
    {
        V r = hn::Mul (wm1, Widen (xm1));
        r = hn::Add (r, hn::Mul (w0, Widen (x0)));
        r = hn::Add (r, hn::Mul (w1, Widen (x1)));
        return hn::Add (r, hn::Mul (w2, Widen (x2)));
    }

    // The same from each lane's four points stored one lane after the other.
    HWY_INLINE V read (const float* quads) const
    {
        const DF df;
        VF xm1, x0, x1, x2;
        hn::LoadInterleaved4 (df, quads, xm1, x0, x1, x2);
        return read (xm1, x0, x1, x2);
    }

    // The same gathered: lane k's level starts `offsets` floats after base,
    // its size is mask + 1, and the points wrap around it.
    HWY_INLINE V gather (const float* base, VI offsets, VI mask) const
    {
        const DF df;
        const DI di;
        const VI one = hn::Set (di, 1);
        const VI two = hn::Set (di, 2);
        const VF xm1 = hn::GatherIndex (df, base, hn::Add (offsets, hn::And (hn::Sub (i, one), mask)));
        const VF x0 = hn::GatherIndex (df, base, hn::Add (offsets, hn::And (i, mask)));
        const VF x1 = hn::GatherIndex (df, base, hn::Add (offsets, hn::And (hn::Add (i, one), mask)));
        const VF x2 = hn::GatherIndex (df, base, hn::Add (offsets, hn::And (hn::Add (i, two), mask)));
        return read (xm1, x0, x1, x2);
    }
};

// The four points around index i of a level (mask = size - 1), wrapping
// around the cycle: one copy where they lie in one piece.
HWY_INLINE void CopyPoints (const float* level, int32_t i, int32_t mask, float* to)
{
    if (i >= 1 && i + 2 <= mask)
    {
        std::memcpy (to, level + i - 1, 4 * sizeof (float));
        return;
    }
    to[0] = level[(i - 1) & mask];
    to[1] = level[i & mask];
    to[2] = level[(i + 1) & mask];
    to[3] = level[(i + 2) & mask];
}

HWY_NOINLINE void RenderChunk (WavetableLanes& state, const WavetableBlock& block, const float* syncIn, float* audioOut,
                               float* syncOut, int32_t n, size_t k0, size_t active)
{
    const D d;
    const DF df;
    const DI di;
    constexpr size_t w = hn::MaxLanes (D());

    V phase = hn::Load (d, state.phase + k0);
    VF smoothed = hn::LoadU (df, state.smoothed + k0);
    const V incrementPrevious = hn::Load (d, block.incrementPrevious + k0);
    const V incrementStep = hn::Load (d, block.incrementStep + k0);
    const V lowerWeight = hn::Load (d, block.lowerWeight + k0);
    const V upperWeight = hn::Load (d, block.upperWeight + k0);
    const V lowerSize = hn::Load (d, block.lowerSize + k0);
    const V upperSize = hn::Load (d, block.upperSize + k0);
    const auto syncEnabled = hn::Gt (hn::Load (d, block.syncEnabled + k0), hn::Zero (d));
    const VF c = hn::LoadU (df, block.fade + k0);
    const VF oneMinusC = hn::Sub (hn::Set (df, 1.0f), c);
    const auto readsFirst = hn::Ne (c, hn::Zero (df));
    const auto readsSecond = hn::Ne (c, hn::Set (df, 1.0f));

    bool anyTable[2] = { false, false };
    for (size_t k = 0; k < active; ++k)
        for (int t = 0; t < 2; ++t)
            anyTable[t] = anyTable[t] || block.levels[t][0][k0 + k] != nullptr;

    const V one = hn::Set (d, 1.0);
    const V threshold = hn::Set (d, static_cast<double> (syncEventThreshold));
    const V offset = hn::Set (d, syncOffset);

    // The points each lane reads: [table][level][lane][point]. Lanes that do
    // not read a table keep zeros there; their value is dropped anyway.
    HWY_ALIGN float quads[2][2][4 * w] = {};
    HWY_ALIGN int32_t lowerIndex[w], upperIndex[w];
    const float* levels[2][2][w] = {};
    HWY_ALIGN int32_t lowerMask[w] = {}, upperMask[w] = {};
    for (size_t k = 0; k < active; ++k)
    {
        for (int t = 0; t < 2; ++t)
            for (int level = 0; level < 2; ++level)
                levels[t][level][k] = block.levels[t][level][k0 + k];
        lowerMask[k] = block.lowerMask[k0 + k];
        upperMask[k] = block.upperMask[k0 + k];
    }

    // Where the lanes' levels lie from one base, to gather their points: the
    // first level read of each table and level, and every lane's distance
    // from it in floats. Levels too far apart for 32-bit distances are copied
    // point by point instead.
    const float* base[2][2] = {};
    HWY_ALIGN int32_t offsets[2][2][w] = {};
    bool gathered = true;
    for (int t = 0; t < 2; ++t)
        for (int level = 0; level < 2; ++level)
        {
            for (size_t k = 0; k < active && base[t][level] == nullptr; ++k)
                base[t][level] = levels[t][level][k];
            for (size_t k = 0; k < active; ++k)
            {
                if (levels[t][level][k] == nullptr)
                    continue;
                const auto distance = (reinterpret_cast<intptr_t> (levels[t][level][k]) - reinterpret_cast<intptr_t> (base[t][level]))
                                      / static_cast<intptr_t> (sizeof (float));
                const int32_t size = (level == 0 ? lowerMask[k] : upperMask[k]) + 1;
                if (distance < -2147483647 + size || distance > 2147483647 - size)
                    gathered = false;
                else
                    offsets[t][level][k] = static_cast<int32_t> (distance);
            }
        }
    // A lane that does not read a table reads its base's first point (and
    // drops it), so that no index runs past a smaller level.
    VI offsetV[2][2], maskV[2][2];
    for (int t = 0; t < 2; ++t)
        for (int level = 0; level < 2; ++level)
        {
            HWY_ALIGN int32_t masks[w] = {};
            for (size_t k = 0; k < active; ++k)
                if (levels[t][level][k] != nullptr)
                    masks[k] = level == 0 ? lowerMask[k] : upperMask[k];
            offsetV[t][level] = hn::Load (di, offsets[t][level]);
            maskV[t][level] = hn::Load (di, masks);
        }

    for (int32_t i = 0; i < n; ++i)
    {
        const size_t row = static_cast<size_t> (i) * maxLanes + k0;
        const V inc = hn::Add (incrementPrevious, hn::Mul (hn::Set (d, static_cast<double> (i + 1)), incrementStep));
        phase = hn::Add (phase, inc);

        const V s = Widen (hn::LoadU (df, syncIn + row));
        const auto synced = hn::And (syncEnabled, hn::Ge (s, threshold));
        const auto wrapped = hn::AndNot (synced, hn::Ge (phase, one));
        V syncValue = hn::Zero (d);
        if (! hn::AllFalse (d, hn::Or (synced, wrapped)))
        {
            // A cycle cannot have started more than one sample ago.
            const V received = hn::Min (s, one);
            const V syncPhase = FractionalPart (hn::Mul (hn::Sub (received, offset), inc));
            V rest = hn::Sub (phase, one);
            const V wrapValue = hn::Add (hn::Div (rest, inc), offset);
            rest = hn::IfThenElse (hn::Ge (rest, one), FractionalPart (rest), rest);
            phase = hn::IfThenElse (synced, syncPhase, hn::IfThenElse (wrapped, rest, phase));
            syncValue = hn::IfThenElse (synced, received, hn::IfThenElseZero (wrapped, wrapValue));
        }
        hn::StoreU (Narrow (syncValue), df, syncOut + row);

        const Stencil lower (phase, lowerSize), upper (phase, upperSize);
        VF value[2] = { hn::Zero (df), hn::Zero (df) };
        if (gathered)
        {
            for (int t = 0; t < 2; ++t)
                if (anyTable[t])
                    value[t] = Narrow (hn::Add (hn::Mul (lower.gather (base[t][0], offsetV[t][0], maskV[t][0]), lowerWeight),
                                                hn::Mul (upper.gather (base[t][1], offsetV[t][1], maskV[t][1]), upperWeight)));
        }
        else
        {
            hn::Store (lower.i, di, lowerIndex);
            hn::Store (upper.i, di, upperIndex);
            for (size_t k = 0; k < active; ++k)
                for (int t = 0; t < 2; ++t)
                    if (levels[t][0][k] != nullptr)
                    {
                        CopyPoints (levels[t][0][k], lowerIndex[k], lowerMask[k], quads[t][0] + 4 * k);
                        CopyPoints (levels[t][1][k], upperIndex[k], upperMask[k], quads[t][1] + 4 * k);
                    }
            for (int t = 0; t < 2; ++t)
                if (anyTable[t])
                    value[t] = Narrow (hn::Add (hn::Mul (lower.read (quads[t][0]), lowerWeight), hn::Mul (upper.read (quads[t][1]), upperWeight)));
        }
        const VF first = hn::IfThenElseZero (readsFirst, value[0]);
        const VF second = hn::IfThenElseZero (readsSecond, value[1]);
        const VF mix = hn::Add (hn::Mul (first, c), hn::Mul (second, oneMinusC));
        smoothed = hn::Add (smoothed, hn::Mul (hn::Sub (mix, smoothed), hn::Set (df, 0.2f)));
        hn::StoreU (hn::Mul (hn::Set (df, 1.2f), smoothed), df, audioOut + row);
    }

    hn::Store (phase, d, state.phase + k0);
    hn::StoreU (smoothed, df, state.smoothed + k0);
}

void RenderLanes (WavetableLanes& state, const WavetableBlock& block, const float* syncIn, float* audioOut, float* syncOut,
                  int32_t n, int32_t lanes)
{
    const size_t w = hn::Lanes (D());
    for (size_t k0 = 0; k0 < static_cast<size_t> (lanes); k0 += w)
    {
        const size_t left = static_cast<size_t> (lanes) - k0;
        RenderChunk (state, block, syncIn, audioOut, syncOut, n, k0, left < w ? left : w);
    }
}
} // namespace HWY_NAMESPACE
} // namespace wavetable
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace wavetable
{
HWY_EXPORT (RenderLanes);

void renderLanes (WavetableLanes& state, const WavetableBlock& block, const float* syncIn, float* audioOut, float* syncOut,
                  int32_t n, int32_t lanes) noexcept
{
    if (n < 1 || lanes < 1)
        return;
    lanes = lanes < maxLanes ? lanes : maxLanes;
    HWY_DYNAMIC_DISPATCH (RenderLanes) (state, block, syncIn, audioOut, syncOut, n, lanes);
}
} // namespace wavetable
#endif
