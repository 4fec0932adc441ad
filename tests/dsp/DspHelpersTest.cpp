/*
 * Unit tests pin down the numeric helpers and fixed tables of the dsp layer by tracing expected
 * values at chosen inputs, at range ends and at non-finite values. Most tests run a table of Case
 * rows through expectNear, whose tolerance is relative but never falls below a small absolute
 * floor. Other tests sweep a range to check that output is monotone, bounded or finite. The biquad
 * sections are checked both by their coefficients and by measuring a sine's energy through
 * BiquadSection::process, while the smoother types are stepped with update and their fields read
 * directly.
 */
#include "dsp/DspHelpers.h"
#include "dsp/DspTables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace dsp_helpers_test
{
namespace
{
// inf and qnan are fed to nearly every helper to check that non-finite inputs land on a defined
// end or on zero.
constexpr float inf = std::numeric_limits<float>::infinity();
const float qnan = std::numeric_limits<float>::quiet_NaN();

// Expected values with a relative tolerance (absolute near 0).
void expectNear (double actual, double expected, double relative, const char* what, double x)
{
    // The floor relative·1e-3 keeps the tolerance above zero when expected is 0: with relative
    // 1e-6, an expected 0 still allows 1e-9.
    const double tolerance = std::max (std::fabs (expected) * relative, relative * 1e-3);
    EXPECT_NEAR (actual, expected, tolerance) << what << " at " << x;
}

// One row of an input/expected table; x is the float input, or a note number in the key-follow
// table.
struct Case
{
    float x;
    double expected;
};
} // namespace

// The build keeps IEEE semantics: a NaN made at run time is seen as NaN. With
// -ffast-math or -ffinite-math-only every NaN rule of the modules would be void.
TEST (DspBuild, NanAndInfinityAreSeenAtRunTime)
{
    // volatile stops the divisions being folded at compile time, so the NaN and infinity are
    // really produced at run time.
    volatile float zero = 0.0f;
    const float madeNan = zero / zero;
    const float madeInf = 1.0f / zero;
    EXPECT_TRUE (std::isnan (madeNan));
    EXPECT_FALSE (std::isfinite (madeInf));
    EXPECT_FALSE (std::isfinite (madeNan));
    EXPECT_EQ (finiteOrZero (madeNan), 0.0f);
}

TEST (DspHelpers, DryWetGain)
{
    // The rows follow linear interpolation of DryWetCurveTable at index 12·x: 1/24 sits at index
    // 0.5, halfway between 0 and 0.05, giving 0.025; 5.5/12 sits between 0.8 and 0.999, giving
    // 0.8995. Inputs below 0 and NaN give 0, and anything from 7/12 upward gives 1.
    const Case cases[] = {
        { 0.0f, 0.0 }, { 1.0f / 24.0f, 0.025 }, { 0.25f, 0.2 }, { 0.5f, 0.999 }, { 7.0f / 12.0f, 1.0 },
        { 1.0f, 1.0 }, { 1.5f, 1.0 }, { -0.1f, 0.0 }, { qnan, 0.0 }, { inf, 1.0 }, { -inf, 0.0 },
        { 0.99999994f, 1.0 }, { 1.0f / 12.0f, 0.05 }, { 5.5f / 12.0f, 0.8995 },
    };
    for (const auto& c : cases)
        expectNear (dryWetGain (c.x), c.expected, 1e-6, "dryWetGain", c.x);
}

// Mix 0.5 keeps both paths at 0.999: the curve is not an equal-power law.
TEST (DspHelpers, DryWetGainIsNotEqualPower)
{
    EXPECT_FLOAT_EQ (dryWetGain (0.5f), 0.999f);
    EXPECT_FLOAT_EQ (dryWetGain (1.0f - 0.5f), 0.999f);
    // The sweep adds 0.001 a thousand times in float, so the last x may land just under or over 1;
    // the bound checks hold either way, since inputs above 1 give 1.
    for (float x = 0.0f; x <= 1.0f; x += 0.001f)
    {
        const float g = dryWetGain (x);
        ASSERT_GE (g, 0.0f);
        ASSERT_LE (g, 1.0f);
        ASSERT_GE (dryWetGain (x + 0.001f), g) << x;   // never falls
    }
}

TEST (DspHelpers, SemitonesToRatio)
{
    // The rows show flat ends: 192 and 200 semitones both give 65534.88, -120 and -130 both give
    // 0.000977, and the infinities land on those ends. NaN gives 1, the ratio of 0 semitones. 12
    // semitones gives 1.9999979, not exactly 2, which the relative tolerance of 1e-6 accepts.
    const Case cases[] = {
        { 0.0f, 1.0 }, { 12.0f, 1.9999979 }, { 24.0f, 3.9999914 }, { -12.0f, 0.5 }, { 0.5f, 1.0297315 },
        { 200.0f, 65534.88 }, { 192.0f, 65534.88 }, { -130.0f, 0.000977 }, { -120.0f, 0.000977 },
        { qnan, 1.0 }, { inf, 65534.88 }, { -inf, 0.000977 }
    };
    for (const auto& c : cases)
        expectNear (semitonesToRatio (c.x), c.expected, 1e-6, "semitonesToRatio", c.x);

    // Monotone and finite over the whole range, edges included.
    float previous = 0.0f;
    // The sweep starts below -120 and ends above 192, so both flat ends are crossed; its 32000
    // steps check that each ratio is finite and none falls below the one before.
    for (float x = -125.0f; x <= 195.0f; x += 0.01f)
    {
        const float r = semitonesToRatio (x);
        ASSERT_TRUE (std::isfinite (r));
        ASSERT_GE (r, previous) << x;
        previous = r;
    }
}

TEST (DspHelpers, TempoSyncTime)
{
    struct SyncCase
    {
        int set;
        float n;
        double expected;
    };
    // n picks a division in reverse order: the rows match index = round((1 − n)·(count − 1)). For
    // example, 0.25 in set 15 gives 10.5, rounded to 11, the 1/3-beat entry. At 120 BPM a beat
    // lasts 0.5 s, so 1/3 beat is 0.166667 s and 2 beats (n = 0) is 1.0 s.
    const SyncCase cases[] = {
        { 15, 0.0f, 1.0 }, { 15, 1.0f, 0.0078125 }, { 15, 0.5f, 0.0714286 }, { 15, 0.25f, 0.166667 },
        { 27, 0.0f, 32.0 }, { 27, 0.5f, 0.5 }, { 27, 0.25f, 4.0 }, { 27, 1.0f, 0.0078125 },
        // Out of range and not-a-number normalised values pick an end.
        { 15, 1e9f, 0.0078125 }, { 15, -1e9f, 1.0 }, { 15, qnan, 1.0 }, { 27, inf, 0.0078125 }, { 27, -inf, 32.0 },
    };
    for (const auto& c : cases)
    {
        // 15 and 27 are the entry counts of SyncDivisions15 and SyncDivisions27, the only two sets
        // the rows use.
        const float t = c.set == 15 ? tempoSyncTime (SyncDivisions15, c.n, 120.0)
                                    : tempoSyncTime (SyncDivisions27, c.n, 120.0);
        expectNear (t, c.expected, 1e-5, c.set == 15 ? "set 15" : "set 27", c.n);
    }

    // These are the indices behind the rows above: 14·0.5 = 7, 14·0.75 = 10.5 rounded to 11, and
    // 26·0.5 = 13.
    EXPECT_EQ (syncDivisionIndex (15, 0.5f), 7);
    EXPECT_EQ (syncDivisionIndex (15, 0.25f), 11);
    EXPECT_EQ (syncDivisionIndex (27, 0.5f), 13);

    // Tempos are limited to 5..999 BPM: no zero time, no infinite rate.
    for (double tempo : { 0.0, -120.0, static_cast<double> (inf), static_cast<double> (-inf), static_cast<double> (qnan), 1e300 })
    {
        for (float n : { 0.0f, 0.5f, 1.0f })
        {
            const float t15 = tempoSyncTime (SyncDivisions15, n, tempo);
            const float t27 = tempoSyncTime (SyncDivisions27, n, tempo);
            EXPECT_TRUE (std::isfinite (t15) && t15 > 0.0f) << tempo;
            EXPECT_TRUE (std::isfinite (t27) && t27 > 0.0f) << tempo;
            EXPECT_TRUE (std::isfinite (1.0f / t27)) << tempo;
        }
    }
    // A tempo of 0 is raised to 5 BPM, so 64 beats at 12 s each give 768 s.
    EXPECT_FLOAT_EQ (tempoSyncTime (SyncDivisions27, 0.0f, 0.0), 60.0f / 5.0f * 64.0f);
    // An infinite tempo is lowered to 999 BPM, and n = 1 picks 1/64 beat.
    EXPECT_FLOAT_EQ (tempoSyncTime (SyncDivisions15, 1.0f, static_cast<double> (inf)), static_cast<float> (60.0 / 999.0 / 64.0));
    // Every musical tempo passes unchanged.
    EXPECT_FLOAT_EQ (tempoSyncTime (SyncDivisions15, 0.0f, 5.0), 24.0f);
    // 999 BPM itself passes: 2 beats at 60/999 s each is 120/999 s.
    EXPECT_FLOAT_EQ (tempoSyncTime (SyncDivisions15, 0.0f, 999.0), static_cast<float> (120.0 / 999.0));
}

TEST (DspHelpers, SoftClip)
{
    // Input 3 maps to 1 and input 1 to 0.777778, yet larger inputs keep rising (10 gives
    // 1.370011), so the output is not bounded by 1. NaN gives 0.
    const Case cases[] = {
        { 3.0f, 1.0 }, { -3.0f, -1.0 }, { 1.0f, 0.777778 }, { 0.5f, 0.465812 }, { 10.0f, 1.370011 },
        { 0.0f, 0.0 }, { qnan, 0.0 }, { -10.0f, -1.370011 },
    };
    for (const auto& c : cases)
        expectNear (softClip (c.x), c.expected, 1e-6, "softClip", c.x);

    // Never louder than its input, odd, and finite for every finite input.
    for (double x = 1e-6; x < 1e38; x *= 1.01)
    {
        const auto xf = static_cast<float> (x);
        const float y = softClip (xf);
        ASSERT_TRUE (std::isfinite (y)) << x;
        ASSERT_LE (std::fabs (y), std::fabs (xf)) << x;
        ASSERT_EQ (softClip (-xf), -y) << x;
    }
    EXPECT_TRUE (std::isfinite (softClip (FLT_MAX)));
    // Far out the output grows as about x/9, as 1e12 shows; the tolerance is relative 1e-6.
    EXPECT_NEAR (softClip (1e12f), 1e12f / 9.0f, 1e12 * 1e-6);
}

// The sections are measured, not only their coefficients: a sine at the
// corner passes at -3.01 dB in both sections.
TEST (DspHelpers, ButterworthSections)
{
    // At a corner of a quarter of the sample rate the prewarped tan(π/4) is 1. This gives b0 = b2
    // = 1/(2 + √2) ≈ 0.292893, b1 = 2·b0, a1 = 0 and a2 = (2 − √2)/(2 + √2) ≈ 0.171573.
    const auto lp = butterworthLowPass (22050.0f, 1.0 / 88200.0);
    EXPECT_NEAR (lp.b0, 0.292893, 1e-6);
    EXPECT_NEAR (lp.b1, 0.585786, 1e-6);
    EXPECT_NEAR (lp.b2, 0.292893, 1e-6);
    EXPECT_NEAR (lp.a1, 0.0, 1e-6);
    EXPECT_NEAR (lp.a2, 0.171573, 1e-6);

    // At this corner the high-pass shares b0 and a2 with the low-pass; only the sign of b1 flips.
    const auto hp = butterworthHighPass (22050.0f, 1.0 / 88200.0);
    EXPECT_NEAR (hp.b0, 0.292893, 1e-6);
    EXPECT_NEAR (hp.b1, -0.585786, 1e-6);
    EXPECT_NEAR (hp.a2, 0.171573, 1e-6);

    struct Response
    {
        double rate;
        double frequency;   // of the test sine
        double corner;
        bool lowPass;
        double expectedDb;
    };
    // Rows at the corner expect -3.0103 dB, half the power. Stop-band rows expect a second-order
    // slope of 40 dB per decade on prewarped frequencies tan(π·f/rate). A pass-band sine a decade
    // below the corner expects 0 dB.
    const Response responses[] = {
        { 88200, 22050, 22050, true, -3.0103 }, { 88200, 22050, 22050, false, -3.0103 },
        { 48000, 1000, 1000, true, -3.0103 }, { 48000, 1000, 1000, false, -3.0103 },
        { 48000, 100, 1000, true, 0.0 }, { 48000, 10000, 1000, true, -40.0 * std::log10 (std::tan (M_PI * 10000 / 48000) / std::tan (M_PI * 1000 / 48000)) },
        { 96000, 50, 5000, false, -40.0 * std::log10 (std::tan (M_PI * 5000 / 96000) / std::tan (M_PI * 50 / 96000)) },
    };
    for (const auto& r : responses)
    {
        const auto c = r.lowPass ? butterworthLowPass (static_cast<float> (r.corner), 1.0 / r.rate)
                                 : butterworthHighPass (static_cast<float> (r.corner), 1.0 / r.rate);
        BiquadSection section;
        // One second of input lets the start-up transient die away before any energy is summed.
        const int settle = static_cast<int> (r.rate);   // one second
        const int cycles = 200;
        // A whole number of cycles keeps partial-cycle error out of the energy ratio: 200 cycles
        // of 1000 Hz at 48 kHz is 9600 samples.
        const int measured = static_cast<int> (std::lround (cycles * r.rate / r.frequency));
        double inEnergy = 0.0, outEnergy = 0.0;
        for (int n = 0; n < settle + measured; ++n)
        {
            const auto x = static_cast<float> (std::sin (2.0 * M_PI * r.frequency * n / r.rate + 0.3));
            const float y = section.process (x, c);
            if (n >= settle)
            {
                inEnergy += static_cast<double> (x) * x;
                outEnergy += static_cast<double> (y) * y;
            }
        }
        // Output energy over input energy, summed over the same samples, is the power gain;
        // 10·log10 turns it into decibels.
        const double db = 10.0 * std::log10 (outEnergy / inEnergy);
        // A well-separated stop band only needs to be about right.
        const double tolerance = r.expectedDb < -20.0 ? 0.2 : 0.05;
        EXPECT_NEAR (db, r.expectedDb, tolerance) << r.rate << " Hz, sine " << r.frequency << ", corner " << r.corner;
    }
}

TEST (DspHelpers, BiquadHistoryRecoversFromOverflow)
{
    BiquadSection s;
    s.y1 = inf;
    s.x2 = qnan;
    // resetIfNonFinite zeroes each non-finite history value, here y1 and x2; the second call shows
    // that a finite value is kept.
    s.resetIfNonFinite();
    EXPECT_EQ (s.y1, 0.0f);
    EXPECT_EQ (s.x2, 0.0f);
    s.y1 = 0.5f;
    s.resetIfNonFinite();
    EXPECT_EQ (s.y1, 0.5f);
}

// Four points reproduce a cubic exactly, wherever the position lies.
TEST (DspHelpers, LagrangeReadIsExactOnACubic)
{
    constexpr int length = 64;
    // The line holds the cubic 0.001·(k − 20)³ at each integer k. A four-point Lagrange read of a
    // cubic carries no interpolation error, so the 1e-9 tolerance covers only rounding across the
    // fractional positions tried.
    std::vector<double> line (length);
    for (int k = 0; k < length; ++k)
        line[static_cast<size_t> (k)] = std::pow (static_cast<double> (k) - 20.0, 3.0) * 0.001;

    for (double p : { 1.0, 1.25, 5.5, 10.125, 20.9, 33.333, 60.75 })
        EXPECT_NEAR (lagrangeRead4 (line.data(), length, p), std::pow (p - 20.0, 3.0) * 0.001, 1e-9) << p;

    // At f = 0 the read is the sample itself, also at the line's edges.
    for (int k : { 0, 1, 17, length - 2, length - 1 })
        EXPECT_EQ (lagrangeRead4 (line.data(), length, static_cast<double> (k)), line[static_cast<size_t> (k)]) << k;
}

TEST (DspHelpers, LagrangeReadWrapsEveryPosition)
{
    constexpr int length = 100;
    std::vector<float> line (length);
    for (int k = 0; k < length; ++k)
        line[static_cast<size_t> (k)] = std::sin (0.37f * static_cast<float> (k)) + 0.01f * static_cast<float> (k);

    struct Wrap
    {
        double position;
        double same;
    };
    // Each position must read the same as its wrapped twin. -1e6 is a whole number of lengths, so
    // it reads as 0; -1e6 − 2.5 reads as 97.5; 3·100 + 7.75 reads as 7.75.
    const Wrap wraps[] = {
        { -1.0, length - 1.0 }, { -1e6, 0.0 }, { length + 0.5, 0.5 }, { -0.25, length - 0.25 },
        { 3.0 * length + 7.75, 7.75 }, { -1e6 - 2.5, length - 2.5 }, { length - 0.5, length - 0.5 },
    };
    for (const auto& w : wraps)
        EXPECT_NEAR (lagrangeRead4 (line.data(), length, w.position), lagrangeRead4 (line.data(), length, w.same), 1e-9)
            << w.position;
    // -1 wraps to the last sample and reads it exactly, with no interpolation.
    EXPECT_EQ (lagrangeRead4 (line.data(), length, -1.0), static_cast<double> (line[length - 1]));

    // Positions that are not finite read as position 0; nothing is read outside the line.
    for (double p : { static_cast<double> (qnan), static_cast<double> (inf), static_cast<double> (-inf) })
        EXPECT_EQ (lagrangeRead4 (line.data(), length, p), static_cast<double> (line[0])) << p;
    // A position of 1e300 must read the same as its remainder by the length, computed here with
    // std::fmod.
    EXPECT_EQ (lagrangeRead4 (line.data(), length, 1e300), lagrangeRead4 (line.data(), length, std::fmod (1e300, 100.0)));
    // A null line reads as 0.
    EXPECT_EQ (lagrangeRead4<float> (nullptr, length, 1.0), 0.0);

    // Short lines wrap their neighbours too.
    const float tiny[2] = { 1.0f, 3.0f };
    // With only two samples, the four neighbours must come from wrapping around the line; the read
    // stays finite.
    EXPECT_TRUE (std::isfinite (lagrangeRead4 (tiny, 2, 1.5)));
}

TEST (DspHelpers, DelayTimeGlide)
{
    DelayTimeGlide glide;
    // After snapping to 0.1, 48000 calls of next toward 1.0 must cover 0.9093 of the distance,
    // within ±0.00005.
    glide.snapTo (0.1);
    for (int n = 0; n < 48000; ++n)
        glide.next (1.0);
    EXPECT_NEAR ((glide.current - 0.1) / 0.9, 0.9093, 0.00005);

    // A NaN current value is replaced by the value given to resetIfNonFinite; snapping to infinity
    // gives 0.
    glide.current = static_cast<double> (qnan);
    glide.resetIfNonFinite (0.25);
    EXPECT_EQ (glide.current, 0.25);
    glide.snapTo (static_cast<double> (inf));
    EXPECT_EQ (glide.current, 0.0);
}

TEST (DspHelpers, ToIndexLimitsBeforeConverting)
{
    struct IndexCase
    {
        double v;
        int lo, hi, expected;
    };
    // Values are truncated toward zero (3.7 → 3, 4.99 → 4, -2.5 → -2) and limited to lo..hi, so
    // 1e300 and infinity give hi. NaN gives lo, and -0.5 truncates to 0.
    const IndexCase cases[] = {
        { 3.7, 0, 15, 3 }, { 15.0, 0, 15, 15 }, { 16.0, 0, 15, 15 }, { 1e9, 0, 15, 15 }, { -1e9, 0, 15, 0 },
        { static_cast<double> (qnan), 0, 15, 0 }, { static_cast<double> (inf), 0, 15, 15 },
        { static_cast<double> (-inf), 0, 15, 0 }, { -0.5, 0, 15, 0 }, { static_cast<double> (qnan), 2, 5, 2 },
        { 4.99, 2, 5, 4 }, { 1e300, -3, 3, 3 }, { -2.5, -3, 3, -2 }, { 8192.0 * 0.9999, 0, 15, 15 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (toIndex (c.v, c.lo, c.hi), c.expected) << c.v;
        // The float overload must agree on each row; 1e300 becomes infinity as a float and still
        // gives hi.
        EXPECT_EQ (toIndex (static_cast<float> (c.v), c.lo, c.hi), c.expected) << c.v;
    }
}

TEST (DspHelpers, ScrubAndFiniteConversions)
{
    // Only NaN and the infinities are replaced; a denormal (FLT_MIN / 4), FLT_MAX and -0.0 must
    // come through.
    float block[9] = { 1.0f, qnan, inf, -inf, -2.5f, FLT_MIN / 4.0f, FLT_MAX, -0.0f, 1e-30f };
    const float expected[9] = { 1.0f, 0.0f, 0.0f, 0.0f, -2.5f, FLT_MIN / 4.0f, FLT_MAX, -0.0f, 1e-30f };
    scrubNonFinite (block, 9);
    // memcmp compares bits, so -0.0 must keep its sign and the denormal must not be flushed to
    // zero.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (std::memcmp (&block[i], &expected[i], sizeof (float)), 0) << i;   // bit for bit

    float untouched[2] = { qnan, qnan };
    // Only the first n samples are scrubbed; the second NaN lies past n = 1.
    scrubNonFinite (untouched, 1);
    EXPECT_EQ (untouched[0], 0.0f);
    EXPECT_TRUE (std::isnan (untouched[1]));   // only n samples

    EXPECT_EQ (scrubNonFinite (qnan), 0.0f);
    EXPECT_EQ (scrubNonFinite (-inf), 0.0f);
    EXPECT_EQ (scrubNonFinite (7.0f), 7.0f);

    // Doubles beyond float range, infinity included, saturate to ±FLT_MAX, while NaN gives 0.
    EXPECT_EQ (toFiniteFloat (1e300), FLT_MAX);
    EXPECT_EQ (toFiniteFloat (-1e300), -FLT_MAX);
    EXPECT_EQ (toFiniteFloat (static_cast<double> (qnan)), 0.0f);
    EXPECT_EQ (toFiniteFloat (static_cast<double> (inf)), FLT_MAX);
    EXPECT_EQ (toFiniteFloat (0.25), 0.25f);

    // NaN gives the lower limit (0 for 0..1, 0.5 for 0.5..1), and infinity gives the upper limit.
    EXPECT_EQ (clampOrZero (qnan, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ (clampOrZero (qnan, 0.5f, 1.0f), 0.5f);
    EXPECT_EQ (clampOrZero (inf, 0.0f, 1.3f), 1.3f);
    // renderLength limits a count to 0..128.
    EXPECT_EQ (renderLength (200), 128);
    EXPECT_EQ (renderLength (-5), 0);
    EXPECT_EQ (renderLength (32), 32);

    AdsrEnvelopeConfig config;
    // Non-finite values written through setValue or setNormalisedValue read back as 0, and reading
    // from a null config gives 0.
    config.setValue (0, qnan);
    config.setValue (1, inf);
    config.setValue (2, 0.75f);
    config.setNormalisedValue (3, -inf);
    EXPECT_EQ (readValue (&config, 0), 0.0f);
    EXPECT_EQ (readValue (&config, 1), 0.0f);
    EXPECT_EQ (readValue (&config, 2), 0.75f);
    EXPECT_EQ (readNormalisedValue (&config, 3), 0.0f);
    EXPECT_EQ (readValue (nullptr, 0), 0.0f);
}

// The mix and level smoothing: 0.5 % of the distance per block, targets
// limited to 0..1, gains from the mix curve recomputed when the mix moved.
TEST (DspHelpers, MixLevelSmoother)
{
    MixLevelSmoother s;
    s.reset();
    EXPECT_EQ (s.dry(), 0.0f);
    EXPECT_EQ (s.wet(), 0.0f);

    // Each update moves 0.5 % of the remaining distance, so after k updates toward 1 the level is
    // 1 − 0.995^k, about 0.865 after 400. The mix aims at 0.5, so it sits at half that value. The
    // level target of 2.0 is limited to 1.
    for (int k = 1; k <= 400; ++k)
    {
        s.update (0.5f, 0.0f, 2.0f, 0.0f);   // a level above 1 acts as 1
        const double expected = 1.0 - std::pow (0.995, k);
        ASSERT_NEAR (s.smoothedMix(), 0.5 * expected, 1e-12) << k;
        ASSERT_NEAR (s.level(), expected, 1e-12) << k;
        // Exact equality: the gains must be dryWetGain of the smoothed mix and of its complement,
        // both computed in float.
        ASSERT_EQ (s.wet(), dryWetGain (static_cast<float> (s.smoothedMix()))) << k;
        ASSERT_EQ (s.dry(), dryWetGain (static_cast<float> (1.0 - s.smoothedMix()))) << k;
    }

    // Snapped to its values, it stays there and the gains are those of the values.
    s.snapTo (0.5f, 0.8f);
    // snapTo sets both smoothed values, so an update with the same targets leaves the mix at
    // exactly 0.5. The level is compared with a tolerance because 0.8 passes through float.
    s.update (0.5f, 0.0f, 0.8f, 0.0f);
    EXPECT_EQ (s.smoothedMix(), 0.5);
    EXPECT_NEAR (s.level(), 0.8, 1e-7);
    EXPECT_FLOAT_EQ (s.wet(), 0.999f);
    EXPECT_FLOAT_EQ (s.dry(), 0.999f);

    // Modulation multiplies by (1 + c), then limits; what is not finite counts as 0.
    EXPECT_EQ (modulatedAmount (0.5f, 1.0f), 1.0);
    EXPECT_EQ (modulatedAmount (0.5f, -0.5f), 0.25);
    EXPECT_EQ (modulatedAmount (0.5f, -3.0f), 0.0);
    EXPECT_EQ (modulatedAmount (0.5f, qnan), 0.5);
    EXPECT_EQ (modulatedAmount (inf, 0.0f), 0.0);
    EXPECT_EQ (modulatedAmount (1e30f, 1e30f), 1.0);

    // Values snapped outside 0..1 are limited, and an overflowed state restarts.
    s.snapTo (qnan, 7.0f);
    EXPECT_EQ (s.smoothedMix(), 0.0);
    EXPECT_EQ (s.level(), 1.0);
}

TEST (DspHelpers, SmoothedCurveRecomputesOnlyWhenItMoved)
{
    SmoothedCurve c;
    c.reset();
    c.update (0.0);   // at 0 already, but the kept value is -1: gains are computed
    // The first update computes both gains: gain is dryWetGain(0) = 0 and complementGain is
    // dryWetGain(1) = 1.
    EXPECT_EQ (c.kept, 0.0f);
    EXPECT_EQ (c.complementGain, 1.0f);
    EXPECT_EQ (c.gain, 0.0f);

    c.gain = 123.0f;   // a marker: unchanged unless recomputed
    c.update (0.0);
    EXPECT_EQ (c.gain, 123.0f);
    // Moving the smoothed value toward 1 changes kept, so the marker is overwritten.
    c.update (1.0);
    EXPECT_NE (c.gain, 123.0f);

    // A non-finite smoothed value restarts at 0 before the step, so one update toward 0.5 yields
    // 0.005·0.5 = 0.0025.
    c.smoothed = static_cast<double> (inf);
    c.update (0.5);
    EXPECT_NEAR (c.smoothed, 0.0025, 1e-12);
}

//==============================================================================
// Tables

TEST (DspTables, FixedTables)
{
    // The mix curve has 13 points, one per twelfth of the range, and reaches 1 at index 7.
    const float curve[13] = { 0, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f, 1, 1, 1, 1, 1, 1 };
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (DryWetCurveTable[i], curve[i]) << i;

    const double beats15[15] = { 1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 7,
                                 1.0 / 6, 1.0 / 5, 1.0 / 4, 1.0 / 3, 1.0 / 2, 1, 2 };
    const double beats27[12] = { 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64 };
    // The 27-entry set begins with the 15 entries of the short set and goes on with 12 longer
    // ones, from 3 to 64 beats.
    for (int k = 0; k < 15; ++k)
    {
        EXPECT_EQ (SyncDivisions15[k], beats15[k]) << k;
        EXPECT_EQ (SyncDivisions27[k], beats15[k]) << k;
    }
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (SyncDivisions27[15 + k], beats27[k]) << k;

    // The key-follow values match (note − 60)/48: note 0 gives −1.25, note 72 gives 0.25, and note
    // 127 gives 67/48 ≈ 1.3958333.
    const Case notes[] = { { 0, -1.25 }, { 60, 0.0 }, { 72, 0.25 }, { 108, 1.0 }, { 127, 1.3958333 } };
    for (const auto& n : notes)
        expectNear (KeyFollowDefaultTable[static_cast<size_t> (n.x)], n.expected, 1e-7, "key follow", n.x);
}

TEST (DspTables, LfoShapesPassTheirPoints)
{
    // Nine probe points: every 32nd entry, plus the last entry, 255.
    const int at[9] = { 0, 32, 64, 96, 128, 160, 192, 224, 255 };
    struct Points
    {
        int shape;
        float v[9];
    };
    // Probe values for shapes without a simple rule; they are compared with exact equality, so
    // each float literal must match its table entry bit for bit.
    const Points points[] = {
        { 0, { 0, 0.8063f, 0.8722f, 0.8219f, 0.8245f, 0.8333f, 0.8335f, 0.8329f, 0.8327f } },
        { 1, { -1, 0.4142f, 1, 0.4142f, -1, 0, -1, -1, -0.9813f } },
        { 2, { 0, 0, 0.0006f, 0.0044f, 0.0188f, 0.0594f, 0.1593f, 0.3999f, 1 } },
        { 5, { 0, 0.5f, 1, 0.5f, 0, -0.5312f, -1.0312f, -0.5156f, -0.0312f } },
        { 8, { -1, 0.3274f, 0.7366f, 0.9396f, 0.7496f, -0.3448f, -0.7454f, -0.9434f, -1 } },
        { 10, { 0, 0, 0.0018f, 0.0412f, 1, 0.0452f, 0.002f, 0.0001f, 0 } },
        { 14, { -1, -0.873f, -0.4921f, 0.1428f, -1, -1, -1, -1, -1 } },
        { 15, { -1, -0.1191f, 0.5078f, 0.8808f, -1, -1, -1, -1, -1 } },
    };
    for (const auto& p : points)
    {
        const auto& shape = LfoShapeTable.values[p.shape];
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ (shape[at[k]], p.v[k]) << "shape " << p.shape << " at " << at[k];

        // Between two points the curve stays within their values (no
        // overshoot), except across the jump of shapes 14 and 15.
        for (int k = 0; k < 8; ++k)
        {
            // The segment from 96 to 128 crosses the jump of shapes 14 and 15, so it is skipped.
            if ((p.shape == 14 || p.shape == 15) && k == 3)
                continue;
            const float lo = std::min (p.v[k], p.v[k + 1]);
            const float hi = std::max (p.v[k], p.v[k + 1]);
            // Every entry between two probes, ends included, must lie between the two probe
            // values, with 1e-6 of slack for rounding.
            for (int i = at[k]; i <= at[k + 1]; ++i)
            {
                ASSERT_GE (shape[i], lo - 1e-6f) << "shape " << p.shape << " at " << i;
                ASSERT_LE (shape[i], hi + 1e-6f) << "shape " << p.shape << " at " << i;
            }
        }
    }

    // 14 and 15 rise to +1 and jump to -1 at point 128.
    for (int s : { 14, 15 })
    {
        EXPECT_NEAR (LfoShapeTable.values[s][127], 1.0f, 1e-6f);
        EXPECT_EQ (LfoShapeTable.values[s][128], -1.0f);
        // Entries 0..127 must strictly rise before the jump.
        for (int i = 1; i < 128; ++i)
            ASSERT_GT (LfoShapeTable.values[s][i], LfoShapeTable.values[s][i - 1]) << s << " at " << i;
    }

    // Straight runs of points stay straight (the triangle's first flank).
    for (int i = 0; i <= 32; ++i)
        EXPECT_NEAR (LfoShapeTable.values[5][i], 0.5f * static_cast<float> (i) / 32.0f, 1e-6f) << i;
}

TEST (DspTables, LfoShapesWithARule)
{
    for (int i = 0; i < 256; ++i)
    {
        const double x = i;
        // Shapes with a closed form. Shape 3 falls from 1 to −1 over entries 0..63, then holds −1;
        // shape 4 holds −1 until 192, then rises. Shapes 6 and 7 are falling and rising ramps
        // across 0..255, and 9 is one sine cycle. Shape 11 is a square with a 0 at 127, 12 an
        // eight-step staircase and 13 a sixteen-step staircase.
        const double expected[][2] = {
            { 3, i <= 63 ? 1.0 - 2.0 * x / 63.0 : -1.0 },
            { 4, i <= 192 ? -1.0 : -1.0 + 2.0 * (x - 192.0) / 63.0 },
            { 6, 1.0 - 2.0 * x / 255.0 },
            { 7, -1.0 + 2.0 * x / 255.0 },
            { 9, std::sin (2.0 * M_PI * x / 256.0) },
            { 11, i <= 126 ? 1.0 : (i == 127 ? 0.0 : -1.0) },
            { 12, std::min (std::trunc (x / 32.0), 7.0) / 7.0 },
            { 13, std::trunc (x / 16.0) / 15.0 },
        };
        for (const auto& e : expected)
            ASSERT_NEAR (LfoShapeTable.values[static_cast<int> (e[0])][i], e[1], 1e-6) << "shape " << e[0] << " at " << i;
    }
    // Exact checks of the end points that the formulas reach.
    EXPECT_EQ (LfoShapeTable.values[4][255], 1.0f);
    EXPECT_EQ (LfoShapeTable.values[3][63], -1.0f);
    EXPECT_EQ (LfoShapeTable.values[12][255], 1.0f);
    EXPECT_EQ (LfoShapeTable.values[13][255], 1.0f);

    // All 16 shapes of 256 entries must be finite and within ±1.0312, the largest magnitude among
    // the probed values (reached by shape 5).
    for (int s = 0; s < 16; ++s)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (LfoShapeTable.values[s][i]) && std::fabs (LfoShapeTable.values[s][i]) <= 1.0312f)
                << s << " " << i;
}

TEST (DspTables, LfoShapeReadInterpolatesAndWraps)
{
    const auto& sine = LfoShapeTable.values[9];
    // A whole position reads the entry itself; 10.25 blends entries 10 and 11 in a three-to-one
    // ratio.
    EXPECT_EQ (readLfoShape (9.0f, 64.0f), sine[64]);
    EXPECT_FLOAT_EQ (readLfoShape (9.0f, 10.25f), 0.75f * sine[10] + 0.25f * sine[11]);
    // 255.5 lies between the last point and the first.
    EXPECT_FLOAT_EQ (readLfoShape (6.0f, 255.5f), 0.5f * LfoShapeTable.values[6][255] + 0.5f * LfoShapeTable.values[6][0]);
    EXPECT_FLOAT_EQ (readLfoShape (9.0f, 256.0f + 10.25f), readLfoShape (9.0f, 10.25f));
    // -1 wraps to entry 255, and non-finite positions read entry 0.
    EXPECT_FLOAT_EQ (readLfoShape (9.0f, -1.0f), sine[255]);
    EXPECT_EQ (readLfoShape (9.0f, qnan), sine[0]);
    EXPECT_EQ (readLfoShape (9.0f, inf), sine[0]);

    // Shapes are limited to 0..15, NaN counts as 0.
    EXPECT_EQ (readLfoShape (20.0f, 40.0f), LfoShapeTable.values[15][40]);
    EXPECT_EQ (readLfoShape (1e9f, 40.0f), LfoShapeTable.values[15][40]);
    EXPECT_EQ (readLfoShape (-3.0f, 40.0f), LfoShapeTable.values[0][40]);
    EXPECT_EQ (readLfoShape (qnan, 40.0f), LfoShapeTable.values[0][40]);
    EXPECT_EQ (readLfoShape (9.9f, 40.0f), sine[40]);
}
} // namespace dsp_helpers_test
