// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
// Must name this very file: foreach_target.h includes it again for each enabled target, and each
// pass defines the functions below inside that target's HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/LaneMaths.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/LaneMaths.h"

HWY_BEFORE_NAMESPACE();
namespace lanemaths
{
namespace HWY_NAMESPACE
{
// Applies f to count doubles. Whole vectors go straight from x to y. The last partial vector goes
// through a zero-padded aligned buffer, so f always sees a full vector and only the count - i real
// results are written. With 4 lanes and count 10, lanes 0..7 go directly and the tail holds x[8],
// x[9] and two zeros. Each store follows its load, so x and y may be the same array.
template <V (*f) (V)>
void Each (const double* x, double* y, size_t count)
{
    const D d;
    const size_t w = hn::Lanes (d);
    size_t i = 0;
    for (; i + w <= count; i += w)
        hn::StoreU (f (hn::LoadU (d, x + i)), d, y + i);
    if (i < count)
    {
        // Zeroed so the unused lanes compute on a defined value; their results are dropped.
        HWY_ALIGN double rest[hn::MaxLanes (d)] = {};
        for (size_t k = 0; i + k < count; ++k)
            rest[k] = x[i + k];
        hn::Store (f (hn::Load (d, rest)), d, rest);
        for (size_t k = 0; i + k < count; ++k)
            y[i + k] = rest[k];
    }
}

// This target's entry points; the scalar getters hand out the one-value build chosen for this
// target in LaneMaths-inl.h.
void TanhOf (const double* x, double* y, size_t count) { Each<Tanh> (x, y, count); }
void SinOf (const double* x, double* y, size_t count) { Each<Sin> (x, y, count); }
void ExpOf (const double* x, double* y, size_t count) { Each<Exp> (x, y, count); }
ScalarFunction TanhFunction() { return scalarTanh; }
ScalarFunction SinFunction() { return scalarSin; }
ScalarFunction ExpFunction() { return scalarExp; }
FloatFunction TanhFloatFunction() { return scalarTanhFloat; }
FloatFunction SinFloatFunction() { return scalarSinFloat; }

// Two float tanh in one 4-lane call: SLEEF's one-value float builds cost
// about as much per value as a whole 4-lane call.
void TanhFloatPair (float* values) noexcept
{
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR
 #if HWY_TARGET <= HWY_AVX2
    // Lanes 2 and 3 are padding; only lanes 0 and 1 are copied back.
    const __m128 y = Sleef_tanhf4_u10avx2128 (_mm_setr_ps (values[0], values[1], 0.0f, 0.0f));
 #elif HWY_TARGET == HWY_SSE4
    const __m128 y = Sleef_tanhf4_u10sse4 (_mm_setr_ps (values[0], values[1], 0.0f, 0.0f));
 #else
    const __m128 y = Sleef_tanhf4_u10sse2 (_mm_setr_ps (values[0], values[1], 0.0f, 0.0f));
 #endif
    HWY_ALIGN float lanes[4];
    _mm_store_ps (lanes, y);
    values[0] = lanes[0];
    values[1] = lanes[1];
#else
    // Without x86 vectors this makes two one-value calls, to the same build scalarTanhFloat uses
    // on these targets.
    values[0] = Sleef_tanhf1_u10purec (values[0]);
    values[1] = Sleef_tanhf1_u10purec (values[1]);
#endif
}
FloatPairFunction TanhFloatPairFunction() { return &TanhFloatPair; }
} // namespace HWY_NAMESPACE
} // namespace lanemaths
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lanemaths
{
// For each function, HWY_EXPORT builds a table of its per-target versions, which
// HWY_DYNAMIC_DISPATCH indexes by the best target the processor supports.
HWY_EXPORT (TanhOf);
HWY_EXPORT (SinOf);
HWY_EXPORT (TanhFunction);
HWY_EXPORT (SinFunction);
HWY_EXPORT (ExpOf);
HWY_EXPORT (ExpFunction);
HWY_EXPORT (TanhFloatFunction);
HWY_EXPORT (SinFloatFunction);
HWY_EXPORT (TanhFloatPairFunction);

// The array forms dispatch on every call; the getters below return a plain pointer, so callers
// fetch it once per block and call it directly.
void tanhOf (const double* x, double* y, size_t count) noexcept { HWY_DYNAMIC_DISPATCH (TanhOf) (x, y, count); }
void sinOf (const double* x, double* y, size_t count) noexcept { HWY_DYNAMIC_DISPATCH (SinOf) (x, y, count); }
ScalarFunction tanhFunction() noexcept { return HWY_DYNAMIC_DISPATCH (TanhFunction)(); }
ScalarFunction sinFunction() noexcept { return HWY_DYNAMIC_DISPATCH (SinFunction)(); }
void expOf (const double* x, double* y, size_t count) noexcept { HWY_DYNAMIC_DISPATCH (ExpOf) (x, y, count); }
ScalarFunction expFunction() noexcept { return HWY_DYNAMIC_DISPATCH (ExpFunction)(); }
FloatFunction tanhFloatFunction() noexcept { return HWY_DYNAMIC_DISPATCH (TanhFloatFunction)(); }
FloatFunction sinFloatFunction() noexcept { return HWY_DYNAMIC_DISPATCH (SinFloatFunction)(); }
FloatPairFunction tanhFloatPairFunction() noexcept { return HWY_DYNAMIC_DISPATCH (TanhFloatPairFunction)(); }
} // namespace lanemaths
#endif
