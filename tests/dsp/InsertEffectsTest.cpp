// FuzzDistortion, OverDrive, Crusher and RingMod measured through the test kit.

#include "dsp/Distortions.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace insert_effects_test
{
using namespace dspkit;
using namespace voicefx;

namespace
{
// The sample rate for every render and harness here. The measured values below assume it, for
// example the 4410-sample settling offset, which is 0.05 s at this rate.
constexpr double rate = 88200.0;

// Fuzz and overdrive share their parameter layout.
enum DriveParameter
{
    // Parameter indices as the setup helpers pass them to setValues. Every wet setup puts mix and
    // vol at 1, so only the drive and tone change between tests.
    driveMix = 0,
    driveAmount = 1,
    driveTone = 2,
    driveVol = 3
};

enum CrusherParameter
{
    // Bit crush 0.5 gives 256 steps, and 1 leaves one step. Rate crush 0 takes every sample, and 1
    // holds each one for 64 samples.
    crusherMix = 0,
    bitCrush = 1,
    rateCrush = 2,
    crusherVol = 3
};

enum RingModParameter
{
    ringMix = 0,
    sineFreq = 1,
    ringAmount = 2,
    ringVol = 3
};

// Each setup returns a lambda that captures its values by copy, so it can be handed to render or
// applied to a harness directly.
Setup wetDrive (float amount, float tone)
{
    return [=] (ModuleHarness& h) { setValues (h, { { driveMix, 1.0f }, { driveAmount, amount }, { driveTone, tone }, { driveVol, 1.0f } }); };
}

Setup wetCrusher (float bits, float rateValue)
{
    return [=] (ModuleHarness& h) { setValues (h, { { crusherMix, 1.0f }, { bitCrush, bits }, { rateCrush, rateValue }, { crusherVol, 1.0f } }); };
}

Setup wetRing (float frequency, float amount)
{
    return [=] (ModuleHarness& h) { setValues (h, { { ringMix, 1.0f }, { sineFreq, frequency }, { ringAmount, amount }, { ringVol, 1.0f } }); };
}

// clipRange is the largest sample-to-sample jump expected when a loud sine swings from one clip
// level to the other.
const struct DriveKind
{
    int32_t type;
    const char* name;
    float clipRange;
} driveKinds[] = { { ModuleType::FuzzDistortion, "FuzzDistortion", 0.56f }, { ModuleType::OverDrive, "OverDrive", 0.7f } };

// The largest absolute difference between neighbouring samples, taken in double. It is 0 for fewer
// than two samples.
double largestJump (const std::vector<float>& x)
{
    double jump = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
        jump = std::max (jump, std::fabs (static_cast<double> (x[i]) - x[i - 1]));
    return jump;
}
} // namespace

//==============================================================================
// Fuzz and overdrive

// A loud 100 Hz sine crosses the whole clip range within one sample; the
// follower moves too slowly to matter there.
TEST (FuzzAndOverdrive, LoudInputJumpsAcrossTheClipRange)
{
    for (const auto& k : driveKinds)
    {
        // The sine has amplitude 100 and lasts one second. It is far above the clip, so the
        // largest jump is the clip range, with a 1 % tolerance.
        const auto out = render (k.type, rate, sine (100.0, rate, static_cast<int64_t> (rate), 100.0), wetDrive (1.0f, 0.01f));
        EXPECT_NEAR (largestJump (out), k.clipRange, 0.01 * k.clipRange) << k.name;
    }
}

TEST (FuzzAndOverdrive, ConstantInputDecaysToZero)
{
    for (const auto& k : driveKinds)
    {
        const auto out = render (k.type, rate, constant (static_cast<int64_t> (rate), 0.02f), wetDrive (0.5f, 0.5f));
        // A constant 0.02 input must show in the first 64 samples and must fall below 1e-4 by the
        // last 64.
        EXPECT_GT (peak (out, 0, 64), 0.01) << k.name;
        EXPECT_LT (peak (out, out.size() - 64), 1e-4) << k.name;
    }
}

TEST (FuzzDistortion, FollowerCoefficient)
{
    ModuleHarness h (ModuleType::FuzzDistortion, rate);
    wetDrive (0.5f, 0.5f) (h);
    h.activate();
    h.process();
    // Pinned for 88200 Hz with drive and tone at 0.5, to within 1e-7.
    EXPECT_NEAR (h.as<FuzzDistortion>()->getFollowerCoefficient(), 0.9945846, 1e-7);
}

// Below the clip the tone crossfades from the flat allpass to the low shelf.
TEST (FuzzAndOverdrive, ToneRaisesTheLowEnd)
{
    const struct
    {
        double frequency;
        double db;
    } points[] = { { 300.0, 8.5 }, { 1000.0, 3.0 }, { 10000.0, -0.2 } };
    for (const auto& k : driveKinds)
        for (const auto& p : points)
        {
            const double full = sineGainDb (k.type, rate, p.frequency, 0.25, wetDrive (0.01f, 1.0f), 0.5, 0.2);
            const double none = sineGainDb (k.type, rate, p.frequency, 0.25, wetDrive (0.01f, 0.01f), 0.5, 0.2);
            EXPECT_NEAR (full - none, p.db, 0.5) << k.name << " at " << p.frequency;
        }
}

TEST (FuzzDistortion, DriveAndToneBelowTheMinimumActAsIt)
{
    const auto input = sine (440.0, rate, 64 * 50, 0.5);
    const auto reference = render (ModuleType::FuzzDistortion, rate, input, wetDrive (0.01f, 0.01f));
    // Zero, negative and NaN values must give exactly the output of the 0.01 minimum, a difference
    // of 0.0.
    for (float value : { 0.0f, -1.0f, -1e9f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (maxDifference (render (ModuleType::FuzzDistortion, rate, input, wetDrive (value, value)), reference), 0.0) << value;
}

// The fuzz takes a new drive at the next block; the overdrive glides 0.5 %
// of the distance per block. A tone of four cycles per block, below the
// clip, shows the drive block by block.
TEST (FuzzAndOverdrive, DriveChangesJumpOrGlide)
{
    for (const auto& k : driveKinds)
    {
        ModuleHarness h (k.type, rate);
        wetDrive (0.002f, 0.01f) (h);
        h.setValue (driveAmount, 0.2f);
        // Configured at 0.2, so the drive stands at 0.2 before the change. The expected overdrive
        // drive after one block, 0.204, depends on this.
        h.applyConfig();
        h.activate();
        // rate x 4 / 64 = 5512.5 Hz, four cycles per 64-sample block. The amplitude 0.01 stays
        // below the clip.
        h.connectAudio (0).play (sineFunction (rate * 4.0 / 64.0, rate, 0.01));
        h.run (50);
        // The RMS of the last 64 samples, which is the last block.
        const double before = rms (h.output (0), h.output (0).size() - 64);
        h.setValue (driveAmount, 1.0f);
        h.process();
        const double after = rms (h.output (0), h.output (0).size() - 64);
        if (k.type == ModuleType::FuzzDistortion)
            EXPECT_NEAR (after / before, 5.0, 0.05) << k.name;
        else
        {
            EXPECT_NEAR (h.as<OverDrive>()->getDrive(), 0.2 + 0.005 * 0.8, 1e-6);
            // 0.2 + 0.005 x (1 - 0.2) = 0.204, so the level rises by 1.02. After 200 blocks the
            // drive is 1 - 0.8 x 0.995^200, about 0.706.
            EXPECT_NEAR (after / before, 0.204 / 0.2, 0.01) << k.name;
            h.run (199);
            EXPECT_NEAR (h.as<OverDrive>()->getDrive(), 1.0 - 0.8 * std::pow (0.995, 200.0), 1e-6);
        }
    }
}

//==============================================================================
// Crusher

TEST (Crusher, QuantisesByTruncation)
{
    const struct
    {
        float bits;
        float in;
        float out;
    } cases[] = { { 0.5f, 0.3f, 0.296875f }, { 0.5f, -0.3f, -0.296875f }, { 0.5f, 0.999f, 0.99609375f }, { 1.0f, 0.999f, 0.0f },
                  { 1.0f, -0.999f, 0.0f }, { 1.0f, 1.5f, 1.0f }, { 0.0f, 1e5f, 1e5f }, { 0.0f, -1e5f, -1e5f }, { 0.5f, 1e5f, 1e5f } };
    for (const auto& c : cases)
    {
        const auto out = render (ModuleType::Crusher, rate, constant (64 * 4, c.in), wetCrusher (c.bits, 0.0f));
        // Four blocks of a constant input, with the last sample compared exactly.
        EXPECT_EQ (out.back(), c.out) << c.bits << " " << c.in;
    }

    ModuleHarness h (ModuleType::Crusher, rate);
    wetCrusher (0.5f, 0.0f) (h);
    h.activate();
    h.process();
    EXPECT_EQ (h.as<Crusher>()->getSteps(), 256.0f);
}

namespace
{
// Lengths of the runs of equal samples.
std::vector<size_t> runLengths (const std::vector<float>& x, size_t from, size_t to)
{
    std::vector<size_t> runs;
    // The first run starts at x[from]. A run is pushed only when a different sample ends it, so
    // the run still open at `to` is never included. Fewer than two samples give no runs.
    size_t length = 1;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i] == x[i - 1])
            ++length;
        else
        {
            runs.push_back (length);
            length = 1;
        }
    }
    return runs;
}
} // namespace

TEST (Crusher, RateCrushHoldsUpTo64Samples)
{
    const auto noise = whiteNoise (64 * 200, 11, 0.9f);
    const auto held = render (ModuleType::Crusher, rate, noise, wetCrusher (0.0f, 1.0f));
    const auto runs = runLengths (held, 0, held.size());
    ASSERT_GT (runs.size(), 100u);
    // runs[0] and the last completed run are skipped. Every run between them must be exactly 64
    // samples, one hold per block.
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        ASSERT_EQ (runs[i], 64u) << "run " << i;

    const auto every = render (ModuleType::Crusher, rate, noise, wetCrusher (0.0f, 0.0f));
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ (every[i], std::trunc (noise[i] * 65536.0f) / 65536.0f) << i;
}

// A minute of capturing every sample must not delay the hold once the rate
// crush is raised.
TEST (Crusher, HoldWorksSoonAfterALongTimeAtRateZero)
{
    ModuleHarness h (ModuleType::Crusher, rate);
    wetCrusher (0.0f, 0.0f) (h);
    h.activate();
    // 62 seconds of noise cover the 60 seconds that are not captured and the 10 blocks that are.
    h.connectAudio (0).play (whiteNoise (h.blocksFor (62.0) * 64, 12, 0.9f));
    h.setCapture (false);
    h.runSeconds (60.0);
    h.setCapture (true);
    h.setValue (rateCrush, 1.0f);
    h.run (10);
    const auto runs = runLengths (h.output (0), 0, h.output (0).size());
    // A run longer than one sample shows the hold began within the 10 blocks, 640 samples, after
    // rate crush was raised.
    EXPECT_GT (*std::max_element (runs.begin(), runs.end()), 1u);
}

//==============================================================================
// RingMod

TEST (RingMod, AmountBlendsFromGainToRingModulation)
{
    const struct
    {
        float amount;
        double dcLevel;
        double sineLevel;
    } cases[] = { { 0.0f, 1.2, 0.0 }, { 1.0f, 0.0, 0.5 }, { 0.5f, 0.55, 0.275 } };
    for (const auto& c : cases)
    {
        const auto out = render (ModuleType::RingMod, rate, constant (static_cast<int64_t> (rate / 2), 1.0f), wetRing (441.0f, c.amount));
        const size_t from = 4410;
        EXPECT_NEAR (dc (out, from), c.dcLevel, 1e-3) << c.amount;
        EXPECT_NEAR (responseToSine (out, 441.0, rate, 0.0, 1.0, from).gain, c.sineLevel, 1e-3) << c.amount;
        if (c.sineLevel > 0.0)
        {
            // The expected DC is removed before counting zero crossings, which must give 441 Hz to
            // within 0.05 Hz.
            std::vector<float> ac (out.begin() + static_cast<std::ptrdiff_t> (from), out.end());
            for (auto& v : ac)
                v = static_cast<float> (v - c.dcLevel);
            EXPECT_NEAR (frequencyByZeroCrossings (ac, rate), 441.0, 0.05) << c.amount;
        }
    }
}

// Input 2 scales "Amount" (x (1 + input), limited to 0..1); a non-finite
// input counts as none.
TEST (RingMod, InputTwoScalesTheAmount)
{
    const struct
    {
        float amount, modulation;
        double dcLevel, sineLevel;
    } cases[] = { { 0.5f, 1.0f, 0.0, 0.5 },
                  { 0.5f, -1.0f, 1.2, 0.0 },
                  { 0.5f, 0.5f, 0.2625, 0.39375 },
                  { 0.8f, 4.0f, 0.0, 0.5 },
                  { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.55, 0.275 } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::RingMod, rate);
        wetRing (441.0f, c.amount) (h);
        h.activate();
        h.connectAudio (0).hold (1.0f);
        h.connectControl (2).hold (c.modulation);
        h.runSeconds (0.5);
        const auto& out = h.output (0);
        const size_t from = 4410;
        SCOPED_TRACE (testing::Message() << c.amount << " x (1 + " << c.modulation << ")");
        EXPECT_NEAR (dc (out, from), c.dcLevel, 1e-3);
        EXPECT_NEAR (responseToSine (out, 441.0, rate, 0.0, 1.0, from).gain, c.sineLevel, 1e-3);
    }
}

TEST (RingMod, TwelveSemitonesDoubleTheFrequency)
{
    double measured[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        ModuleHarness h (ModuleType::RingMod, rate);
        wetRing (300.0f, 1.0f) (h);
        h.activate();
        h.connectAudio (0).hold (1.0f);
        // Control input 1 gets 0 semitones and then 12. The measured ratio of 1.9999979 is held to
        // within 1e-4.
        h.connectControl (1).hold (12.0f * static_cast<float> (k));
        h.runSeconds (2.0);
        measured[k] = frequencyByZeroCrossings (h.output (0), rate, 64);
    }
    EXPECT_NEAR (measured[1] / measured[0], 1.9999979, 1e-4);
}

TEST (RingMod, HugeFrequenciesStayFiniteAndCheap)
{
    const struct
    {
        float frequency;
        float semitones;
    } cases[] = { { 1e9f, 0.0f }, { std::numeric_limits<float>::infinity(), 0.0f }, { 4000.0f, 192.0f }, { 1e9f, 192.0f },
                  { -1e9f, 192.0f }, { 3e38f, 192.0f } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::RingMod, rate);
        wetRing (c.frequency, 0.7f) (h);
        h.activate();
        h.connectAudio (0).play (whiteNoise (64 * 2000, 2, 1.0f));
        h.connectControl (1).hold (c.semitones);
        const auto start = std::chrono::steady_clock::now();
        // 2000 blocks, 128000 samples, timed on the steady clock. Only the processing is timed.
        h.run (2000);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE (allFinite (h.output (0))) << c.frequency << " " << c.semitones;
        // The peak may not exceed 1.2, the largest gain measured above, with a margin of 0.01 %.
        EXPECT_LE (peak (h.output (0)), 1.2 * 1.0001) << c.frequency << " " << c.semitones;
        EXPECT_LT (seconds, 2.0) << c.frequency << " " << c.semitones;
        EXPECT_TRUE (std::isfinite (h.as<RingMod>()->getPhase())) << c.frequency << " " << c.semitones;
    }
}
} // namespace insert_effects_test
