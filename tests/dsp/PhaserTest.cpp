// The stereo phaser: input scaling, static and swept notches, the LFO shape
// codes and sync rule, the output tap and the feedback source.

#include "dsp/ModulationEffects.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace phaser_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 48000.0;

// Parameter indices passed to mfx::Values and setValue. Index 6 is the stage count.
enum Index
{
    mixIndex = 0,
    shapeIndex = 1,
    amountIndex = 2,
    sweepIndex = 3,
    resonanceIndex = 4,
    rateIndex = 5,
    stagesIndex = 6,
    syncIndex = 7,
    levelIndex = 8
};

// Mix 0.5 (dry and wet both 0.999), full level, no resonance, six stages.
mfx::Values notches (float sweepStart, float amount = 0.0f, float shape = 1.0f, float lfoRate = 1.0f)
{
    // Sync 0 keeps the LFO free-running. With the default amount of 0, the notches do not move.
    return { { mixIndex, 0.5f },      { levelIndex, 1.0f },     { sweepIndex, sweepStart }, { amountIndex, amount },
             { shapeIndex, shape },    { rateIndex, lfoRate },  { resonanceIndex, 0.0f },  { stagesIndex, 6.0f },
             { syncIndex, 0.0f } };
}

// 65536 points. At 48 kHz each bin is about 0.73 Hz, and an impulse response is captured for this
// many samples.
constexpr size_t fftSize = 1 << 16;
// Small enough that the saturated first stage stays linear.
constexpr float probe = 0.01f;

// Takes fftSize samples from `from` and zero-pads them past the end of x. It keeps the bins below
// Nyquist only.
std::vector<double> magnitude (const std::vector<float>& x, size_t from)
{
    std::vector<std::complex<double>> bins (fftSize);
    for (size_t i = 0; i < fftSize; ++i)
        bins[i] = from + i < x.size() ? static_cast<double> (x[from + i]) : 0.0;
    fft (bins);
    std::vector<double> m (fftSize / 2);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = std::abs (bins[k]);
    return m;
}

// The deepest notch between two frequencies, refined by a parabola through
// the log magnitudes around the lowest bin.
double notchBetween (const std::vector<double>& m, double low, double high, double sampleRate)
{
    // Converts the frequency limits to bins by truncation. The search covers k0 to k1 inclusive.
    const double binHz = sampleRate / static_cast<double> (fftSize);
    auto k0 = static_cast<size_t> (low / binHz);
    const auto k1 = static_cast<size_t> (high / binHz);
    size_t best = k0;
    for (size_t k = k0; k <= k1; ++k)
        if (m[k] < m[best])
            best = k;
    // Reads one bin on each side of best, so low must be above one bin and high below the top bin.
    // The 1e-30 keeps log finite on an exact zero.
    const double a = std::log (m[best - 1] + 1e-30), b = std::log (m[best] + 1e-30), c = std::log (m[best + 1] + 1e-30);
    const double denominator = a - 2.0 * b + c;
    // A vertex offset in bins. For a = -1, b = -3, c = -2 the denominator is 3 and the offset is
    // 0.5 x 1 / 3, about 0.17. If the three values do not curve upward, no refinement is made.
    const double offset = denominator > 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return (static_cast<double> (best) + offset) * binHz;
}

// The impulse response of a static phaser at a stage frequency.
std::vector<float> staticResponse (float sweepStart, double sampleRate)
{
    // Amount 0, so the response is that of fixed stages at sweepStart.
    auto h = mfx::make (ModuleType::Phaser, sampleRate, notches (sweepStart));
    // One impulse of level probe, followed by silence, captured for fftSize samples.
    mfx::play (*h, impulse (1, 0, probe), {}, static_cast<int64_t> (fftSize));
    return h->output (0);
}
} // namespace

TEST (Phaser, WithoutMixTheOutputIsTheInputScaledBy0Point55)
{
    // Resonance 0.98 shows that feedback does not leak into the output when mix is 0.
    auto h = mfx::make (ModuleType::Phaser, rate, { { mixIndex, 0.0f }, { resonanceIndex, 0.98f } });
    const auto in = whiteNoise (9600, 3);
    // The same noise goes into both channels, so both outputs must equal 0.55 x input.
    mfx::play (*h, in, in, 9600);
    for (size_t n = 0; n < in.size(); ++n)
    {
        ASSERT_FLOAT_EQ (h->output (0)[n], 0.55f * in[n]) << n;
        ASSERT_FLOAT_EQ (h->output (1)[n], 0.55f * in[n]) << n;
    }
}

TEST (Phaser, StaticNotchesMoveAnOctaveWithTheSweepStart)
{
    const auto low = magnitude (staticResponse (1000.0f, rate), 0);
    const auto high = magnitude (staticResponse (2000.0f, rate), 0);
    // The middle of the three notches: every stage near a quarter turn.
    const double a = notchBetween (low, 400.0, 1500.0, rate);
    const double b = notchBetween (high, 800.0, 3000.0, rate);
    // Doubling the sweep start must double the notch frequency, within 0.1.
    EXPECT_NEAR (b / a, 2.0, 0.1);
    // A real notch: far below the flat sum of dry and wet.
    const auto k = static_cast<size_t> (a / rate * fftSize + 0.5);
    EXPECT_LT (low[k], 0.05 * low[50]);
}

TEST (Phaser, NoAmountOrAShapeWithoutARuleGivesStaticNotches)
{
    // Amount 0 with shape 1 is the static reference every case below must equal exactly.
    auto reference = mfx::make (ModuleType::Phaser, rate, notches (800.0f, 0.0f, 1.0f, 5.0f));
    mfx::play (*reference, whiteNoise (48000, 1, 0.1f), {}, 48000);
    struct Case
    {
        float amount;
        float shape;
    };
    // Amount 0 stays static with a sweeping shape, and shapes 2, 4, 0 and 1.5 stay static even at
    // full amount.
    for (const auto& c : { Case { 0.0f, 3.0f }, Case { 0.0f, 5.0f }, Case { 1.0f, 2.0f }, Case { 1.0f, 4.0f }, Case { 1.0f, 0.0f },
                           Case { 1.0f, 1.5f } })
    {
        auto h = mfx::make (ModuleType::Phaser, rate, notches (800.0f, c.amount, c.shape, 5.0f));
        mfx::play (*h, whiteNoise (48000, 1, 0.1f), {}, 48000);
        EXPECT_EQ (maxDifference (h->output (0), reference->output (0)), 0.0) << c.amount << " " << c.shape;
    }

    // The three shapes do sweep.
    for (float shape : { 1.0f, 3.0f, 5.0f })
    {
        auto h = mfx::make (ModuleType::Phaser, rate, notches (800.0f, 0.5f, shape, 5.0f));
        mfx::play (*h, whiteNoise (48000, 1, 0.1f), {}, 48000);
        EXPECT_GT (maxDifference (h->output (0), reference->output (0)), 1e-3) << shape;
    }
}

TEST (Phaser, SquareLfoSwitchesBetweenSixtyFourTimesAndASixtyFourthOfTheSweepStart)
{
    // The square's sign holds for one LFO period (4 s at 0.25 Hz), +1 first.
    // An impulse in each half meets the stages of SweepStart x 64 and / 64,
    // both limited to 6..18000 Hz and 0.45 of the rate.
    struct Case
    {
        double sampleRate;
        float sweepStart;
    };
    const Case cases[] = { { 48000.0, 200.0f }, { 48000.0, 2000.0f }, { 32000.0, 1000.0f } };
    for (const auto& c : cases)
    {
        // At 32 kHz the top is 0.45 x 32000 = 14400, below 18000.
        const double top = std::min (18000.0, 0.45 * c.sampleRate);
        const auto limited = [top] (double hz) { return static_cast<float> (std::clamp (hz, 6.0, top)); };
        // 72 semitones is six octaves, a ratio of 64. So 200 Hz gives 12800 Hz, and 200/64 = 3.125
        // Hz is clamped to 6.
        const float highHz = limited (c.sweepStart * static_cast<double> (semitonesToRatio (72.0f)));
        const float lowHz = limited (c.sweepStart * static_cast<double> (semitonesToRatio (-72.0f)));
        if (c.sweepStart == 200.0f)
        {
            EXPECT_NEAR (highHz, 12800.0f, 1.0f);
            EXPECT_EQ (lowHz, 6.0f);
        }
        if (c.sampleRate == 32000.0)
        {
            EXPECT_EQ (highHz, 14400.0f);
        }

        auto h = mfx::make (ModuleType::Phaser, c.sampleRate, notches (c.sweepStart, 1.0f, 5.0f, 0.25f));
        // Rounds down to a multiple of 32 samples. At 48 kHz, 0.2 s gives 9600 and 4.2 s gives
        // 201600.
        const auto at = [&c] (double seconds) { return static_cast<int64_t> (seconds * c.sampleRate) / 32 * 32; };
        std::vector<float> in (static_cast<size_t> (at (6.0)), 0.0f);
        in[static_cast<size_t> (at (0.2))] = probe;
        in[static_cast<size_t> (at (4.2))] = probe;
        mfx::play (*h, in, {}, at (6.0));

        // Static responses at the clamped frequencies. The first impulse must match the high one
        // and the second the low one, each over one second.
        const auto high = staticResponse (highHz, c.sampleRate);
        const auto low = staticResponse (lowHz, c.sampleRate);
        const size_t length = static_cast<size_t> (c.sampleRate);
        std::vector<float> first (h->output (0).begin() + at (0.2), h->output (0).begin() + at (0.2) + static_cast<int64_t> (length));
        std::vector<float> second (h->output (0).begin() + at (4.2), h->output (0).begin() + at (4.2) + static_cast<int64_t> (length));
        EXPECT_LT (maxDifference (first, high, 0, length), 1e-6 * probe) << c.sampleRate << " " << c.sweepStart;
        EXPECT_LT (maxDifference (second, low, 0, length), 1e-6 * probe) << c.sampleRate << " " << c.sweepStart;
        // Guards against high and low being too alike for the two checks to tell the halves apart.
        EXPECT_GT (maxDifference (first, low, 0, length), 1e-4);
    }
}

TEST (Phaser, OnlyHostSyncExactlyOneSyncs)
{
    // Only the sync value changes between runs. The rate is normalised 0, and the noise and
    // settings are fixed.
    auto run = [] (float syncValue) {
        auto h = mfx::make (ModuleType::Phaser, rate, notches (800.0f, 0.7f, 1.0f, 3.0f));
        h->setValue (syncIndex, syncValue);
        h->setNormalisedValue (rateIndex, 0.0f);   // 64 beats when synced
        h->applyConfig();
        mfx::play (*h, whiteNoise (96000, 2, 0.1f), {}, 96000);
        return h->output (0);
    };
    const auto free = run (0.0f);
    // 0.5 and -1 must behave exactly like free-running. Only 1.0 changes the output.
    EXPECT_EQ (maxDifference (run (0.5f), free), 0.0);
    EXPECT_EQ (maxDifference (run (-1.0f), free), 0.0);
    EXPECT_GT (maxDifference (run (1.0f), free), 1e-3);
}

TEST (Phaser, OneStageTapsTheFirstStageWhileTheFeedbackComesFromTheSixth)
{
    // Wet only: one allpass stage is flat; the feedback from stage 6 puts
    // resonant peaks on it.
    auto magnitudes = [] (float stages, float resonance) {
        auto h = mfx::make (ModuleType::Phaser, rate, { { mixIndex, 1.0f }, { levelIndex, 1.0f }, { sweepIndex, 1000.0f },
                                                        { amountIndex, 0.0f }, { resonanceIndex, resonance }, { stagesIndex, stages } });
        mfx::play (*h, impulse (1, 0, probe), {}, static_cast<int64_t> (fftSize));
        return magnitude (h->output (0), 0);
    };
    // Peak-to-trough spread in dB from bin 100, about 73 Hz, to three quarters of the bins, about
    // 18 kHz at 48 kHz.
    auto spread = [] (const std::vector<double>& m) {
        double lo = 1e30, hi = 0.0;
        for (size_t k = 100; k < m.size() * 3 / 4; ++k)
        {
            lo = std::min (lo, m[k]);
            hi = std::max (hi, m[k]);
        }
        return toDb (hi / lo);
    };

    // Resonance 0.0001 is close to none, so one stage should be flat within 0.1 dB.
    const auto flat = magnitudes (1.0f, 0.0001f);
    EXPECT_LT (spread (flat), 0.1);
    // Wet-only output is still scaled by 0.55: 0.55 x 0.01 = 0.0055.
    EXPECT_NEAR (flat[1000], 0.55 * probe, 1e-4);
    EXPECT_GT (spread (magnitudes (1.0f, 0.98f)), 6.0);

    // Stage counts outside 1..6 are limited, a value that is not a number counts as 1.
    const auto one = magnitudes (1.0f, 0.5f);
    const auto six = magnitudes (6.0f, 0.5f);
    // Zero, negative and NaN stage counts must give exactly the one-stage response.
    for (float stages : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (magnitudes (stages, 0.5f), one) << stages;
    // Counts above 6, including 6.5, must give exactly the six-stage response.
    for (float stages : { 1.0e9f, 6.5f, 7.0f })
        EXPECT_EQ (magnitudes (stages, 0.5f), six) << stages;
    // Without this, the two limit checks could pass with identical responses.
    EXPECT_NE (one, six);
}

TEST (Phaser, AnyRateAndTempoStaysFinite)
{
    // Zero and infinite tempo, each with extreme, negative and NaN LFO rates, for the three
    // sweeping shapes.
    for (double tempo : { 0.0, std::numeric_limits<double>::infinity() })
        for (float lfoRate : { 0.0f, 1.0e9f, -1.0e9f, std::numeric_limits<float>::quiet_NaN() })
            for (float shape : { 1.0f, 3.0f, 5.0f })
            {
                auto h = mfx::make (ModuleType::Phaser, rate, notches (800.0f, 1.0f, shape, lfoRate), tempo);
                // Sync is on only with tempo 0, so a zero tempo reaches the synced path.
                h->setValue (syncIndex, tempo == 0.0 ? 1.0f : 0.0f);
                h->connectControl (6).hold (192.0f);
                h->applyConfig();
                mfx::play (*h, whiteNoise (9600, 2), whiteNoise (9600, 3), 9600);
                EXPECT_TRUE (allFinite (h->output (0)) && allFinite (h->output (1))) << lfoRate << " " << shape;
                // Besides being finite, the left output must also stay below 10 in peak.
                EXPECT_LT (peak (h->output (0)), 10.0);
            }
}
} // namespace phaser_test
