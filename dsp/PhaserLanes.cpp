// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
// Each lane k of every state and coefficient array is one voice's filter. RenderChunk is given the
// index of the first lane of one vector (k) and runs all n samples for that vector. The filter
// state stays in registers for the whole run and is written back to the PhaserLanes fields only at
// the end. The next call therefore continues where this one stopped.
#define HWY_TARGET_INCLUDE "dsp/PhaserLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/AllpassStage.h"
#include "dsp/PhaserLanes.h"

HWY_BEFORE_NAMESPACE();
namespace phaser
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::Narrow;
using lanemaths::HWY_NAMESPACE::SoftClip;
using lanemaths::HWY_NAMESPACE::StoreFinite;
using lanemaths::HWY_NAMESPACE::Tanh;
using lanemaths::HWY_NAMESPACE::ToFinite;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::Widen;

HWY_NOINLINE void RenderChunk (PhaserLanes& s, const PhaserBlock& b, const float* in, float* out, int32_t n, size_t k)
{
    const D d;
    const DF df;
    V firstPrevious = hn::Load (d, s.firstPrevious + k);
    V firstState = hn::Load (d, s.firstState + k);
    V previous[3], state[3];
    for (int j = 0; j < 3; ++j)
    {
        previous[j] = hn::Load (d, s.previous[j] + k);
        state[j] = hn::Load (d, s.state[j] + k);
    }
    V memory = hn::Load (d, s.memory + k);
    const V k1 = hn::Load (d, b.k1 + k);
    const V scaledK = hn::Load (d, b.scaledK + k);
    const V feedbackGain = hn::Load (d, b.feedbackGain + k);
    const V wetGain = hn::Load (d, b.wetGain + k);
    const V dryGain = hn::Load (d, b.dryGain + k);
    const V stageScale = hn::Set (d, -allpassStageScale);

    for (int32_t i = 0; i < n; ++i)
    {
        // The buffers are lane-interleaved, so sample i of lane k sits at i * maxLanes + k. For
        // example, i = 2 and k = 4 give 20. The float samples are widened to double for the filter
        // arithmetic.
        const size_t row = static_cast<size_t> (i) * maxLanes + k;
        const V x = Widen (hn::LoadU (df, in + row));
        // The feedback uses memory, which is the tanh of the previous sample's chain output, so
        // the loop closes with a one-sample delay.
        const V fb = Tanh (hn::Mul (feedbackGain, memory));

        // The saturated first stage, then the feedback taken off its output.
        const V sum = hn::Add (hn::Add (firstPrevious, x), firstState);
        // The first stage's state grows by k1 times a soft-clipped, negatively scaled sum. The
        // clip is computed in single precision and then widened back to double.
        firstState = hn::Add (firstState, hn::Mul (k1, Widen (SoftClip (Narrow (hn::Mul (stageScale, sum))))));
        firstPrevious = x;
        V w = hn::Sub (hn::Add (x, firstState), fb);

        for (int j = 0; j < 3; ++j)
        {
            // Each linear stage updates its state from its previous input, its current input and
            // its own state. The stage output, w plus the new state, then becomes the next stage's
            // input.
            state[j] = hn::Sub (state[j], hn::Mul (scaledK, hn::Add (hn::Add (previous[j], w), state[j])));
            previous[j] = w;
            w = hn::Add (w, state[j]);
        }
        memory = Tanh (w);
        // Mixes wet w and dry x by their per-lane gains. StoreFinite narrows the result and writes
        // it to out.
        StoreFinite (hn::Add (hn::Mul (wetGain, Widen (ToFinite (w))), hn::Mul (dryGain, x)), out + row);
    }

    hn::Store (firstPrevious, d, s.firstPrevious + k);
    hn::Store (firstState, d, s.firstState + k);
    for (int j = 0; j < 3; ++j)
    {
        hn::Store (previous[j], d, s.previous[j] + k);
        hn::Store (state[j], d, s.state[j] + k);
    }
    hn::Store (memory, d, s.memory + k);
}

void RenderLanes (PhaserLanes& state, const PhaserBlock& block, const float* in, float* out, int32_t n, int32_t lanes)
{
    const size_t w = hn::Lanes (D());
    // Renders whole vectors, so a lane count that is not a multiple of the width also computes the
    // lanes after `lanes` in the final chunk. For example, 3 lanes with a width of 4 render lanes
    // 0 to 3.
    for (size_t k0 = 0; k0 < static_cast<size_t> (lanes); k0 += w)
        RenderChunk (state, block, in, out, n, k0);
}
} // namespace HWY_NAMESPACE
} // namespace phaser
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace phaser
{
HWY_EXPORT (RenderLanes);

void renderLanes (PhaserLanes& state, const PhaserBlock& block, const float* in, float* out, int32_t n, int32_t lanes) noexcept
{
    // With no samples or no lanes, out is left untouched and the state does not advance.
    if (n < 1 || lanes < 1)
        return;
    lanes = lanes < maxLanes ? lanes : maxLanes;
    HWY_DYNAMIC_DISPATCH (RenderLanes) (state, block, in, out, n, lanes);
}
} // namespace phaser
#endif
