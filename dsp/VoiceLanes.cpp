// Compiled once per instruction set by Highway; the dispatch at the end picks
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each enabled target, so everything
// between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is built once per instruction set inside
// its own HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/VoiceLanes.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"
#include "dsp/LaneMaths-inl.h"

#include "dsp/AdsrEnvelope.h"
#include "dsp/DspHelpers.h"
#include "dsp/GateCodes.h"
#include "dsp/VoiceLanes.h"
#include "framework/LiveInputs.h"
#include "framework/ModuleBase.h"

#include <cstring>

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

// Audio-rate sources are added sample by sample in connection order. Control-rate sources each
// give amount times their first sample, and their total is added once at the end. For example,
// audio sources a and b with amounts 0.5 and 1, plus a control source of 2 at amount 0.25, give
// out[i] = 0.5 a[i] + b[i] + 0.5.
void SumAudioInput (const LiveConnection* connections, int32_t count, float* out, int32_t n)
{
    const DF df;
    // Whole vectors of w floats go first; each scalar loop after them takes the last n % w samples
    // the same way.
    const int32_t w = static_cast<int32_t> (hn::Lanes (df));
    bool written = false;
    float controlSum = 0.0f;
    bool sawControl = false;

    for (int32_t c = 0; c < count; ++c)
    {
        const auto& connection = connections[c];
        const float amount = connection.amount;
        const float* source = connection.source;
        // Any rate other than 1 counts as control rate: only source[0] is read, so such a source
        // needs just one valid sample.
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
        // Every later audio source accumulates onto out instead of overwriting it.
        written = true;
    }

    const auto sum = hn::Set (df, controlSum);
    int32_t i = 0;
    // With no audio source, every sample is the control sum. With neither kind of source the block
    // is filled with +0.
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
    // The n % w samples past the last whole vector go to scrubNonFinite.
    scrubNonFinite (out + i, n - i);
}

// Each output sample is sum over k of gains[k] * sources[k][i], done in double in source order and
// narrowed to a finite float. For example, gains {1, 0.5} on samples {0.2, 0.4} give 0.4.
void MixSources (const double* gains, const float* const* sources, int32_t count, float* out, int32_t n)
{
    const D d;
    const DF df;
    const int32_t w = static_cast<int32_t> (hn::Lanes (d));
    // Room for eight gains only: callers must keep count between 1 and 8, as mixSources checks.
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

// Sample i is scaled by start + i * step, worked out from the index each time instead of
// accumulated, so the vector and scalar paths give the same bits. For example, start 0.2 and step
// 0.1 give a gain of 0.5 at i = 3.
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
        // Lane j of the vector holds the sample index i + j.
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
    // The read position is rounded to float before use, as the module's own loop does, so this
    // path and the vector one match bit for bit.
    const auto position = static_cast<float> (static_cast<double> (writeIndex) - trail);
    const double delayed = lagrangeRead4 (ring, ringLength, static_cast<double> (position));
    // The read comes before the write, so a trail near zero still reads older samples and never
    // the one being stored.
    ring[writeIndex] = signal;
    if (++writeIndex >= ringLength)
        writeIndex = 0;
    shaped = gain * delayed;
}

// writeIndex is worked on in a local copy and stored back only at the end. Vectors are used only
// while the two conditions below hold; every remaining sample goes through FeedbackSample one at a
// time.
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
        // With ringLength above w, writeIndex + lane stays below twice the length, so a single
        // subtraction wraps each place. For example, with w = 4 and trail 7, lane 3 reads no later
        // than writeIndex - 2, which comes before any of this vector's writes.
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
            // A negative position wraps by adding the length once. A position that the float
            // rounding puts exactly at the length is then taken as 0.
            p = hn::IfThenElse (hn::Lt (p, hn::Zero (d)), hn::Add (p, size), p);
            p = hn::IfThenElseZero (hn::Lt (p, size), p);

            // p is never negative here, so truncation is the floor.
            const VI index = hn::ConvertTo (di, p);   // toward zero; p >= 0
            const V f = hn::Sub (p, hn::ConvertTo (d, index));
            // The four neighbours index - 1 .. index + 2 each wrap on their own, and at index 0
            // previous wraps to the last slot.
            const VI previous = hn::IfThenElse (hn::Eq (index, zero), last, hn::Sub (index, oneI));
            VI next = hn::Add (index, oneI);
            next = hn::IfThenElse (hn::Gt (next, last), hn::Sub (next, length), next);
            VI next2 = hn::Add (next, oneI);
            next2 = hn::IfThenElse (hn::Gt (next2, last), hn::Sub (next2, length), next2);

            const V xm1 = hn::GatherIndex (d, ring, previous);
            const V x0 = hn::GatherIndex (d, ring, index);
            const V x1 = hn::GatherIndex (d, ring, next);
            const V x2 = hn::GatherIndex (d, ring, next2);

            // This is the four-point cubic written as x0 + f * (a xm1 + b x0 + c x1 + dd x2). At f
            // = 0 it gives x0, and at f = 1 we have dd = 0, a = 0, b = -1 and c = 1, so it gives
            // x1.
            const V dd = hn::Div (hn::Sub (hn::Mul (f, f), one), six);
            const V a = hn::Sub (hn::Div (hn::Sub (f, one), two), dd);
            const V b = hn::Sub (hn::Mul (three, dd), f);
            const V c = hn::Sub (hn::Div (hn::Add (f, one), two), hn::Mul (three, dd));
            V sum = hn::Mul (a, xm1);
            sum = hn::Add (sum, hn::Mul (b, x0));
            sum = hn::Add (sum, hn::Mul (c, x1));
            sum = hn::Add (sum, hn::Mul (dd, x2));
            hn::StoreU (hn::Mul (scale, hn::Add (x0, hn::Mul (f, sum))), d, shaped + i);

            // The writes follow all of the vector's reads, in sample order, which is the same as
            // the sample-by-sample loop under the trail condition.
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
//==============================================================================
using VF = hn::Vec<DF>;

// modulatedTime: time x (1 + modulation), never below the minimum (NaN too).
HWY_INLINE VF ModulatedTime (VF time, VF modulation)
{
    // Because NaN fails the >= test, it falls to the minimum as well. For example, time 0.5 with
    // modulation -1 gives 0, which becomes 0.001.
    const DF df;
    const VF minimum = hn::Set (df, 0.001f);
    const VF t = hn::Mul (time, hn::Add (hn::Set (df, 1.0f), modulation));
    return hn::IfThenElse (hn::Ge (t, minimum), t, minimum);
}

// (1 - shape) x + shape (1 - (1 - x)^3).
HWY_INLINE VF AttackCurve (VF x, VF shape)
{
    const DF df;
    const VF one = hn::Set (df, 1.0f);
    const VF u = hn::Sub (one, x);
    return hn::Add (hn::Mul (hn::Sub (one, shape), x), hn::Mul (shape, hn::Sub (one, hn::Mul (hn::Mul (u, u), u))));
}

// Works on the w lanes starting at k. Each candidate next state is computed for every lane, then
// chosen by the gate code. Later selections override earlier ones, so a kill wins last. The stage
// is kept as a float holding the Stage value. A gate that matches no code leaves the state as
// loaded, after the finite check.
void RunEnvelopeChunk (EnvelopeLanes& e, size_t k)
{
    const DF df;
    const VF zero = hn::Zero (df);
    const VF one = hn::Set (df, 1.0f);
    const VF stageIdle = hn::Set (df, static_cast<float> (AdsrEnvelope::Stage::idle));
    const VF stageAttack = hn::Set (df, static_cast<float> (AdsrEnvelope::Stage::attack));
    const VF stageDecay = hn::Set (df, static_cast<float> (AdsrEnvelope::Stage::decay));
    const VF stageSustain = hn::Set (df, static_cast<float> (AdsrEnvelope::Stage::sustain));
    const VF stageRelease = hn::Set (df, static_cast<float> (AdsrEnvelope::Stage::release));

    const VF gate = hn::LoadU (df, e.gate + k);
    const VF t = hn::LoadU (df, e.t + k);
    const VF shape = hn::LoadU (df, e.shape + k);
    VF stage = hn::LoadU (df, e.stage + k);
    VF x = hn::LoadU (df, e.x + k);
    VF last = hn::LoadU (df, e.lastOutput + k);
    VF attackStart = hn::LoadU (df, e.attackStart + k);
    VF releaseStart = hn::LoadU (df, e.releaseStart + k);
    VF out = hn::LoadU (df, e.envelopeOut + k);

    // Backstop: a state that is not finite starts again from silence.
    const auto finite = hn::And (hn::And (hn::And (hn::IsFinite (x), hn::IsFinite (last)), hn::And (hn::IsFinite (attackStart), hn::IsFinite (releaseStart))),
                                 hn::IsFinite (out));
    stage = hn::IfThenElse (finite, stage, stageIdle);
    x = hn::IfThenElseZero (finite, x);
    last = hn::IfThenElseZero (finite, last);
    attackStart = hn::IfThenElseZero (finite, attackStart);
    releaseStart = hn::IfThenElseZero (finite, releaseStart);
    out = hn::IfThenElseZero (finite, out);

    const VF attack = ModulatedTime (hn::LoadU (df, e.attackTime + k), hn::LoadU (df, e.attackModulation + k));
    const VF decay = ModulatedTime (hn::LoadU (df, e.decayTime + k), hn::LoadU (df, e.decayModulation + k));
    const VF release = ModulatedTime (hn::LoadU (df, e.releaseTime + k), hn::LoadU (df, e.releaseModulation + k));
    // Sustain is level times (1 + modulation), with NaN set to 0 and the result clamped to 0..1.
    // For example, 0.8 with modulation 0.5 gives 1.2, which becomes 1.
    VF level = hn::Mul (hn::LoadU (df, e.sustainLevel + k), hn::Add (one, hn::LoadU (df, e.sustainModulation + k)));
    level = hn::IfThenZeroElse (hn::IsNaN (level), level);
    level = hn::IfThenElse (hn::Lt (level, zero), zero, hn::IfThenElse (hn::Gt (level, one), one, level));

    const auto inAttack = hn::Eq (stage, stageAttack);
    const auto inDecay = hn::Eq (stage, stageDecay);
    const auto inSustain = hn::Eq (stage, stageSustain);
    const auto inRelease = hn::Eq (stage, stageRelease);
    const auto idle = hn::Eq (stage, stageIdle);

    // A release step from position p with start level r.
    const auto releaseStep = [&] (VF p, VF r, VF& newStage, VF& newX, VF& newOut)
    {
        p = hn::Sub (p, hn::Div (t, release));
        const VF output = hn::Add (hn::Mul (hn::Mul (hn::Mul (hn::Mul (shape, p), p), p), r), hn::Mul (hn::Mul (hn::Sub (one, shape), p), r));
        const auto sounding = hn::Gt (p, hn::Set (df, 0.000001f));
        newX = hn::IfThenElseZero (sounding, p);
        newOut = hn::IfThenElseZero (sounding, output);
        newStage = hn::IfThenElse (sounding, stageRelease, stageIdle);
    };

    // Gate 1: the attack starts (or a running one goes on) from the level.
    VF start = hn::IfThenElse (inAttack, x, last);
    start = hn::IfThenElse (hn::Lt (start, one), start, one);
    const VF startX = hn::Add (start, hn::Div (hn::Mul (hn::Sub (one, start), t), attack));
    const VF startOut = AttackCurve (startX, shape);

    // Gate 2 in decay, in attack.
    VF decayX = hn::Sub (x, hn::Div (t, decay));
    const auto decayEnds = hn::Le (decayX, zero);
    decayX = hn::IfThenZeroElse (decayEnds, decayX);
    const VF span = hn::Sub (one, level);
    const VF decayOut = hn::Add (hn::Mul (shape, hn::Add (hn::Mul (hn::Mul (hn::Mul (span, decayX), decayX), decayX), level)),
                                 hn::Mul (hn::Sub (one, shape), hn::Add (hn::Mul (span, decayX), level)));
    VF attackX = hn::Add (x, hn::Div (hn::Mul (hn::Sub (one, attackStart), t), attack));
    // The curve is evaluated on the unclamped x; only the stored x is capped at 1 when the attack
    // hands over to decay.
    const VF attackOut = AttackCurve (attackX, shape);
    const auto attackEnds = hn::Ge (attackX, one);
    attackX = hn::IfThenElse (attackEnds, one, attackX);

    // Gate 3 from the last output, gate 0 in release.
    VF releasedStage, releasedX, releasedOut;
    // Note off starts the release at p = 1 with the last output as its level, so its first step is
    // already taken in this call.
    releaseStep (one, last, releasedStage, releasedX, releasedOut);
    VF fallingStage, fallingX, fallingOut;
    releaseStep (x, releaseStart, fallingStage, fallingX, fallingOut);

    const auto g1 = hn::Eq (gate, hn::Set (df, GateCode::noteStart));
    const auto g2 = hn::Eq (gate, hn::Set (df, GateCode::noteHeld));
    const auto g3 = hn::Eq (gate, hn::Set (df, GateCode::noteReleased));
    const auto g0 = hn::Eq (gate, hn::Set (df, GateCode::none));
    const auto g4 = hn::Eq (gate, hn::Set (df, GateCode::kill));

    // By default every value stays as it was.
    VF newStage = stage, newX = x, newLast = last, newAttackStart = attackStart, newReleaseStart = releaseStart, newOut = out;

    // Gate 1.
    newStage = hn::IfThenElse (g1, stageAttack, newStage);
    newX = hn::IfThenElse (g1, startX, newX);
    newAttackStart = hn::IfThenElse (g1, start, newAttackStart);
    newOut = hn::IfThenElse (g1, startOut, newOut);
    newLast = hn::IfThenElse (g1, startOut, newLast);

    // Gate 2: sustain follows the level, decay and attack move on.
    const auto sustainNow = hn::And (g2, inSustain);
    newX = hn::IfThenElse (sustainNow, level, newX);
    newOut = hn::IfThenElse (sustainNow, level, newOut);
    newLast = hn::IfThenElse (sustainNow, level, newLast);
    const auto decayNow = hn::And (g2, inDecay);
    newStage = hn::IfThenElse (hn::And (decayNow, decayEnds), stageSustain, newStage);
    newX = hn::IfThenElse (decayNow, decayX, newX);
    newOut = hn::IfThenElse (decayNow, decayOut, newOut);
    newLast = hn::IfThenElse (decayNow, decayOut, newLast);
    const auto attackNow = hn::And (g2, inAttack);
    newStage = hn::IfThenElse (hn::And (attackNow, attackEnds), stageDecay, newStage);
    newX = hn::IfThenElse (attackNow, attackX, newX);
    newOut = hn::IfThenElse (attackNow, attackOut, newOut);
    newLast = hn::IfThenElse (attackNow, attackOut, newLast);

    // Gate 3: the release starts from the last output.
    newReleaseStart = hn::IfThenElse (g3, last, newReleaseStart);
    newStage = hn::IfThenElse (g3, releasedStage, newStage);
    newX = hn::IfThenElse (g3, releasedX, newX);
    newOut = hn::IfThenElse (g3, releasedOut, newOut);
    newLast = hn::IfThenElse (g3, releasedOut, newLast);

    // Gate 0: idle stays at 0, a release goes on, the rest hold.
    const auto idleNow = hn::And (g0, idle);
    newX = hn::IfThenZeroElse (idleNow, newX);
    newOut = hn::IfThenZeroElse (idleNow, newOut);
    newLast = hn::IfThenZeroElse (idleNow, newLast);
    const auto releaseNow = hn::And (g0, inRelease);
    newStage = hn::IfThenElse (releaseNow, fallingStage, newStage);
    newX = hn::IfThenElse (releaseNow, fallingX, newX);
    newOut = hn::IfThenElse (releaseNow, fallingOut, newOut);
    newLast = hn::IfThenElse (releaseNow, fallingOut, newLast);
    const auto holdNow = hn::And (g0, hn::Or (hn::Or (inAttack, inDecay), inSustain));
    // Attack, decay and sustain hold their output while the gate is 0; lastOutput is brought up to
    // that output.
    newLast = hn::IfThenElse (holdNow, out, newLast);

    // Gate 4: killed.
    newOut = hn::IfThenZeroElse (g4, newOut);
    // A kill zeroes the output and lastOutput only; x, attackStart and releaseStart keep their
    // values.
    newLast = hn::IfThenZeroElse (g4, newLast);
    newStage = hn::IfThenElse (g4, stageIdle, newStage);

    hn::StoreU (newStage, df, e.stage + k);
    hn::StoreU (newX, df, e.x + k);
    hn::StoreU (newLast, df, e.lastOutput + k);
    hn::StoreU (newAttackStart, df, e.attackStart + k);
    hn::StoreU (newReleaseStart, df, e.releaseStart + k);
    hn::StoreU (newOut, df, e.envelopeOut + k);
    // stageOut receives the same stage that is stored.
    hn::StoreU (newStage, df, e.stageOut + k);
}

// Lanes go in steps of w while k is below count, so the lane arrays must hold count rounded up to
// a multiple of w.
void RunEnvelopes (EnvelopeLanes& e, int32_t count)
{
    const size_t w = hn::Lanes (DF());
    for (size_t k = 0; k < static_cast<size_t> (count); k += w)
        RunEnvelopeChunk (e, k);
}

// Each lane has two glides. Each moves by coefficient times the distance to its target: for
// example, glide 0, target 12 and coefficient 0.25 give 3. A glide that is not finite restarts
// from 0.
void RunGlides (GlideLanes& g, int32_t count)
{
    const D d;
    const DF df;
    const size_t w = hn::Lanes (d);
    for (size_t k = 0; k < static_cast<size_t> (count); k += w)
        for (int m = 0; m < 2; ++m)
        {
            // A glide that is not finite counts as 0.
            V glide = Widen (hn::LoadU (df, g.glide[m] + k));
            glide = hn::IfThenElseZero (hn::IsFinite (glide), glide);
            const V target = hn::LoadU (d, g.target[m] + k);
            glide = hn::Sub (glide, hn::Mul (hn::LoadU (d, g.coefficient[m] + k), hn::Sub (glide, target)));
            hn::StoreU (lanemaths::HWY_NAMESPACE::ToFinite (glide), df, g.glide[m] + k);
        }
}

// Once per block, each source's gain moves a tenth of the way to level * (1 + modulation). For
// example, gain 0.5 and target 1 give 0.55. The gains move even when n < 1, and only then is
// mixing skipped.
void RunMixers (MixerLanes& m, int32_t count, int32_t n)
{
    const D d;
    const DF df;
    const size_t w = hn::Lanes (d);
    const V one = hn::Set (d, 1.0);
    const V tenth = hn::Set (d, 0.1);
    for (size_t k = 0; k < static_cast<size_t> (count); k += w)
        for (int32_t s = 0; s < mixerSources; ++s)
        {
            VF modulation = hn::LoadU (df, m.modulation[s] + k);
            modulation = hn::IfThenElseZero (hn::IsFinite (modulation), modulation);
            const V target = hn::Mul (Widen (hn::LoadU (df, m.level[s] + k)), hn::Add (one, Widen (modulation)));
            V gain = hn::LoadU (d, m.gain[s] + k);
            // A gain that is not finite restarts at 1 for source 0 and at 0.5 for the others.
            gain = hn::IfThenElse (hn::IsFinite (gain), gain, hn::Set (d, s == 0 ? 1.0 : 0.5));
            hn::StoreU (hn::Sub (gain, hn::Mul (tenth, hn::Sub (gain, target))), d, m.gain[s] + k);
        }

    if (n < 1)
        return;
    for (int32_t k = 0; k < count; ++k)
    {
        double gains[mixerSources];
        for (int32_t s = 0; s < mixerSources; ++s)
            gains[s] = m.gain[s][k];
        // MixSources is called directly here, so its eight-source limit applies to mixerSources.
        MixSources (gains, m.sources[k], mixerSources, m.out[k], n);
    }
}

// The block's gain is level, times the envelope when enveloped is above 0, with NaN set to 0 and
// the result clamped to 0..maxGain. The samples then ramp from the previous gain toward it. For
// example, previous 0, gain 1 and n 4 give 0, 0.25, 0.5 and 0.75, and the full gain is reached in
// the next block.
void RunVcas (VcaLanes& v, double maxGain, int32_t count, int32_t n)
{
    const D d;
    const DF df;
    const size_t w = hn::Lanes (d);
    const V zero = hn::Zero (d);
    const V top = hn::Set (d, maxGain);
    const V length = hn::Set (d, static_cast<double> (n));
    HWY_ALIGN double start[maxLanes];
    HWY_ALIGN double step[maxLanes];
    for (size_t k = 0; k < static_cast<size_t> (count); k += w)
    {
        V gain = Widen (hn::LoadU (df, v.level + k));
        const auto enveloped = hn::Gt (Widen (hn::LoadU (df, v.enveloped + k)), zero);
        gain = hn::IfThenElse (enveloped, hn::Mul (gain, Widen (hn::LoadU (df, v.envelopes + k))), gain);
        gain = hn::IfThenZeroElse (hn::IsNaN (gain), gain);
        gain = hn::IfThenElse (hn::Lt (gain, zero), zero, hn::IfThenElse (hn::Gt (gain, top), top, gain));

        V previous = hn::LoadU (d, v.previousGain + k);
        previous = hn::IfThenElseZero (hn::IsFinite (previous), previous);
        hn::StoreU (previous, d, start + k);
        // The guard keeps n <= 0 from dividing by zero; the step is then 0.
        hn::StoreU (n > 0 ? hn::Div (hn::Sub (gain, previous), length) : zero, d, step + k);
        // previousGain is updated even when n < 1, so a block with no samples still moves the
        // ramp's start.
        hn::StoreU (gain, d, v.previousGain + k);
    }

    if (n < 1)
        return;
    for (int32_t k = 0; k < count; ++k)
        RampGain (v.in[k], start[k], step[k], v.out[k], n);
}

// Each lane whose gain is not exactly 0 writes its shaped samples as block number numSounding of n
// doubles into one buffer, so n must not exceed maxBlockLength. Then tanh runs once over all of
// the blocks.
void RunFeedbacks (FeedbackLanes& f, int32_t ringLength, int32_t count, int32_t n)
{
    const D d;
    const size_t w = hn::Lanes (d);
    HWY_ALIGN double shaped[maxLanes * ModuleBase::maxBlockLength];
    int32_t sounding[maxLanes];
    int32_t numSounding = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        // Only an exact 0 takes this path; any other gain, however small, runs the full line.
        if (f.gain[k] == 0.0)
        {
            // Silent: the line still takes the signal.
            double* ring = f.ring[k];
            int32_t writeIndex = f.writeIndex[k];
            for (int32_t i = 0; i < n; ++i)
            {
                ring[writeIndex] = f.signal[k][i];
                if (++writeIndex >= ringLength)
                    writeIndex = 0;
            }
            f.writeIndex[k] = writeIndex;
            std::memset (f.out[k], 0, sizeof (float) * static_cast<size_t> (n));
            continue;
        }
        RunFeedbackLine (f.ring[k], ringLength, f.writeIndex[k], f.trail[k], f.gain[k], f.signal[k], shaped + numSounding * n, n);
        sounding[numSounding++] = k;
    }

    // The lanes' blocks lie one after the other: one pass of vectors over all.
    const auto total = static_cast<size_t> (numSounding * n);
    size_t i = 0;
    for (; i + w <= total; i += w)
        hn::Store (lanemaths::HWY_NAMESPACE::Tanh (hn::Load (d, shaped + i)), d, shaped + i);
    if (i < total)
    {
        // The last partial vector is padded with zeros, run through tanh as a full vector, and
        // only the real samples are copied back.
        HWY_ALIGN double rest[hn::MaxLanes (d)] = {};
        for (size_t k = 0; i + k < total; ++k)
            rest[k] = shaped[i + k];
        hn::Store (lanemaths::HWY_NAMESPACE::Tanh (hn::Load (d, rest)), d, rest);
        for (size_t k = 0; i + k < total; ++k)
            shaped[i + k] = rest[k];
    }

    for (int32_t j = 0; j < numSounding; ++j)
    {
        const double* block = shaped + j * n;
        float* out = f.out[sounding[j]];
        for (int32_t s = 0; s < n; ++s)
            out[s] = static_cast<float> (block[s]);
    }
}
} // namespace HWY_NAMESPACE
} // namespace voicelanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace voicelanes
{
// These lines build the per-target function tables that HWY_DYNAMIC_DISPATCH picks from at run
// time.
HWY_EXPORT (SumAudioInput);
HWY_EXPORT (MixSources);
HWY_EXPORT (RampGain);
HWY_EXPORT (RunFeedbackLine);
HWY_EXPORT (RunEnvelopes);
HWY_EXPORT (RunGlides);
HWY_EXPORT (RunMixers);
HWY_EXPORT (RunVcas);
HWY_EXPORT (RunFeedbacks);

void runEnvelopes (EnvelopeLanes& lanes, int32_t count) noexcept
{
    // A count of 0 or less does nothing, and counts above maxLanes are cut to maxLanes; the same
    // holds for the other lane runners below.
    if (count > 0)
        HWY_DYNAMIC_DISPATCH (RunEnvelopes) (lanes, count < maxLanes ? count : maxLanes);
}

void runGlides (GlideLanes& lanes, int32_t count) noexcept
{
    if (count > 0)
        HWY_DYNAMIC_DISPATCH (RunGlides) (lanes, count < maxLanes ? count : maxLanes);
}

void runMixers (MixerLanes& lanes, int32_t count, int32_t n) noexcept
{
    if (count > 0)
        HWY_DYNAMIC_DISPATCH (RunMixers) (lanes, count < maxLanes ? count : maxLanes, n);
}

void runVcas (VcaLanes& lanes, double maxGain, int32_t count, int32_t n) noexcept
{
    if (count > 0)
        HWY_DYNAMIC_DISPATCH (RunVcas) (lanes, maxGain, count < maxLanes ? count : maxLanes, n);
}

void runFeedbacks (FeedbackLanes& lanes, int32_t ringLength, int32_t count, int32_t n) noexcept
{
    // No work happens unless there are samples and a ring to write into.
    if (count > 0 && n > 0 && ringLength > 0)
        HWY_DYNAMIC_DISPATCH (RunFeedbacks) (lanes, ringLength, count < maxLanes ? count : maxLanes, n);
}

void sumAudioInput (const LiveConnection* connections, int32_t count, float* out, int32_t n) noexcept
{
    // With no connections, out is left unwritten, so the caller keeps whatever it held.
    if (count > 0 && n > 0)
        HWY_DYNAMIC_DISPATCH (SumAudioInput) (connections, count, out, n);
}

void mixSources (const double* gains, const float* const* sources, int32_t count, float* out, int32_t n) noexcept
{
    // The limit of 8 matches the eight gain vectors held by MixSources.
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
    // A zero or negative length leaves writeIndex and shaped unchanged.
    if (n > 0 && ringLength > 0)
        HWY_DYNAMIC_DISPATCH (RunFeedbackLine) (ring, ringLength, writeIndex, trail, gain, signal, shaped, n);
}
} // namespace voicelanes
#endif
