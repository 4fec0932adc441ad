// The chorus: voice delays and levels, the three LFOs and their shapes, sync,
// the rate and depth inputs and the feedback limit. 48 kHz, 32-sample blocks.

#include "dsp/ModulationEffects.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chorus_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

enum Index
{
    mixIndex = 0,
    rateIndex = 1,
    depthIndex = 2,
    shapeIndex = 3,
    syncIndex = 4,
    feedbackIndex = 5,
    delayIndex = 6,
    spreadIndex = 7,
    levelIndex = 8
};

mfx::Values wet (float delaySeconds, float depth, float shape = 0.0f, float lfoRate = 0.2f, float feedback = 0.0f)
{
    return { { mixIndex, 1.0f },   { levelIndex, 1.0f },     { delayIndex, delaySeconds }, { depthIndex, depth },
             { shapeIndex, shape }, { rateIndex, lfoRate }, { feedbackIndex, feedback },    { syncIndex, 0.0f },
             { spreadIndex, 0.0f } };
}

// Groups of consecutive samples above a level: the arrivals of a click.
struct Arrival
{
    size_t first = 0;
    size_t last = 0;
    double sum = 0.0;   // the four-point read spreads a click, keeping its sum
};

std::vector<Arrival> arrivals (const std::vector<float>& x, size_t from, double level)
{
    std::vector<Arrival> found;
    for (size_t i = from; i < x.size(); ++i)
    {
        if (std::abs (x[i]) <= level)
            continue;
        // Take the neighbours of the group too: the read's small side lobes.
        Arrival a;
        a.first = i;
        while (i < x.size() && std::abs (x[i]) > level)
            ++i;
        a.last = i - 1;
        for (size_t k = a.first - 2; k <= a.last + 2 && k < x.size(); ++k)
            a.sum += x[k];
        found.push_back (a);
    }
    return found;
}

// A time stamp on the input: the left output of a feedback-free chorus is the
// mean of the voices' reads, and the reads are exact on a straight line, so
// n - out / slope is the mean voice delay at sample n.
constexpr double stampSlope = 1.0e-6;

std::vector<double> meanDelays (ModuleHarness& h, int64_t samples)
{
    auto& source = h.connectAudio (0);
    const int64_t start = h.samplesProcessed();
    source.play ([start] (int64_t n) { return static_cast<float> (static_cast<double> (n - start) * stampSlope); });
    h.clearCaptured();
    h.run (samples / h.module().blockLength);
    const auto& out = h.output (0);
    std::vector<double> d (out.size());
    for (size_t n = 0; n < out.size(); ++n)
        d[n] = static_cast<double> (n) - static_cast<double> (out[n]) / stampSlope;
    return d;
}

// Magnitude of one frequency in x[from, from + count) under a Hann window.
double lineAt (const std::vector<double>& x, size_t from, size_t count, double frequency)
{
    double mean = 0.0;
    for (size_t i = 0; i < count; ++i)
        mean += x[from + i];
    mean /= static_cast<double> (count);
    std::complex<double> sum;
    for (size_t i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (count));
        const double phase = -2.0 * pi * frequency * static_cast<double> (i) / rate;
        sum += w * (x[from + i] - mean) * std::complex<double> (std::cos (phase), std::sin (phase));
    }
    return 4.0 * std::abs (sum) / static_cast<double> (count);
}
} // namespace

// 2^-7 s is exactly 375 samples at 48 kHz.
constexpr float wholeDelay = 0.0078125f;
constexpr size_t wholeDelaySamples = 375;

TEST (Chorus, WithoutDepthAClickReturnsOnceAtTheBaseDelay)
{
    auto h = mfx::make (ModuleType::Chorus, rate, wet (wholeDelay, 0.0f));
    mfx::play (*h, impulse (1), impulse (1), 20000);
    for (int32_t side = 0; side < 2; ++side)
    {
        const auto& out = h->output (side);
        EXPECT_EQ (out[wholeDelaySamples], 1.0f) << side;   // the mean of three voices at one voice's level
        EXPECT_EQ (peak (out, 0, wholeDelaySamples), 0.0) << side;
        EXPECT_EQ (peak (out, wholeDelaySamples + 1), 0.0) << side;
    }
}

TEST (Chorus, FullDepthSineGivesThreeArrivalsPerSideWithinTheirRange)
{
    constexpr float d = 0.005f;
    auto h = mfx::make (ModuleType::Chorus, rate, wet (d, 1.0f, 0.0f, 0.2f));
    h->setCapture (false);
    h->runSeconds (20.3);   // the three LFOs have run apart
    h->setCapture (true);
    mfx::play (*h, impulse (1), impulse (1), 6000);

    for (int32_t side = 0; side < 2; ++side)
    {
        const auto found = arrivals (h->output (side), 0, 0.02);
        ASSERT_EQ (found.size(), 3u) << side;
        for (const auto& a : found)
        {
            // About a third: the moving delay stretches or squeezes the click a little.
            EXPECT_NEAR (a.sum, 1.0 / 3.0, 0.025) << side;
            // 16 to 48 semitones: 2.52 to 16 times the base delay.
            EXPECT_GE (static_cast<double> (a.first), 2.5 * d * rate - 2.0) << side;
            EXPECT_LE (static_cast<double> (a.last), 16.0 * d * rate + 2.0) << side;
        }
    }
}

TEST (Chorus, RampAndSquareSendTheRightVoicesShorterAndTheLeftLonger)
{
    constexpr float d = 0.005f;
    for (float shape : { 1.0f, 2.0f })
    {
        auto h = mfx::make (ModuleType::Chorus, rate, wet (d, 0.25f, shape, 0.3f));
        h->setCapture (false);
        h->runSeconds (10.3);
        h->setCapture (true);
        mfx::play (*h, impulse (1), impulse (1), 6000);
        const auto left = arrivals (h->output (0), 0, 0.02);
        const auto right = arrivals (h->output (1), 0, 0.02);
        ASSERT_FALSE (left.empty());
        ASSERT_FALSE (right.empty());
        EXPECT_GE (left.front().first + 2, static_cast<size_t> (d * rate)) << shape;
        EXPECT_LE (right.back().last, static_cast<size_t> (d * rate) + 2) << shape;
        EXPECT_GT (peak (h->output (0)) + peak (h->output (1)), 0.3) << shape;
    }
}

TEST (Chorus, ShapesOtherThanZeroOneAndTwoDoNotModulate)
{
    auto still = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 0.0f));
    mfx::play (*still, whiteNoise (48000, 1), whiteNoise (48000, 2), 48000);
    // (A shape that is not finite counts as 0, the sine.)
    for (float shape : { 0.5f, 3.0f, -1.0f, 1.0e9f, 2.0001f })
    {
        auto h = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 1.0f, shape, 5.0f));
        mfx::play (*h, whiteNoise (48000, 1), whiteNoise (48000, 2), 48000);
        EXPECT_EQ (maxDifference (h->output (0), still->output (0)), 0.0) << shape;
        EXPECT_EQ (maxDifference (h->output (1), still->output (1)), 0.0) << shape;
    }
}

TEST (Chorus, SyncedRateAtNormalisedZeroRunsAtOneCyclePer64Beats)
{
    // 120 BPM, 64 beats: 0.03125 Hz, the same LFO as a free 0.03125 Hz.
    auto synced = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 1.0f, 0.0f, 7.0f), 120.0);
    synced->setValue (syncIndex, 1.0f);
    synced->setNormalisedValue (rateIndex, 0.0f);
    synced->activate();
    auto free = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 1.0f, 0.0f, 0.03125f));
    auto other = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 1.0f, 0.0f, 0.04f));
    for (auto* h : { synced.get(), free.get(), other.get() })
        mfx::play (*h, whiteNoise (48000 * 6, 1), {}, 48000 * 6);
    EXPECT_EQ (maxDifference (synced->output (0), free->output (0)), 0.0);
    EXPECT_GT (maxDifference (other->output (0), free->output (0)), 1e-3);
}

TEST (Chorus, DepthInputScalesTheDepth)
{
    auto modulated = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 0.25f, 0.0f, 3.0f));
    modulated->connectControl (3).hold (1.0f);
    auto plain = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 0.5f, 0.0f, 3.0f));
    auto full = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 1.0f, 0.0f, 3.0f));
    auto beyond = mfx::make (ModuleType::Chorus, rate, wet (0.003f, 0.5f, 0.0f, 3.0f));
    beyond->connectControl (3).hold (5.0f);   // limited to a depth of 1
    for (auto* h : { modulated.get(), plain.get(), full.get(), beyond.get() })
        mfx::play (*h, whiteNoise (96000, 1), whiteNoise (96000, 2), 96000);
    EXPECT_EQ (maxDifference (modulated->output (0), plain->output (0)), 0.0);
    EXPECT_EQ (maxDifference (modulated->output (1), plain->output (1)), 0.0);
    EXPECT_EQ (maxDifference (beyond->output (0), full->output (0)), 0.0);
}

TEST (Chorus, RateInputDoublesTheLfoRate)
{
    // The mean voice delay carries lines at the three LFO rates (1, 0.707 and
    // 0.354 times the rate). Rate 1 Hz with input 2 at +1 shows the 2 Hz line
    // that rate 2 Hz shows, and no 1 Hz line.
    auto lines = [] (float lfoRate, float modulation) {
        auto h = mfx::make (ModuleType::Chorus, rate, wet (0.01f, 0.02f, 0.0f, lfoRate));
        h->connectControl (2).hold (modulation);
        h->setCapture (false);
        h->runSeconds (3.0);   // the smoothed rate settles
        h->setCapture (true);
        const auto d = meanDelays (*h, static_cast<int64_t> (rate * 20.0));
        return std::make_pair (lineAt (d, 0, d.size(), 1.0), lineAt (d, 0, d.size(), 2.0));
    };
    const auto doubled = lines (1.0f, 1.0f);
    const auto twoHz = lines (2.0f, 0.0f);
    const auto oneHz = lines (1.0f, 0.0f);
    EXPECT_NEAR (doubled.second / twoHz.second, 1.0, 0.1);
    EXPECT_LT (doubled.first, 0.1 * doubled.second);
    EXPECT_LT (oneHz.second, 0.1 * oneHz.first);
    EXPECT_GT (doubled.second, 0.2);   // samples of delay swing
}

TEST (Chorus, FeedbackIsLimitedTo0Point98)
{
    auto limited = mfx::make (ModuleType::Chorus, rate, wet (0.002f, 0.3f, 0.0f, 1.0f, 5.0f));
    auto top = mfx::make (ModuleType::Chorus, rate, wet (0.002f, 0.3f, 0.0f, 1.0f, 0.98f));
    for (auto* h : { limited.get(), top.get() })
        mfx::play (*h, whiteNoise (96000, 1), whiteNoise (96000, 2), 48000 * 6);
    EXPECT_EQ (maxDifference (limited->output (0), top->output (0)), 0.0);
    EXPECT_LT (peak (limited->output (0)), 100.0);
    EXPECT_LT (peak (limited->output (0), 48000 * 4), 1e-3);   // and dies away after the input

    // The feedback is subtracted: a click returns with alternating sign.
    auto comb = mfx::make (ModuleType::Chorus, rate, wet (wholeDelay, 0.0f, 0.0f, 1.0f, 0.5f));
    mfx::play (*comb, impulse (1), {}, 2000);
    EXPECT_EQ (comb->output (0)[wholeDelaySamples], 1.0f);
    EXPECT_EQ (comb->output (0)[2 * wholeDelaySamples], -0.5f);
    EXPECT_EQ (comb->output (0)[3 * wholeDelaySamples], 0.25f);
}
} // namespace chorus_test
