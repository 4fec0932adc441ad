// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/VoiceLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/DspHelpers.h"
#include "dsp/VoiceLanes.h"
#include "framework/LiveInputs.h"

HWY_BEFORE_NAMESPACE();
namespace voicelanes
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using lanemaths::HWY_NAMESPACE::D;
using lanemaths::HWY_NAMESPACE::DF;
using lanemaths::HWY_NAMESPACE::StoreFinite;
using lanemaths::HWY_NAMESPACE::V;
using lanemaths::HWY_NAMESPACE::Widen;
using DI = hn::Rebind<int64_t, D>;
using VI = hn::Vec<DI>;

void SumAudioInput (const LiveConnection* connections, int32_t count, float* out, int32_t n)
{
    const DF df;
    const int32_t w = static_cast<int32_t> (hn::Lanes (df));
    bool written = false;
    float controlSum = 0.0f;
    bool sawControl = false;

    for (int32_t c = 0; c < count; ++c)
    {
        const auto& connection = connections[c];
        const float amount = connection.amount;
        const float* source = connection.source;
        if (connection.sourceAudioRate != 1)
        {
            controlSum += amount * source[0];
            sawControl = true;
            continue;
        }

        // 0 + x is x but for -0, which becomes +0: the first source's products
        // are added to 0 as the cleared block would add them.
        const auto a = hn::Set (df, amount);
        int32_t i = 0;
        if (written)
        {
            for (; i + w <= n; i += w)
                hn::StoreU (hn::Add (hn::LoadU (df, out + i), hn::Mul (a, hn::LoadU (df, source + i))), df, out + i);
            for (; i < n; ++i)
                out[i] += amount * source[i];
        }
        else
        {
            for (; i + w <= n; i += w)
                hn::StoreU (hn::Add (hn::Zero (df), hn::Mul (a, hn::LoadU (df, source + i))), df, out + i);
            for (; i < n; ++i)
                out[i] = 0.0f + amount * source[i];
        }
        written = true;
    }

    const auto sum = hn::Set (df, controlSum);
    int32_t i = 0;
    if (! written)
    {
        for (; i + w <= n; i += w)
            hn::StoreU (hn::Add (hn::Zero (df), sum), df, out + i);
        for (; i < n; ++i)
            out[i] = 0.0f + controlSum;
    }
    else if (sawControl)
    {
        for (; i + w <= n; i += w)
            hn::StoreU (hn::Add (hn::LoadU (df, out + i), sum), df, out + i);
        for (; i < n; ++i)
            out[i] += controlSum;
    }

    // What is not finite becomes +0.
    i = 0;
    for (; i + w <= n; i += w)
    {
        const auto x = hn::LoadU (df, out + i);
        hn::StoreU (hn::IfThenElseZero (hn::IsFinite (x), x), df, out + i);
    }
    scrubNonFinite (out + i, n - i);
}

void MixSources (const double* gains, const float* const* sources, int32_t count, float* out, int32_t n)
{
    const D d;
    const DF df;
    const int32_t w = static_cast<int32_t> (hn::Lanes (d));
    V g[8];
    for (int32_t k = 0; k < count; ++k)
        g[k] = hn::Set (d, gains[k]);

    int32_t i = 0;
    for (; i + w <= n; i += w)
    {
        V sum = hn::Mul (g[0], Widen (hn::LoadU (df, sources[0] + i)));
        for (int32_t k = 1; k < count; ++k)
            sum = hn::Add (sum, hn::Mul (g[k], Widen (hn::LoadU (df, sources[k] + i))));
        StoreFinite (sum, out + i);
    }
    for (; i < n; ++i)
    {
        double sum = gains[0] * static_cast<double> (sources[0][i]);
        for (int32_t k = 1; k < count; ++k)
            sum += gains[k] * static_cast<double> (sources[k][i]);
        out[i] = toFiniteFloat (sum);
    }
}

void RampGain (const float* in, double start, double step, float* out, int32_t n)
{
    const D d;
    const DF df;
    const int32_t w = static_cast<int32_t> (hn::Lanes (d));
    const V first = hn::Set (d, start);
    const V stride = hn::Set (d, step);
    int32_t i = 0;
    for (; i + w <= n; i += w)
    {
        const V index = hn::Add (hn::Iota (d, 0.0), hn::Set (d, static_cast<double> (i)));
        StoreFinite (hn::Mul (Widen (hn::LoadU (df, in + i)), hn::Add (first, hn::Mul (index, stride))), out + i);
    }
    for (; i < n; ++i)
        out[i] = toFiniteFloat (static_cast<double> (in[i]) * (start + static_cast<double> (i) * step));
}

// One sample of the line as the module's own loop makes it.
inline void FeedbackSample (double* ring, int32_t ringLength, int32_t& writeIndex, double trail, double gain, float signal,
                            double& shaped)
{
    const auto position = static_cast<float> (static_cast<double> (writeIndex) - trail);
    const double delayed = lagrangeRead4 (ring, ringLength, static_cast<double> (position));
    ring[writeIndex] = signal;
    if (++writeIndex >= ringLength)
        writeIndex = 0;
    shaped = gain * delayed;
}

void RunFeedbackLine (double* ring, int32_t ringLength, int32_t& writeIndexRef, double trail, double gain, const float* signal,
                      double* shaped, int32_t n)
{
    const D d;
    const DI di;
    const int32_t w = static_cast<int32_t> (hn::Lanes (d));
    int32_t writeIndex = writeIndexRef;
    int32_t i = 0;

    // A vector of samples reads the line before it writes: the same as one
    // sample after the other as long as no read reaches a place written by
    // an earlier sample of the same vector, which a trail of w + 3 or more
    // guarantees (the reads lie at least trail - 2 behind the write).
    if (trail >= static_cast<double> (w + 3) && ringLength > 2 * w)
    {
        const V size = hn::Set (d, static_cast<double> (ringLength));
        const V lag = hn::Set (d, trail);
        const V one = hn::Set (d, 1.0);
        const V six = hn::Set (d, 6.0);
        const V two = hn::Set (d, 2.0);
        const V three = hn::Set (d, 3.0);
        const V scale = hn::Set (d, gain);
        const VI length = hn::Set (di, static_cast<int64_t> (ringLength));
        const VI zero = hn::Zero (di);
        const VI oneI = hn::Set (di, 1);
        const VI last = hn::Set (di, static_cast<int64_t> (ringLength - 1));

        for (; i + w <= n; i += w)
        {
            // The write places of the vector's samples, wrapping.
            VI places = hn::Add (hn::Iota (di, 0), hn::Set (di, static_cast<int64_t> (writeIndex)));
            places = hn::IfThenElse (hn::Gt (places, last), hn::Sub (places, length), places);

            // float (place - trail), then lagrangeRead4's wrap of a negative
            // position (it is never past the end).
            V p = Widen (lanemaths::HWY_NAMESPACE::Narrow (hn::Sub (hn::ConvertTo (d, places), lag)));
            p = hn::IfThenElse (hn::Lt (p, hn::Zero (d)), hn::Add (p, size), p);
            p = hn::IfThenElseZero (hn::Lt (p, size), p);

            const VI index = hn::ConvertTo (di, p);   // toward zero; p >= 0
            const V f = hn::Sub (p, hn::ConvertTo (d, index));
            const VI previous = hn::IfThenElse (hn::Eq (index, zero), last, hn::Sub (index, oneI));
            VI next = hn::Add (index, oneI);
            next = hn::IfThenElse (hn::Gt (next, last), hn::Sub (next, length), next);
            VI next2 = hn::Add (next, oneI);
            next2 = hn::IfThenElse (hn::Gt (next2, last), hn::Sub (next2, length), next2);

            const V xm1 = hn::GatherIndex (d, ring, previous);
            const V x0 = hn::GatherIndex (d, ring, index);
            const V x1 = hn::GatherIndex (d, ring, next);
            const V x2 = hn::GatherIndex (d, ring, next2);

            const V dd = hn::Div (hn::Sub (hn::Mul (f, f), one), six);
            const V a = hn::Sub (hn::Div (hn::Sub (f, one), two), dd);
            const V b = hn::Sub (hn::Mul (three, dd), f);
            const V c = hn::Sub (hn::Div (hn::Add (f, one), two), hn::Mul (three, dd));
            V sum = hn::Mul (a, xm1);
            sum = hn::Add (sum, hn::Mul (b, x0));
            sum = hn::Add (sum, hn::Mul (c, x1));
            sum = hn::Add (sum, hn::Mul (dd, x2));
            hn::StoreU (hn::Mul (scale, hn::Add (x0, hn::Mul (f, sum))), d, shaped + i);

            for (int32_t k = 0; k < w; ++k)
            {
                ring[writeIndex] = signal[i + k];
                if (++writeIndex >= ringLength)
                    writeIndex = 0;
            }
        }
    }

    for (; i < n; ++i)
        FeedbackSample (ring, ringLength, writeIndex, trail, gain, signal[i], shaped[i]);
    writeIndexRef = writeIndex;
}
} // namespace HWY_NAMESPACE
} // namespace voicelanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace voicelanes
{
HWY_EXPORT (SumAudioInput);
HWY_EXPORT (MixSources);
HWY_EXPORT (RampGain);
HWY_EXPORT (RunFeedbackLine);

void sumAudioInput (const LiveConnection* connections, int32_t count, float* out, int32_t n) noexcept
{
    if (count > 0 && n > 0)
        HWY_DYNAMIC_DISPATCH (SumAudioInput) (connections, count, out, n);
}

void mixSources (const double* gains, const float* const* sources, int32_t count, float* out, int32_t n) noexcept
{
    if (count < 1 || count > 8 || n < 1)
        return;
    HWY_DYNAMIC_DISPATCH (MixSources) (gains, sources, count, out, n);
}

void rampGain (const float* in, double start, double step, float* out, int32_t n) noexcept
{
    if (n > 0)
        HWY_DYNAMIC_DISPATCH (RampGain) (in, start, step, out, n);
}

void runFeedbackLine (double* ring, int32_t ringLength, int32_t& writeIndex, double trail, double gain, const float* signal,
                      double* shaped, int32_t n) noexcept
{
    if (n > 0 && ringLength > 0)
        HWY_DYNAMIC_DISPATCH (RunFeedbackLine) (ring, ringLength, writeIndex, trail, gain, signal, shaped, n);
}
} // namespace voicelanes
#endif
