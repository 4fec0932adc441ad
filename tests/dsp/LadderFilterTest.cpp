// The ladder model, SingleFilter and DualFilter, measured through the test
// kit: responses by steady sines, resonance, self-oscillation, the numbers
// of the coefficient and the cutoff glide.

#include "dsp/Filters.h"
#include "dsp/LadderModel.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ladder_filter_test
{
using namespace dspkit;
using namespace voicefx;

namespace
{
// Every test here runs at this rate, so each coefficient below is derived from 1.0 / rate: 2000
// Hz, for example, is a ratio of about 0.0227.
constexpr double rate = 88200.0;
// Used as a parameter value to check that modeRow, the start cutoff and the series/parallel switch
// each fall back to a fixed value on NaN.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

enum SingleParameter
{
    freq = 0,
    res = 1,
    type = 2
};

// The second filter's parameters start at index 3, so freq1 and freq2 are indices 0 and 3; the
// glide test uses those raw indices.
enum DualParameter
{
    freq1 = 0,
    res1 = 1,
    type1 = 2,
    freq2 = 3,
    res2 = 4,
    type2 = 5,
    serialParallel = 6
};

// The lambda captures by value, so the Setup can be applied to a harness later, before activate().
Setup single (float cutoff, float resonance, float filterType)
{
    return [=] (ModuleHarness& h) { setValues (h, { { freq, cutoff }, { res, resonance }, { type, filterType } }); };
}

// Both filters get the same cutoff, resonance and type, so parallel mode can be compared with one
// SingleFilter and series mode with a doubled slope.
Setup dual (float cutoff, float resonance, float filterType, float mode)
{
    return [=] (ModuleHarness& h)
    {
        setValues (h, { { freq1, cutoff }, { res1, resonance }, { type1, filterType }, { freq2, cutoff }, { res2, resonance },
                        { type2, filterType }, { serialParallel, mode } });
    };
}

// The impulse response of a SingleFilter after settling in silence.
std::vector<float> impulseResponse (float resonance, float amplitude, double seconds)
{
    // For example, 6 s at 88.2 kHz is 529200 samples.
    const auto n = static_cast<int64_t> (seconds * rate);
    return render (ModuleType::SingleFilter, rate, impulse (n, 0, amplitude), single (1000.0f, resonance, 3.0f));
}

// The result starts at x[from], so index 0 of the returned vector is sample `from` of the input.
// The DC is taken over the same tail, because the resonant filter settles on a nonzero constant
// that would otherwise hide the ringing.
std::vector<float> minusMean (const std::vector<float>& x, size_t from)
{
    const double m = dc (x, from);
    std::vector<float> y (x.begin() + static_cast<std::ptrdiff_t> (from), x.end());
    for (auto& v : y)
        v = static_cast<float> (v - m);
    return y;
}
} // namespace

//==============================================================================
// The ladder numbers

TEST (LadderModel, CoefficientAndCompensation)
{
    // With pass argument 0, the two-pass case, 1000 Hz gives a per-pass ratio of 1000 / 88200 / 2
    // ≈ 0.00567.
    EXPECT_NEAR (ladder::coefficient (1000.0, 1.0 / rate, 0), 702.67, 0.01);
    // One pass per sample covers twice the fraction of the rate.
    EXPECT_NEAR (ladder::coefficient (500.0, 1.0 / rate, 1), 702.67, 0.01);

    // 10567.114 and 12428.8477 come back below as the fallback start cutoff and the modulation
    // ceiling.
    const struct
    {
        double cutoff;
        double t;
    } cases[] = { { 1000.0, 1.040182 }, { 10567.114, 1.231968 }, { 12428.8477, 1.226850 } };
    for (const auto& c : cases)
        EXPECT_NEAR (ladder::compensation (c.cutoff), c.t, 2e-6) << c.cutoff;
}

// The value is clamped to 0..5 before it is truncated: 2.9 gives 2, 6.0 and +inf give 5, and NaN
// and -inf give 0.
TEST (LadderModel, ModeRowsAreLimitedBeforeTruncation)
{
    const struct
    {
        float value;
        int32_t row;
    } cases[] = { { 0.0f, 0 }, { 2.9f, 2 }, { 5.0f, 5 }, { 5.99f, 5 }, { 6.0f, 5 }, { 1e9f, 5 }, { -1.0f, 0 }, { -1e9f, 0 },
                  { notANumber, 0 }, { std::numeric_limits<float>::infinity(), 5 }, { -std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (ladder::modeRow (c.value), c.row) << c.value;
}

//==============================================================================
// SingleFilter responses

namespace
{
// The expected gain in dB for one filter type at each of responseFrequencies.
struct ResponseRow
{
    int32_t filterType;
    double db[6];
};

const double responseFrequencies[6] = { 100.0, 500.0, 1000.0, 2000.0, 4000.0, 10000.0 };

// Read with the reference rows further down, types 0, 2 and 1 are the two-pole low, high and band
// outputs, and types 3, 5 and 4 are their four-pole forms, with about twice the dB: -12.0 against
// -6.0 at the 1 kHz cutoff.
const ResponseRow responseTable[] = {
    { 3, { -0.2, -3.8, -12.0, -27.8, -49.1, -80.0 } },
    { 0, { -0.1, -1.9, -6.0, -13.9, -24.6, -40.2 } },
    { 2, { -40.5, -14.4, -6.4, -2.3, -0.8, -0.4 } },
    { 5, { -80.7, -28.7, -12.8, -4.5, -1.7, -0.8 } },
    { 1, { -14.3, -2.1, -0.2, -2.1, -6.7, -14.4 } },
    { 4, { -28.5, -4.2, -0.3, -4.2, -13.4, -28.6 } },
};
} // namespace

// Resonance 0.0001 keeps the peak out of the table, and 0.25 amplitude keeps the sine below
// saturation; each point may miss by 1.5 dB.
TEST (SingleFilter, ResponseOfEveryTypeAt1kHz)
{
    for (const auto& row : responseTable)
        for (int32_t k = 0; k < 6; ++k)
        {
            const double db = sineGainDb (ModuleType::SingleFilter, rate, responseFrequencies[k], 0.25,
                                          single (1000.0f, 0.0001f, static_cast<float> (row.filterType)));
            EXPECT_NEAR (db, row.db[k], 1.5) << "type " << row.filterType << " at " << responseFrequencies[k] << " Hz";
        }
}

// The resonant peak depends on the level: the feedback saturates.
TEST (SingleFilter, ResonancePeakDependsOnLevel)
{
    // Two levels show the peak dropping about 7 dB, from 18 to 11 dB, as the input rises 28 dB.
    const struct
    {
        float amplitude;
        double peakDb;
    } cases[] = { { 0.01f, 18.0 }, { 0.25f, 11.0 } };
    for (const auto& c : cases)
    {
        const double at1k = sineGainDb (ModuleType::SingleFilter, rate, 1000.0, c.amplitude, single (1000.0f, 3.5f, 3.0f));
        EXPECT_NEAR (at1k, c.peakDb, 1.5) << c.amplitude;
        // It is a peak: lower half an octave either side.
        for (double f : { 707.0, 1414.0 })
            EXPECT_LT (sineGainDb (ModuleType::SingleFilter, rate, f, c.amplitude, single (1000.0f, 3.5f, 3.0f)), at1k - 3.0)
                << c.amplitude << " at " << f;
    }
}

TEST (SingleFilter, SelfOscillatesAtTheLimitAndDecaysBelowIt)
{
    // Res 4.1: a single impulse starts a lasting tone near the cutoff,
    // riding on the DC of the offset feedback.
    const auto ringing = impulseResponse (4.1f, 0.5f, 6.0);
    // Analysis starts 4 s in (352800 samples), after the oscillation has built up.
    const size_t from = static_cast<size_t> (4.0 * rate);
    const double mean = dc (ringing, from);
    const auto ac = minusMean (ringing, from);
    // The tone sits slightly above the 1000 Hz cutoff.
    EXPECT_NEAR (frequencyByZeroCrossings (ac, rate), 1013.0, 15.0);
    // The swing is asymmetric, 0.54 up and -0.38 down, around a mean of about 0.08.
    double hi = -1e9, lo = 1e9;
    for (size_t i = from; i < ringing.size(); ++i)
    {
        hi = std::max (hi, static_cast<double> (ringing[i]));
        lo = std::min (lo, static_cast<double> (ringing[i]));
    }
    EXPECT_NEAR (mean, 0.08, 0.02);
    EXPECT_NEAR (hi, 0.54, 0.05);
    EXPECT_NEAR (lo, -0.38, 0.05);

    // Res 3.9: the ringing dies away to the settled constant.
    const auto decaying = impulseResponse (3.9f, 0.5f, 6.0);
    // Only the last second is checked.
    const auto tail = minusMean (decaying, static_cast<size_t> (5.0 * rate));
    EXPECT_LT (peak (tail), 1e-4);
    // The first 8820 samples (0.1 s) must still ring above 0.01, so the quiet tail is a decay and
    // not silence from the start.
    EXPECT_GT (peak (minusMean (decaying, 0), 0, 8820), 0.01);
}

TEST (SingleFilter, ResonantFilterSettlesOnASmallConstantInSilence)
{
    ModuleHarness h (ModuleType::SingleFilter, rate);
    single (1000.0f, 3.0f, 3.0f) (h);
    h.activate();
    h.runSeconds (2.0);
    const auto& out = h.output (0);
    EXPECT_NEAR (out.back(), 0.076, 0.003);
    // The last 4410 samples, 50 ms, must stay within 1e-6 of their mean.
    EXPECT_LT (peak (minusMean (out, out.size() - 4410)), 1e-6);
}

//==============================================================================
// Cutoff state, coefficient and passes

TEST (SingleFilter, CutoffModulationStopsAtTheCeiling)
{
    ModuleHarness h (ModuleType::SingleFilter, rate);
    single (1000.0f, 1.0f, 3.0f) (h);
    h.activate();
    // Holding audio input 1 at 192 drives the cutoff up until it stops at exactly the ceiling
    // value, whose compensation is in the table above.
    h.connectAudio (1).hold (192.0f);
    h.run (200);
    auto* f = h.as<SingleFilter>();
    EXPECT_EQ (f->getCutoff(), 12428.8477f);
    EXPECT_NEAR (f->getCompensation(), 1.226850, 2e-6);
    EXPECT_TRUE (allFinite (h.output (0)));

    // -120 semitones and a negative frequency: the cutoff never goes below 0.
    h.disconnect (1);
    // Without the modulation, a huge negative frequency still leaves the cutoff at exactly 0 and
    // the output finite.
    h.setValue (freq, -1e9f);
    h.run (200);
    EXPECT_EQ (f->getCutoff(), 0.0f);
    EXPECT_TRUE (allFinite (h.output (0)));
}

TEST (SingleFilter, SwitchingOnStartsAtTheConfiguredCutoff)
{
    const struct
    {
        float value;
        float start;
    } cases[] = { { 1000.0f, 1000.0f }, { 6.5f, 6.5f }, { 17999.0f, 17999.0f }, { 6.0f, 10567.114f }, { 18000.0f, 10567.114f },
                  { 0.0f, 10567.114f }, { -5.0f, 10567.114f }, { notANumber, 10567.114f } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::SingleFilter, rate);
        single (c.value, 0.5f, 3.0f) (h);
        h.activate();
        auto* f = h.as<SingleFilter>();
        EXPECT_EQ (f->getCutoff(), c.start) << c.value;
        // The target coefficient is computed with pass argument 0, the default two-pass setting.
        EXPECT_EQ (f->getTargetCoefficient(), ladder::coefficient (c.start, 1.0 / rate, 0)) << c.value;
    }
}

TEST (LadderFilters, CutoffJumpIsHalfWayAfterSevenOrFourteenBlocks)
{
    const struct
    {
        int32_t moduleType;
        int64_t halfWayBlock;
    } cases[] = { { ModuleType::SingleFilter, 7 }, { ModuleType::DualFilter, 14 } };
    for (const auto& c : cases)
    {
        ModuleHarness h (c.moduleType, rate);
        // Indices 0 and 3 are both cutoffs of the DualFilter; run(3) processes blocks at a steady
        // 1000 Hz before the jump.
        h.setValue (0, 1000.0f);
        h.setValue (3, 1000.0f);
        h.activate();
        h.run (3);
        h.setValue (0, 2000.0f);
        h.setValue (3, 2000.0f);
        int64_t block = 0;
        // The loop counts process() calls until the cutoff reaches 1500, the midpoint of 1000 →
        // 2000. With the 10% step per block seen in the zero-length test, 0.9^7 ≈ 0.48 puts
        // SingleFilter half way on block 7.
        for (; block < 100; ++block)
        {
            const double cutoff = c.moduleType == ModuleType::SingleFilter ? h.as<SingleFilter>()->getCutoff()
                                                                           : h.as<DualFilter>()->getCutoff (0);
            if (cutoff >= 1500.0)
                break;
            h.process();
        }
        EXPECT_EQ (block, c.halfWayBlock) << c.moduleType;
    }
}

TEST (SingleFilter, ZeroBlockLengthAdvancesTheCutoffAndWritesNothing)
{
    ModuleHarness h (ModuleType::SingleFilter, rate);
    single (1000.0f, 0.5f, 3.0f) (h);
    h.activate();
    // The value is set after activate(), so it is a jump the cutoff glides toward.
    h.setValue (freq, 3000.0f);
    h.setBlockLength (0);
    float* out = h.module().getOutput (0);
    // These 7.0 marks must survive process(), which shows that a block of length 0 writes no
    // output.
    std::fill (out, out + 128, 7.0f);
    h.process();
    auto* f = h.as<SingleFilter>();
    // 1000 + 0.1 × (3000 − 1000) = 1200: one block moves the cutoff a tenth of the way to its
    // target.
    EXPECT_FLOAT_EQ (f->getCutoff(), 1200.0f);
    EXPECT_EQ (f->getTargetCoefficient(), ladder::coefficient (1200.0, 1.0 / rate, 0));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (out[i], 7.0f) << i;
}

// The ladder pass written out from its definition, sample by sample, to pin
// down what a response measurement cannot tell apart: the number of passes,
// the S/2 input compensation, the half-sample feedback average and its -0.1
// offset.
namespace
{
struct ReferenceLadder
{
    // g is the smoothed coefficient, h the clipped feedback, and y1 to y4 the four stage states; g
    // must be set before the first pass.
    double g, h = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;

    // A rational saturator: clip(0) = 0, clip(3) = 27 × 3 × 4 / 108 = 3 × 36 / 108 = 1, and the
    // function is odd.
    static float clip (float x) { return x * (27.0f + x * x) / (27.0f + 9.0f * x * x); }

    double pass (double s, double d, double res, double t, const float* c)
    {
        // Each pass moves g 0.5% of the way toward d.
        g = g + 0.005 * (d - g);
        // The feedback is taken against half the input, scaled by resonance times compensation.
        const double p = s + res * t * (s / 2.0 - h);
        // Only the first stage saturates; the 0.00005 scale turns g into a per-pass gain, so g =
        // 702.67 gives about 0.0351.
        y1 = y1 + g * (clip (static_cast<float> (p * 0.00005)) - clip (static_cast<float> (y1 * 0.00005)));
        const double gs = g * 0.00005;
        y2 = y2 + gs * (y1 - y2);
        y3 = y3 + gs * (y2 - y3);
        const double y4n = y4 + gs * (y3 - y4);
        // The feedback averages the old and new y4 and is offset by -0.1 before clipping; this
        // offset is the DC the resonant filter settles on in silence.
        h = clip (static_cast<float> ((y4 + y4n) / 2.0 - 0.1));
        y4 = y4n;
        // The weights of a mode row mix the input p and the four stages into the output.
        return c[0] * p + c[1] * y1 + c[2] * y2 + c[3] * y3 + c[4] * y4;
    }
};
} // namespace

TEST (SingleFilter, MatchesTheLadderDefinitionInBothEconomyModes)
{
    // For example, row 3 takes y4 alone, and row 5 gives binomial weights 1, -4, 6, -4, 1 across p
    // and the stages.
    const float rows[6][5] = { { 0, 0, 1, 0, 0 }, { 0, 2, -2, 0, 0 }, { 1, -2, 1, 0, 0 },
                               { 0, 0, 0, 0, 1 }, { 0, 0, 4, -8, 4 }, { 1, -4, 6, -4, 1 } };
    // 64 × 40 = 2560 samples, exactly the 40 blocks run below.
    const auto input = sawtooth (220.0, rate, 64 * 40, 0.8);
    for (int32_t econ = 0; econ < 2; ++econ)
        for (int32_t row = 0; row < 6; ++row)
        {
            ModuleHarness h (ModuleType::SingleFilter, rate);
            single (2000.0f, 3.2f, static_cast<float> (row)) (h);
            h.module().econMode = econ;
            h.activate();
            h.connectAudio (0).play (input);
            h.run (40);

            // The cutoff sits at its value from the start, so every block
            // has the same target.
            const double t = 1.0003 + 4.1825e-5 * 2000.0 - 1.9622e-9 * 2000.0 * 2000.0 + 2.0765e-14 * 8e9 - 1.2589e-18 * 1.6e13;
            double b = 2000.0 / rate;
            // Economy mode 0 makes two passes per sample, so each pass covers half the ratio.
            if (econ == 0)
                b /= 2.0;
            const double fcr = 1.873 * b * b * b + 0.4955 * b * b - 0.649 * b + 0.9988;
            const double x = -2.0 * 3.14159265358979323846 * fcr * b / 2.0;
            // e is a fifth-order Taylor series of exp(x). Since 40000 × 0.00005 = 1, the stage
            // gain g × 0.00005 comes out as 1 − e.
            const double e = 1.0 + x + x * x / 2.0 + x * x * x / 6.0 + x * x * x * x / 24.0 + x * x * x * x * x / 120.0;
            const auto d = static_cast<float> (40000.0 * (1.0 - e));
            ReferenceLadder ref;
            // g starts at d, so the smoothing in pass has nothing to glide.
            ref.g = d;
            // t is rounded through float, matching the float value compensation() returns.
            const auto tf = static_cast<float> (t);
            for (size_t i = 0; i < input.size(); ++i)
            {
                const double o1 = ref.pass (input[i], d, 3.2, tf, rows[row]);
                // In two-pass mode, both passes see the same input and their outputs are averaged.
                const double expected = econ == 0 ? (o1 + ref.pass (input[i], d, 3.2, tf, rows[row])) / 2.0 : o1;
                ASSERT_NEAR (h.output (0)[i], expected, 1e-5 + 1e-5 * std::fabs (expected))
                    << "econMode " << econ << " type " << row << " sample " << i;
            }
        }
}

// The resonance is the parameter times (1 + control input 2). Any product above 4.1, such as 4.1 ×
// 2 = 8.2, must give exactly the output of 4.1.
TEST (SingleFilter, ResonanceIsLimited)
{
    const auto input = whiteNoise (64 * 100, 3, 0.5f);
    const auto reference = render (ModuleType::SingleFilter, rate, input, single (1000.0f, 4.1f, 3.0f));
    const struct
    {
        float value;
        float modulation;
        float same;   // the resonance it must equal
    } cases[] = { { 4.1f, 1.0f, 4.1f }, { 9.0f, 0.0f, 4.1f }, { 1e9f, 0.0f, 4.1f }, { 2.0f, -2.0f, 0.0001f }, { 2.0f, -1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        const auto expected = render (ModuleType::SingleFilter, rate, input, single (1000.0f, c.same, 3.0f));
        ModuleHarness h (ModuleType::SingleFilter, rate);
        single (1000.0f, c.value, 3.0f) (h);
        h.activate();
        h.connectAudio (0).play (input);
        h.connectControl (2).hold (c.modulation);
        h.run (100);
        EXPECT_EQ (maxDifference (h.output (0), expected), 0.0) << c.value << " x (1 + " << c.modulation << ")";
    }
}

//==============================================================================
// DualFilter

TEST (DualFilter, SeriesIsAnEightPoleLowPass)
{
    // One octave above the cutoff, two type-3 filters in series give about twice the -27.8 dB of
    // one.
    const double db = sineGainDb (ModuleType::DualFilter, rate, 2000.0, 0.25, dual (1000.0f, 0.0001f, 3.0f, 0.0f));
    EXPECT_NEAR (db, -55.6, 2.0);

    // Anything but exactly 1 is series.
    const auto input = whiteNoise (64 * 200, 9, 0.5f);
    const auto series = render (ModuleType::DualFilter, rate, input, dual (700.0f, 2.0f, 1.0f, 0.0f));
    // Only a mode of exactly 1 switches to parallel, so each of these must match series bit for
    // bit.
    for (float mode : { 0.5f, 0.999f, 1.001f, 2.0f, -1.0f, notANumber })
        EXPECT_EQ (maxDifference (render (ModuleType::DualFilter, rate, input, dual (700.0f, 2.0f, 1.0f, mode)), series), 0.0)
            << mode;
    EXPECT_GT (maxDifference (render (ModuleType::DualFilter, rate, input, dual (700.0f, 2.0f, 1.0f, 1.0f)), series), 1e-3);
}

TEST (DualFilter, ParallelWithIdenticalSettingsMatchesASingleFilter)
{
    const auto input = whiteNoise (static_cast<int64_t> (rate * 1.5), 4, 0.5f);
    // Only samples after the first second (88200) are compared, leaving out the start-up
    // transient.
    const size_t settled = static_cast<size_t> (rate);
    for (int32_t filterType = 0; filterType < 6; ++filterType)
    {
        const auto ft = static_cast<float> (filterType);
        const auto one = render (ModuleType::SingleFilter, rate, input, single (1500.0f, 3.0f, ft));
        const auto two = render (ModuleType::DualFilter, rate, input, dual (1500.0f, 3.0f, ft, 1.0f));
        EXPECT_LT (maxDifference (one, two, settled), 1e-4) << filterType;
    }
}

TEST (DualFilter, ResonanceAboveTheLimitActsAsTheLimit)
{
    const auto input = whiteNoise (64 * 200, 5, 0.5f);
    // 4.2 must render exactly like the 4.1 limit.
    const auto at41 = render (ModuleType::DualFilter, rate, input, dual (900.0f, 4.1f, 3.0f, 0.0f));
    const auto at42 = render (ModuleType::DualFilter, rate, input, dual (900.0f, 4.2f, 3.0f, 0.0f));
    EXPECT_EQ (maxDifference (at41, at42), 0.0);
}
} // namespace ladder_filter_test
