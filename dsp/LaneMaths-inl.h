// Per-lane forms of the scalar helpers the lane kernels share, included once
// per Highway target (hence no #pragma once).
#if defined(ORVANE_DSP_LANE_MATHS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ORVANE_DSP_LANE_MATHS_INL_H_
#undef ORVANE_DSP_LANE_MATHS_INL_H_
#else
#define ORVANE_DSP_LANE_MATHS_INL_H_
#endif

#include "hwy/highway.h"

#include <cfloat>

#ifndef ORVANE_DSP_LANE_MATHS_SLEEF_DECLARED
#define ORVANE_DSP_LANE_MATHS_SLEEF_DECLARED
#if HWY_ARCH_X86
 #include <immintrin.h>
#endif
// SLEEF's 1-ulp functions for each instruction set. Its header declares the
// wider ones only when the whole file is compiled for that set; the kernels
// are compiled per function for several sets, so they are declared here.
// Each wider one carries its instruction set, as its definition in SLEEF
// does: clang refuses a call passing a 256- or 512-bit vector to a function
// declared without it.
#define ORVANE_SLEEF_TARGET(features) __attribute__ ((target (features)))
extern "C"
{
    double Sleef_tanhd1_u10purec (double);
    double Sleef_sind1_u10purec (double);
    double Sleef_tanhd1_u10purecfma (double);
    double Sleef_sind1_u10purecfma (double);
    double Sleef_expd1_u10purec (double);
    double Sleef_expd1_u10purecfma (double);
    float Sleef_tanhf1_u10purec (float);
    float Sleef_tanhf1_u10purecfma (float);
    float Sleef_sinf1_u10purec (float);
    float Sleef_sinf1_u10purecfma (float);
#if HWY_ARCH_X86
    __m128d Sleef_tanhd2_u10sse2 (__m128d);
    __m128d Sleef_tanhd2_u10sse4 (__m128d);
    ORVANE_SLEEF_TARGET ("avx2,fma") __m256d Sleef_tanhd4_u10avx2 (__m256d);
    ORVANE_SLEEF_TARGET ("avx512f") __m512d Sleef_tanhd8_u10avx512f (__m512d);
    __m128d Sleef_sind2_u10sse2 (__m128d);
    __m128d Sleef_sind2_u10sse4 (__m128d);
    ORVANE_SLEEF_TARGET ("avx2,fma") __m256d Sleef_sind4_u10avx2 (__m256d);
    ORVANE_SLEEF_TARGET ("avx512f") __m512d Sleef_sind8_u10avx512f (__m512d);
    __m128d Sleef_expd2_u10sse2 (__m128d);
    __m128d Sleef_expd2_u10sse4 (__m128d);
    ORVANE_SLEEF_TARGET ("avx2,fma") __m256d Sleef_expd4_u10avx2 (__m256d);
    ORVANE_SLEEF_TARGET ("avx512f") __m512d Sleef_expd8_u10avx512f (__m512d);
    __m128 Sleef_tanhf4_u10sse2 (__m128);
    __m128 Sleef_tanhf4_u10sse4 (__m128);
    __m128 Sleef_tanhf4_u10avx2128 (__m128);
#endif
}
#undef ORVANE_SLEEF_TARGET
#endif

HWY_BEFORE_NAMESPACE();
namespace lanemaths
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;
using VF = hn::Vec<DF>;

// static_cast<float> lane by lane. Highway's one-lane fallbacks clamp values
// beyond the float range (infinities too) to the largest float, where the
// scalar code's cast gives an infinity.
HWY_INLINE VF Narrow (V x)
{
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    const D d;
    const DF df;
    HWY_ALIGN double wide[hn::MaxLanes (d)];
    HWY_ALIGN float narrow[hn::MaxLanes (df)];
    hn::Store (x, d, wide);
    for (size_t k = 0; k < hn::MaxLanes (d); ++k)
        narrow[k] = static_cast<float> (wide[k]);
    return hn::Load (df, narrow);
#else
    return hn::DemoteTo (DF(), x);
#endif
}

HWY_INLINE V Widen (VF x) { return hn::PromoteTo (D(), x); }

// softClip, lane by lane.
HWY_INLINE VF SoftClip (VF x)
{
    const DF df;
    const VF x2 = hn::Mul (x, x);
    const VF k27 = hn::Set (df, 27.0f);
    VF r = hn::Mul (x, hn::Div (hn::Add (k27, x2), hn::Add (k27, hn::Mul (hn::Set (df, 9.0f), x2))));
    r = hn::IfThenElse (hn::Gt (hn::Abs (x), hn::Set (df, 1.0e9f)), hn::Div (x, hn::Set (df, 9.0f)), r);
    return hn::IfThenZeroElse (hn::IsNaN (x), r);
}

// A SLEEF function lane by lane, through the build for the same instruction
// set as the kernel.
#if HWY_TARGET == HWY_SCALAR
 #define ORVANE_LANE_SLEEF(name, x) V (Sleef_##name##d1_u10purec ((x).raw))
#elif HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
 #define ORVANE_LANE_SLEEF(name, x) V { Sleef_##name##d8_u10avx512f ((x).raw) }
#elif HWY_ARCH_X86 && HWY_TARGET == HWY_AVX2
 #define ORVANE_LANE_SLEEF(name, x) V { Sleef_##name##d4_u10avx2 ((x).raw) }
#elif HWY_ARCH_X86 && HWY_TARGET == HWY_SSE4
 #define ORVANE_LANE_SLEEF(name, x) V { Sleef_##name##d2_u10sse4 ((x).raw) }
#elif HWY_ARCH_X86 && HWY_TARGET == HWY_SSSE3
 #define ORVANE_LANE_SLEEF(name, x) V { Sleef_##name##d2_u10sse2 ((x).raw) }
#else
 #define ORVANE_LANE_SLEEF(name, x) EachLane (x, &Sleef_##name##d1_u10purec)
HWY_INLINE V EachLane (V x, double (*f) (double))
{
    const D d;
    HWY_ALIGN double lanes[hn::MaxLanes (d)];
    hn::Store (x, d, lanes);
    for (auto& v : lanes)
        v = f (v);
    return hn::Load (d, lanes);
}
#endif

// tanh and sin lane by lane with SLEEF's error bound of 1 ulp.
HWY_INLINE V Tanh (V x) { return ORVANE_LANE_SLEEF (tanh, x); }
HWY_INLINE V Sin (V x) { return ORVANE_LANE_SLEEF (sin, x); }
HWY_INLINE V Exp (V x) { return ORVANE_LANE_SLEEF (exp, x); }
#undef ORVANE_LANE_SLEEF

// The one-value SLEEF function that gives the same bits as the vector one
// above: SLEEF's builds with fused multiply-adds (AVX2, AVX-512 and the
// scalar "purecfma") compute alike, and so do those without (SSE2, SSE4.1,
// "purec"). A module rendering alone uses it instead of a whole vector.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
inline constexpr double (*scalarTanh) (double) = &Sleef_tanhd1_u10purecfma;
inline constexpr double (*scalarSin) (double) = &Sleef_sind1_u10purecfma;
inline constexpr double (*scalarExp) (double) = &Sleef_expd1_u10purecfma;
inline constexpr float (*scalarTanhFloat) (float) = &Sleef_tanhf1_u10purecfma;
inline constexpr float (*scalarSinFloat) (float) = &Sleef_sinf1_u10purecfma;
#else
inline constexpr double (*scalarTanh) (double) = &Sleef_tanhd1_u10purec;
inline constexpr double (*scalarSin) (double) = &Sleef_sind1_u10purec;
inline constexpr double (*scalarExp) (double) = &Sleef_expd1_u10purec;
inline constexpr float (*scalarTanhFloat) (float) = &Sleef_tanhf1_u10purec;
inline constexpr float (*scalarSinFloat) (float) = &Sleef_sinf1_u10purec;
#endif

// toFiniteFloat, lane by lane, as a vector of floats.
HWY_INLINE VF ToFinite (V x)
{
    const D d;
    const V limit = hn::Set (d, static_cast<double> (FLT_MAX));
    x = hn::IfThenElse (hn::Gt (x, limit), limit, x);
    x = hn::IfThenElse (hn::Lt (x, hn::Neg (limit)), hn::Neg (limit), x);
    x = hn::IfThenElseZero (hn::Eq (x, x), x);
    return Narrow (x);
}

// toFiniteFloat, lane by lane, stored to `out`.
HWY_INLINE void StoreFinite (V x, float* out)
{
    const D d;
    const V limit = hn::Set (d, static_cast<double> (FLT_MAX));
    x = hn::IfThenElse (hn::Gt (x, limit), limit, x);
    x = hn::IfThenElse (hn::Lt (x, hn::Neg (limit)), hn::Neg (limit), x);
    x = hn::IfThenElseZero (hn::Eq (x, x), x);
    hn::StoreU (Narrow (x), DF(), out);
}
} // namespace HWY_NAMESPACE
} // namespace lanemaths
HWY_AFTER_NAMESPACE();

#endif
