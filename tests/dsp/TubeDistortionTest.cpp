// The tube distortion: silence, the input gain, the asymmetric tube curve
// and the mix limit.

#include "dsp/Distortions.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tube_distortion_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 48000.0;

enum Index
{
    mixIndex = 0,
    driveIndex = 1,
    crunchIndex = 2,
    lowCutIndex = 3,
    highCutIndex = 4,
    levelIndex = 5
};

mfx::Values wet (float drive, float crunch)
{
    return { { mixIndex, 1.0f },      { levelIndex, 1.0f },        { driveIndex, drive },
             { crunchIndex, crunch }, { lowCutIndex, 6.0f },       { highCutIndex, 18000.0f } };
}

// Runs the module for a while on silence so the smoothed drive and crunch
// settle, then plays the signal.
std::vector<float> settledResponse (const mfx::Values& values, std::vector<float> in)
{
    auto h = mfx::make (ModuleType::TubeDistortion, rate, values);
    h->setCapture (false);
    h->runSeconds (1.0);
    h->setCapture (true);
    const auto length = static_cast<int64_t> (in.size());
    mfx::play (*h, std::move (in), {}, length);
    return h->output (0);
}
} // namespace

TEST (TubeDistortion, SilenceGivesExactlyZero)
{
    for (float drive : { 0.0f, 0.5f, 10.0f })
        for (float crunch : { 0.0f, 1.0f, 10.0f })
        {
            auto h = mfx::make (ModuleType::TubeDistortion, rate, wet (drive, crunch));
            h->run (200);
            EXPECT_EQ (peak (h->output (0)), 0.0) << drive << " " << crunch;
            EXPECT_EQ (peak (h->output (1)), 0.0) << drive << " " << crunch;
        }
}

TEST (TubeDistortion, DriveZeroStillAppliesAGainOf1Point01)
{
    // With a steep curve (crunch 10 at the smallest drive gives k = 400) small
    // signals above the working point pass the tube curve unchanged, so the
    // small-signal gain is the input gain, drive + 1.
    const double f = 1000.0, amplitude = 0.01;
    const auto in = sine (f, rate, 24000, amplitude);
    const auto atZero = settledResponse (wet (0.0f, 10.0f), in);
    const auto gain = responseAt (in, atZero, f, rate, 4800).gain;
    EXPECT_NEAR (gain, 1.01, 0.002);

    EXPECT_EQ (maxDifference (atZero, settledResponse (wet (0.01f, 10.0f), in)), 0.0);
    EXPECT_GT (maxDifference (atZero, settledResponse (wet (0.02f, 10.0f), in)), 1e-5);
}

TEST (TubeDistortion, PositiveInputsPassAndNegativeOnesFlatten)
{
    // Steps into the curve with k = 10 (crunch 0.25 at the smallest drive),
    // read 40 samples later: past the high cut's overshoot, with the low cut
    // having taken a known small part away. Undoing the soft clip and that
    // part gives the tube curve's output y for x = 1.01 x the step.
    auto afterStep = [] (float crunch, float level) {
        const auto out = settledResponse (wet (0.0f, crunch), step (2000, 100, level));
        return static_cast<double> (out[140]);
    };
    auto undoSoftClip = [] (double s) {
        double lo = -1.0e3, hi = 1.0e3;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (softClip (static_cast<float> (mid)) < s ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    // A small step on a steep curve (crunch 10: k = 400) passes the curve
    // unchanged: it shows what the cuts leave of a step after 40 samples.
    const double cutsKeep = undoSoftClip (afterStep (10.0f, 0.05f)) / (1.01 * 0.05);
    EXPECT_NEAR (cutsKeep, 0.95, 0.03);

    const double floor = -0.2 / (1.0 + std::exp (-2.0));   // q / (1 + e^(kq))
    for (float level : { 2.0f, 5.0f, 10.0f })
    {
        const double x = 1.01 * level;
        const double up = undoSoftClip (afterStep (0.25f, level)) / cutsKeep;
        EXPECT_GE (up / x, 1.0) << level;
        EXPECT_LE (up / x, 1.03) << level;   // almost linear
        const double down = undoSoftClip (afterStep (0.25f, -level)) / cutsKeep;
        EXPECT_NEAR (down, floor, 0.005) << level;   // flattened
    }
}

TEST (TubeDistortion, MixModulatedAboveOneActsAsOne)
{
    const auto in = sine (440.0, rate, 24000, 0.5);
    auto run = [&in] (float modulation) {
        auto h = mfx::make (ModuleType::TubeDistortion, rate, { { mixIndex, 0.6f } });
        h->connectControl (6).hold (modulation);
        mfx::play (*h, in, in, static_cast<int64_t> (in.size()));
        return h->output (0);
    };
    const auto doubled = run (1.0f);
    EXPECT_EQ (maxDifference (doubled, run (3.0f)), 0.0);
    EXPECT_EQ (maxDifference (doubled, run (1.0e9f)), 0.0);
    EXPECT_GT (maxDifference (doubled, run (0.0f)), 1e-3);
}

TEST (TubeDistortion, AHighCutBelowTheLowCutLeavesOnlyTheOverlap)
{
    // Both sections at once: a band around the cuts passes, far outside it
    // nothing does.
    auto gainAt = [] (double f, float low, float high) {
        const auto in = sine (f, rate, 48000, 0.01);
        auto values = wet (0.0f, 10.0f);
        values.push_back ({ lowCutIndex, low });
        values.push_back ({ highCutIndex, high });
        return responseAt (in, settledResponse (values, in), f, rate, 24000).gainDb;
    };
    EXPECT_LT (gainAt (50.0, 2000.0f, 200.0f), -30.0);
    EXPECT_LT (gainAt (20000.0, 2000.0f, 200.0f), -30.0);
    EXPECT_NEAR (gainAt (1000.0, 6.0f, 18000.0f), toDb (1.01), 0.05);
}
} // namespace tube_distortion_test
