// The echo family: timing, levels, glide, sync, feedback path and the reads
// near the write position. Times at 48 kHz with 32-sample blocks.

#include "dsp/Delays.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace echo_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 48000.0;
// Onsets use a threshold: the single-precision read position leaves a tiny
// precursor one sample early.
constexpr double onsetThreshold = 0.01;

namespace EchoIndex
{
enum { mix = 0, lowCut = 1, highCut = 2, time = 3, feedback = 4, sync = 5, level = 6 };
}
namespace TwinIndex
{
enum { mix = 0, time1 = 1, time2 = 2, feedback = 3, lowCut = 4, highCut = 5, sync = 6, level = 7 };
}

// Wet only, full level, open cuts, no feedback: the echo of a click is the
// click itself.
mfx::Values echoWet (float seconds, float feedback = 0.0f)
{
    return { { EchoIndex::mix, 1.0f }, { EchoIndex::level, 1.0f }, { EchoIndex::lowCut, 6.0f },
             { EchoIndex::highCut, 18000.0f }, { EchoIndex::time, seconds }, { EchoIndex::feedback, feedback },
             { EchoIndex::sync, 0.0f } };
}

mfx::Values twinWet (float time1, float time2, float feedback = 0.0f)
{
    return { { TwinIndex::mix, 1.0f }, { TwinIndex::level, 1.0f }, { TwinIndex::lowCut, 6.0f },
             { TwinIndex::highCut, 18000.0f }, { TwinIndex::time1, time1 }, { TwinIndex::time2, time2 },
             { TwinIndex::feedback, feedback }, { TwinIndex::sync, 0.0f } };
}

// A time stamp: the input's value tells when it entered, so the wet output
// of a feedback-free echo reads the delay at every sample (the four-point
// read is exact on a straight line).
constexpr double stampSlope = 1.0e-5;
std::vector<float> timeStamps (int64_t length)
{
    std::vector<float> x (static_cast<size_t> (length));
    for (int64_t n = 0; n < length; ++n)
        x[static_cast<size_t> (n)] = static_cast<float> (static_cast<double> (n) * stampSlope);
    return x;
}

double delayFromStamp (const std::vector<float>& out, int64_t n, double gain)
{
    return static_cast<double> (n) - static_cast<double> (out[static_cast<size_t> (n)]) / gain / stampSlope;
}
} // namespace

//==============================================================================
// Echo

TEST (Echo, ClickReturnsAfterTheTimeOnTheLeftAnd1Point5MsLaterOnTheRight)
{
    auto h = mfx::make (ModuleType::Echo, rate, echoWet (0.1f));
    mfx::play (*h, impulse (1), impulse (1), 6000);

    const auto& left = h->output (0);
    const auto& right = h->output (1);
    EXPECT_EQ (onsetIndex (left, onsetThreshold, 1), 4800);
    EXPECT_EQ (onsetIndex (right, onsetThreshold, 1), 4872);
    EXPECT_NEAR (peak (left, 4790, 20), 0.99, 1e-4);
    EXPECT_NEAR (peak (right, 4862, 20), 1.0, 1e-4);
    EXPECT_NEAR (peak (left, 4790, 20) / peak (right, 4862, 20), 0.99, 1e-6);
}

TEST (Echo, SyncedTimesFollowTheTempo)
{
    struct Case
    {
        float normalised;
        double tempo;
        int64_t expectedOnset;   // samples
    };
    const Case cases[] = {
        { 0.0f, 120.0, 48000 },   // 2 beats: 1.0 s
        { 1.0f, 120.0, 375 },     // 1/64 beat: 7.8125 ms
        { 0.5f, 120.0, 3429 },    // 1/7 beat: 71.43 ms (3428.57 samples, first sample past it)
        { 1.0f, 60.0, 750 },
    };
    for (const auto& c : cases)
    {
        auto h = mfx::make (ModuleType::Echo, rate, {}, c.tempo);
        for (const auto& [index, value] : echoWet (0.3f))
            h->setValue (index, value);
        h->setValue (EchoIndex::sync, 1.0f);
        h->setNormalisedValue (EchoIndex::time, c.normalised);
        h->applyConfig();
        mfx::play (*h, impulse (1), {}, c.expectedOnset + 200);
        EXPECT_NEAR (static_cast<double> (onsetIndex (h->output (0), 0.3, 1)), static_cast<double> (c.expectedOnset), 1.0)
            << c.normalised << " at " << c.tempo;
    }
}

TEST (Echo, ATimeStepGlidesAndANewConfigJumps)
{
    // 0.1 s to 1 s: after 48,000 samples 1 - (1 - 0.00005)^48000 = 90.93 % of the way.
    auto h = mfx::make (ModuleType::Echo, rate, echoWet (0.1f));
    h->setValue (EchoIndex::time, 1.0f);   // a parameter change reaches the next block without a snap
    mfx::play (*h, timeStamps (60000), {}, 48000);
    const double d = delayFromStamp (h->output (0), 47999, 0.99) / rate;
    EXPECT_NEAR ((d - 0.1) / 0.9, 0.9093, 5e-4);

    // The same change handed over as a new config jumps at once.
    auto j = mfx::make (ModuleType::Echo, rate, echoWet (0.1f));
    j->setValue (EchoIndex::time, 1.0f);
    j->applyConfig();
    mfx::play (*j, timeStamps (60000), {}, 52000);
    EXPECT_NEAR (delayFromStamp (j->output (0), 48100, 0.99), 48000.0, 0.05);
    EXPECT_NEAR (delayFromStamp (j->output (0), 51999, 0.99), 48000.0, 0.05);
}

TEST (Echo, RepeatsNeverGrowWithFullFeedbackAndOpenCuts)
{
    // softClip never raises a magnitude and the sections never gain: each
    // repeat of a smooth pulse peaks at most as high as the one before, and
    // carries at most its energy. (A single-sample click would show its
    // sample peak wobbling as the filters move it across the sample grid.)
    std::vector<float> pulse (64);
    for (size_t i = 0; i < pulse.size(); ++i)
        pulse[i] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979 * static_cast<double> (i) / 64.0));

    // Repeats far enough apart that the low cut's tail has died between them.
    constexpr int period = 24000;
    auto h = mfx::make (ModuleType::Echo, rate, echoWet (0.5f, 1.0f));
    mfx::play (*h, pulse, {}, period * 13);
    const auto& left = h->output (0);
    auto energy = [&left] (int k) {
        const double r = rms (left, static_cast<size_t> (period * k - 100), 1000);
        return r * r * 1000.0;
    };
    double previousEnergy = energy (1);
    double previousPeak = peak (left, period - 100, 1000);
    EXPECT_NEAR (previousPeak, 0.99, 1e-3);
    for (int k = 2; k <= 12; ++k)
    {
        const double e = energy (k);
        const double p = peak (left, static_cast<size_t> (period * k - 100), 1000);
        EXPECT_LE (e, previousEnergy) << "repeat " << k;
        EXPECT_LE (p, previousPeak) << "repeat " << k;
        EXPECT_GT (p, 0.2) << "repeat " << k;   // full feedback: the repeats go on
        previousEnergy = e;
        previousPeak = p;
    }
}

TEST (Echo, ReadsNeverComeCloserThanTwoSamples)
{
    // 0.00001 s is half a sample at 48 kHz: the left echo comes 2 samples late.
    auto h = mfx::make (ModuleType::Echo, rate, echoWet (0.00001f));
    mfx::play (*h, impulse (1), impulse (1), 200);
    EXPECT_EQ (onsetIndex (h->output (0), onsetThreshold, 1), 2);
    EXPECT_NEAR (h->output (0)[2], 0.99, 1e-6);
    EXPECT_EQ (peak (h->output (0), 0, 2), 0.0);
    // 0.00151 s = 72.48 samples: the four-point read spreads the click over
    // the samples around it; the main part arrives at 72.
    EXPECT_EQ (onsetIndex (h->output (1), 0.3, 1), 72);

    // A 1 s burst, then silence: nothing comes back one line length later.
    auto g = mfx::make (ModuleType::Echo, rate, { { EchoIndex::mix, 1.0f }, { EchoIndex::level, 1.0f },
                                                  { EchoIndex::time, 0.00001f }, { EchoIndex::feedback, 0.5f } });
    mfx::play (*g, whiteNoise (48000, 3), whiteNoise (48000, 4), EchoLines::length + 60000);
    EXPECT_GT (rms (g->output (0), 0, 48000), 0.1);
    EXPECT_LT (peak (g->output (0), 48000 + 20000), 1e-9);
    EXPECT_LT (peak (g->output (1), 48000 + 20000), 1e-9);
}

TEST (Echo, FeedbackInputScalesTheFeedback)
{
    auto repeatsWith = [] (float feedback, float modulation) {
        auto h = mfx::make (ModuleType::Echo, rate, echoWet (0.05f, feedback));
        h->connectControl (3).hold (modulation);
        mfx::play (*h, impulse (1), {}, 2400 * 6);
        return h->output (0);
    };

    const auto removed = repeatsWith (0.5f, -1.0f);
    EXPECT_NEAR (peak (removed, 2300, 200), 0.99, 1e-4);   // the first echo leaves the line unfiltered
    EXPECT_EQ (peak (removed, 2600), 0.0);

    const auto doubled = repeatsWith (0.5f, 1.0f);
    const auto full = repeatsWith (1.0f, 0.0f);
    EXPECT_GT (peak (doubled, 4700), 0.1);
    EXPECT_EQ (maxDifference (doubled, full), 0.0);

    // The plain value is limited to 0..1 as well.
    EXPECT_EQ (maxDifference (repeatsWith (5.0f, 0.0f), full), 0.0);
}

TEST (Echo, OutputVolAboveOneGlidesDownToOne)
{
    auto h = mfx::make (ModuleType::Echo, rate, { { EchoIndex::mix, 1.0f }, { EchoIndex::level, 1.2f },
                                                  { EchoIndex::time, 0.001f }, { EchoIndex::feedback, 0.0f },
                                                  { EchoIndex::lowCut, 6.0f }, { EchoIndex::highCut, 18000.0f } });
    h->connectAudio (1).hold (0.5f);
    h->run (1500);   // 1 s
    // The right echo of a constant is the constant times the level, which
    // starts at 1.2 and moves 0.005 of the way to 1 per block.
    for (int n : { 200, 1000, 5000 })
        EXPECT_NEAR (h->output (1)[static_cast<size_t> (n)] / 0.5, 1.0 + 0.2 * std::pow (0.995, n / 32 + 1), 1e-5) << n;
    EXPECT_NEAR (h->output (1).back() / 0.5, 1.0, 1e-3);
}

//==============================================================================
// DoubleEcho

TEST (DoubleEcho, EqualTimesGiveEqualSidesWithTheLeftOnePercentQuieter)
{
    auto h = mfx::make (ModuleType::DoubleEcho, rate, twinWet (0.1f, 0.1f));
    mfx::play (*h, impulse (1), impulse (1), 6000);
    EXPECT_EQ (onsetIndex (h->output (0), onsetThreshold, 1), 4800);
    EXPECT_EQ (onsetIndex (h->output (1), onsetThreshold, 1), 4800);
    EXPECT_NEAR (peak (h->output (0), 4790, 20) / peak (h->output (1), 4790, 20), 0.99, 1e-6);

    auto k = mfx::make (ModuleType::DoubleEcho, rate, twinWet (0.1f, 0.05f));
    mfx::play (*k, impulse (1), impulse (1), 6000);
    EXPECT_EQ (onsetIndex (k->output (0), onsetThreshold, 1), 4800);
    EXPECT_EQ (onsetIndex (k->output (1), onsetThreshold, 1), 2400);
}

TEST (DoubleEcho, TwelveSemitonesDoubleTwoSecondsUpToTheLineLength)
{
    struct Case
    {
        int32_t type;
        double rate;
        double expectedSamples;
    };
    const Case cases[] = {
        { ModuleType::DoubleEcho, 48000.0, 48000.0 * 2.0 * 1.9999979 },
        { ModuleType::DoubleEcho, 72000.0, 72000.0 * 2.0 * 1.9999979 },
        { ModuleType::DoubleEcho, 96000.0, static_cast<double> (EchoLines::length) },
        { ModuleType::PingPongEcho, 48000.0, 96000.0 },   // the ping-pong echo stays at 2 s
    };
    for (const auto& c : cases)
    {
        auto h = mfx::make (c.type, c.rate, twinWet (2.0f, 2.0f));
        // Time1 of the double echo is input 2, PongTime of the ping-pong echo input 3.
        h->connectControl (c.type == ModuleType::DoubleEcho ? 2 : 3).hold (12.0f);
        h->setCapture (false);
        h->runSeconds (13.0);   // the glide settles
        h->setCapture (true);
        mfx::play (*h, impulse (1), {}, static_cast<int64_t> (c.expectedSamples) + 300);
        const auto onset = onsetIndex (h->output (0), 0.3);
        ASSERT_GE (onset, 0) << c.rate;
        EXPECT_NEAR (static_cast<double> (onset), c.expectedSamples, 1.0) << c.type << " at " << c.rate;
    }
}

//==============================================================================
// PingPongEcho

TEST (PingPongEcho, ALeftClickGivesExactlyTwoEchoesWithoutFeedback)
{
    // PongTime 0.1 s (left line), Ping_Time 0.05 s (right line).
    auto h = mfx::make (ModuleType::PingPongEcho, rate, twinWet (0.1f, 0.05f));
    mfx::play (*h, impulse (1), {}, 20000);
    const auto& left = h->output (0);
    const auto& right = h->output (1);

    EXPECT_EQ (onsetIndex (left, onsetThreshold, 1), 4800);
    EXPECT_NEAR (peak (left, 4790, 20), 1.0, 1e-4);   // no 0.99 on the ping-pong's left
    EXPECT_EQ (onsetIndex (right, onsetThreshold, 1), 7200);
    EXPECT_GT (peak (right, 7190, 40), 0.5);           // filtered once, at open cuts nearly a click

    // Nothing more: no return to the left after PongTime + Ping_Time +
    // PongTime, no second pass on the right.
    EXPECT_LT (peak (left, 4900), 1e-6);
    EXPECT_LT (peak (right, 14000), 1e-4);
}

TEST (PingPongEcho, TheRightInputIsHeardOnlyDry)
{
    auto h = mfx::make (ModuleType::PingPongEcho, rate, { { TwinIndex::mix, 0.5f }, { TwinIndex::level, 1.0f },
                                                          { TwinIndex::feedback, 0.7f }, { TwinIndex::sync, 0.0f },
                                                          { TwinIndex::time1, 0.01f }, { TwinIndex::time2, 0.02f } });
    const auto in = whiteNoise (48000, 9);
    mfx::play (*h, {}, in, 48000);
    EXPECT_LT (peak (h->output (0)), 1e-12);
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR (h->output (1)[n], 0.999 * in[n], 1e-6) << n;
}

TEST (PingPongEcho, DefaultsAreSynced)
{
    // Both times at normalised 0.5 pick 1/7 beat: 71.43 ms at 120 BPM.
    ModuleHarness h (ModuleType::PingPongEcho, rate, 32);
    h.setDefaults();
    h.setValue (TwinIndex::mix, 1.0f);
    h.setValue (TwinIndex::level, 1.0f);
    h.setValue (TwinIndex::lowCut, 6.0f);
    h.setValue (TwinIndex::highCut, 18000.0f);
    h.applyConfig();
    h.activate();
    EXPECT_EQ (h.config().getValue (TwinIndex::sync), 0.5f);
    mfx::play (h, impulse (1), {}, 10000);
    const double beat = 0.5 * 48000.0 / 7.0;
    EXPECT_NEAR (static_cast<double> (onsetIndex (h.output (0), 0.3, 1)), beat, 1.0);
    EXPECT_NEAR (static_cast<double> (onsetIndex (h.output (1), 0.1, 1)), 2.0 * beat, 2.0);
}

//==============================================================================
// The three together

TEST (EchoFamily, TempoOfZeroOrInfinityStaysFinite)
{
    for (int32_t type : { ModuleType::Echo, ModuleType::DoubleEcho, ModuleType::PingPongEcho })
        for (double tempo : { 0.0, std::numeric_limits<double>::infinity(), -120.0 })
        {
            auto h = mfx::make (type, rate, {}, tempo);
            h->setValue (type == ModuleType::Echo ? static_cast<int32_t> (EchoIndex::sync) : static_cast<int32_t> (TwinIndex::sync), 1.0f);
            h->applyConfig();
            mfx::play (*h, whiteNoise (20000, 2), whiteNoise (20000, 3), 20000);
            EXPECT_TRUE (allFinite (h->output (0)) && allFinite (h->output (1))) << type << " " << tempo;
        }
}

TEST (EchoFamily, SwitchingOnAgainStartsFromSilence)
{
    for (int32_t type : { ModuleType::Echo, ModuleType::DoubleEcho, ModuleType::PingPongEcho })
    {
        auto h = mfx::make (type, rate, type == ModuleType::Echo ? echoWet (0.1f, 0.8f) : twinWet (0.1f, 0.1f, 0.8f));
        // Twice: lines left silent are not zeroed again, and ones played
        // since must still be.
        for (int round = 0; round < 2; ++round)
        {
            h->clearCaptured();
            mfx::play (*h, whiteNoise (4800, 5 + round), whiteNoise (4800, 6 + round), 9600);
            ASSERT_GT (peak (h->output (0)), 0.01) << type;
            h->activate (0);
            h->activate (1);
            h->clearCaptured();
            h->run (400);
            EXPECT_LT (peak (h->output (0)), 1e-12) << type << " round " << round;
            EXPECT_LT (peak (h->output (1)), 1e-12) << type << " round " << round;
        }
    }
}
} // namespace echo_test
