// The bucket-brigade delay at 44.1 kHz: clocked chain timing, the fixed
// filters, time-dependent darkness, feedback bounded by the input stage,
// modulation and the bounded work after extreme times.

#include "dsp/Delays.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace bucket_delay_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 44100.0;

enum Index
{
    mixIndex = 0,
    timeIndex = 1,
    feedbackIndex = 2,
    syncIndex = 3,
    levelIndex = 4
};

mfx::Values wet (float seconds, float feedbackValue = 0.0f)
{
    return { { mixIndex, 1.0f }, { levelIndex, 1.0f }, { timeIndex, seconds }, { feedbackIndex, feedbackValue }, { syncIndex, 0.0f } };
}

// Where the echo of a click at sample 0 peaks (the two filters add a few
// samples of group delay).
int64_t echoPeak (ModuleHarness& h, int64_t expected, int64_t window)
{
    return mfx::peakIndex (h.output (0), static_cast<size_t> (expected - window), static_cast<size_t> (2 * window));
}

// Energy outside one frequency bin of a sine's echo, against the bin's.
struct EchoOfSine
{
    double gainDb;          // the echo at the input's frequency
    double distortionDb;    // everything else in the echo, against the input
};

EchoOfSine echoOfSine (float seconds, double frequency)
{
    auto h = mfx::make (ModuleType::BucketDelay, rate, wet (seconds));
    const auto in = sine (frequency, rate, static_cast<int64_t> (rate * 4.0), 0.1);
    mfx::play (*h, in, {}, static_cast<int64_t> (in.size()));
    const size_t settle = static_cast<size_t> (rate * 3.0);
    const auto r = responseAt (in, h->output (0), frequency, rate, settle);
    const double total = std::pow (rms (h->output (0), settle), 2.0);
    const double inBin = std::pow (0.1 * r.gain, 2.0) / 2.0;
    return { r.gainDb, toDb (std::sqrt (std::max (total - inBin, 1e-30) / (0.1 * 0.1 / 2.0))) };
}
} // namespace

TEST (BucketDelay, AClickReturnsAfterTheDelayTime)
{
    struct Case
    {
        float seconds;
        int64_t expected;
    };
    // 0.00001 s is held at 0.01 s from the first block on (the snap is limited too).
    const Case cases[] = { { 0.5f, 22050 }, { 0.1f, 4410 }, { 2.0f, 88200 }, { 0.00001f, 441 }, { 0.01f, 441 } };
    for (const auto& c : cases)
    {
        auto h = mfx::make (ModuleType::BucketDelay, rate, wet (c.seconds));
        mfx::play (*h, impulse (1), {}, c.expected + 2000);
        const auto at = echoPeak (*h, c.expected, 400);
        EXPECT_NEAR (static_cast<double> (at), static_cast<double> (c.expected), 0.001 * rate) << c.seconds;
        EXPECT_GT (peak (h->output (0), static_cast<size_t> (at - 5), 10), 0.01) << c.seconds;
        EXPECT_LT (peak (h->output (0), 1, static_cast<size_t> (c.expected) - 60), 1e-6) << c.seconds;
    }
}

TEST (BucketDelay, TheFixedFiltersDarkenTheEcho)
{
    // -24.8 dB at 4 kHz, twice; -3 dB at 0.04535 x the rate.
    const auto low = echoOfSine (0.5f, 200.0);
    const auto high = echoOfSine (0.5f, 4000.0);
    EXPECT_NEAR (low.gainDb, 0.0, 0.1);
    EXPECT_LE (high.gainDb, low.gainDb - 45.0);
    EXPECT_NEAR (echoOfSine (0.5f, 0.04535 * rate).gainDb, -6.0, 0.6);   // -3 dB per pass
}

TEST (BucketDelay, LongDelaysAreDarkerAndGrainier)
{
    // The chain is clocked at 20,000 ticks per delay time: at 2 s it samples
    // at 10 kHz, at 0.1 s at 200 kHz.
    const auto shortMid = echoOfSine (0.1f, 2000.0);
    const auto longMid = echoOfSine (2.0f, 2000.0);
    EXPECT_LT (longMid.gainDb, shortMid.gainDb - 0.3);

    const auto shortHigh = echoOfSine (0.1f, 4000.0);
    const auto longHigh = echoOfSine (2.0f, 4000.0);
    EXPECT_GT (longHigh.distortionDb, shortHigh.distortionDb + 6.0);
}

TEST (BucketDelay, ZeroNegativeAndInfiniteTimesStayFinite)
{
    struct Case
    {
        float plainTime;
        float syncValue;
        double tempo;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 120.0 },
        { -1.0f, 0.0f, 120.0 },
        { 1.0e9f, 0.0f, 120.0 },
        { 0.5f, 1.0f, std::numeric_limits<double>::infinity() },
        { 0.5f, 1.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto h = mfx::make (ModuleType::BucketDelay, rate, { { timeIndex, c.plainTime }, { syncIndex, c.syncValue }, { feedbackIndex, 0.5f } }, c.tempo);
        mfx::play (*h, whiteNoise (44100, 7), whiteNoise (44100, 8), 44100);
        EXPECT_TRUE (allFinite (h->output (0)) && allFinite (h->output (1))) << c.plainTime << " " << c.tempo;
        EXPECT_GT (rms (h->output (0)), 0.01);
    }
}

TEST (BucketDelay, FullFeedbackBuildsUpUntilTheInputStageBoundsIt)
{
    auto h = mfx::make (ModuleType::BucketDelay, rate, wet (0.1f, 1.0f));
    mfx::play (*h, whiteNoise (2205, 11, 0.05f), {}, static_cast<int64_t> (rate * 20.0));
    const auto& out = h->output (0);
    const double first = rms (out, 4410, 2205);
    const double late = rms (out, static_cast<size_t> (rate * 19.0), 44100);
    EXPECT_GT (late, 4.0 * first);   // a loop gain of 1.2 before the tanh
    EXPECT_LT (peak (out), 1.5);
    EXPECT_TRUE (allFinite (out));
}

TEST (BucketDelay, TimeInputActsAsAFactor)
{
    struct Case
    {
        float modulation;
        int64_t expected;
    };
    const Case cases[] = { { 1.0f, 44100 }, { -1.0f, 441 }, { 0.0f, 22050 }, { -0.5f, 11025 } };
    for (const auto& c : cases)
    {
        auto h = mfx::make (ModuleType::BucketDelay, rate, wet (0.5f));
        h->connectControl (2).hold (c.modulation);
        h->setCapture (false);
        h->runSeconds (12.0);   // the glide from the snapped 0.5 s settles
        h->setCapture (true);
        mfx::play (*h, impulse (1), {}, c.expected + 2000);
        EXPECT_NEAR (static_cast<double> (echoPeak (*h, c.expected, 400)), static_cast<double> (c.expected), 0.001 * rate)
            << c.modulation;
    }
}

TEST (BucketDelay, FeedbackStartsAtThePlainValueAfterAConfigAndGlidesToOnePointTwoTimesIt)
{
    // A constant input u0 with no feedback settles the output at L0 = G tanh (u0).
    // After a new config the chain still delivers L0 for one delay time, so the
    // value entering the chain in block k is tanh (u0 + fb_k L0), and it comes
    // out one delay later: the plateaus of the output give fb_k block by block.
    // (128-sample blocks leave the filters time to settle within each block.)
    constexpr float u0 = 0.2f;
    constexpr int32_t blockSize = 128;
    auto h = mfx::make (ModuleType::BucketDelay, rate, wet (0.5f, 0.0f), 120.0, blockSize);
    h->connectAudio (0).hold (u0);
    h->setCapture (false);
    h->runSeconds (3.0);
    h->setCapture (true);
    h->process();
    const double settled = h->output (0).back();
    const double filterGain = settled / std::tanh (static_cast<double> (u0));
    EXPECT_NEAR (filterGain, 1.0, 0.01);

    h->clearCaptured();
    h->setValue (feedbackIndex, 0.5f);
    h->applyConfig();
    h->runSeconds (0.7);
    const auto& out = h->output (0);

    const int64_t delay = 22050;
    for (int k = 0; k < 60; ++k)
    {
        const auto at = static_cast<size_t> (delay + blockSize * k + 110);
        const double y = out.at (at) / filterGain;
        const double fb = (std::atanh (y) - static_cast<double> (u0)) / settled;
        const double expected = 0.6 - 0.1 * std::pow (0.95, k + 1);
        EXPECT_NEAR (fb, expected, 0.002) << "block " << k;
    }
}

TEST (BucketDelay, WorkPerSampleStaysBoundedAtAnyRate)
{
    // At a rate where one sample is due 20,000 ticks or more, the chain is
    // filled at once: a constant still comes through at the filters' gain.
    for (double lowRate : { 50.0, 1000.0, 22050.0 })
    {
        auto h = mfx::make (ModuleType::BucketDelay, lowRate, wet (0.00001f));
        h->connectAudio (0).hold (0.5f);
        const auto start = std::chrono::steady_clock::now();
        h->run (200);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (seconds, 5.0) << lowRate;
        EXPECT_TRUE (allFinite (h->output (0))) << lowRate;
        EXPECT_NEAR (h->output (0).back(), std::tanh (0.5), 0.01) << lowRate;
    }
}

TEST (BucketDelay, ChannelsStayIndependent)
{
    auto h = mfx::make (ModuleType::BucketDelay, rate, wet (0.05f, 0.5f));
    mfx::play (*h, whiteNoise (4410, 3), {}, 44100);
    EXPECT_GT (rms (h->output (0)), 0.01);
    EXPECT_EQ (peak (h->output (1)), 0.0);
}
} // namespace bucket_delay_test
