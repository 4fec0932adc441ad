// MouthFilter (formant sections on the ladder model) and PhaserFilter (the
// allpass-stage chain), measured through the test kit.

#include "dsp/AllpassStage.h"
#include "dsp/Filters.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace formant_phaser_test
{
using namespace dspkit;
using namespace voicefx;

namespace
{
// Every measurement in this file runs at 88.2 kHz.
constexpr double rate = 88200.0;
constexpr double pi = 3.14159265358979323846;

enum MouthParameter
{
    inputMix = 0,
    shape1 = 1,
    shape2 = 2,
    shape3 = 3,
    shapeFader = 4,
    outVol = 5
};

enum PhaserParameter
{
    phaserMix = 0,
    phaserFreq = 1,
    phaserRes = 2,
    numNotches = 3,
    phaserVol = 4
};

// Wet only at full volume, all three shapes on one row.
Setup vowel (float row, float fader = 0.5f)
{
    return [=] (ModuleHarness& h)
    {
        // The fader is left at 0.5, but with all three shapes on the same row it makes no
        // difference.
        setValues (h, { { inputMix, 1.0f }, { shape1, row }, { shape2, row }, { shape3, row }, { shapeFader, fader }, { outVol, 1.0f } });
    };
}

Setup phaser (float mix, float frequency, float res)
{
    return [=] (ModuleHarness& h)
    {
        // The notch count is always 1 here; NotchCountAndInputTwoChangeNothing shows that other
        // counts give the same output.
        setValues (h, { { phaserMix, mix }, { phaserFreq, frequency }, { phaserRes, res }, { numNotches, 1.0f }, { phaserVol, 1.0f } });
    };
}

// Gains at frequencies spaced by a ratio from lo to hi.
struct Sweep
{
    // Parallel vectors: db[i] is the gain measured at frequency[i].
    std::vector<double> frequency, db;
};

// The frequency steps up geometrically from lo and stops below hi, so 150 to 3500 Hz at a ratio of
// 1.015 gives about 212 points, each a separate render of its own sine.
Sweep sweep (int32_t type, const Setup& setup, double lo, double hi, double ratio, double amplitude, double settle, double measure)
{
    Sweep s;
    for (double f = lo; f < hi; f *= ratio)
    {
        s.frequency.push_back (f);
        s.db.push_back (sineGainDb (type, rate, f, amplitude, setup, settle, measure));
    }
    return s;
}

// Frequencies of the local maxima (sign 1) or minima (sign -1).
std::vector<double> extrema (const Sweep& s, double sign)
{
    // Only points strictly above (or below) both neighbours count, so the two end points are never
    // reported, and a flat top of two equal readings is missed.
    std::vector<double> found;
    for (size_t i = 1; i + 1 < s.db.size(); ++i)
        if (sign * (s.db[i] - s.db[i - 1]) > 0.0 && sign * (s.db[i] - s.db[i + 1]) > 0.0)
            found.push_back (s.frequency[i]);
    return found;
}

bool hasNear (const std::vector<double>& found, double f, double tolerance)
{
    // The tolerance is relative: 0.06 accepts anything within 6 % of f.
    for (double x : found)
        if (std::fabs (x / f - 1.0) <= tolerance)
            return true;
    return false;
}
} // namespace

//==============================================================================
// MouthFilter

TEST (MouthFilter, VowelRowsPeakAtTheirFormants)
{
    const struct
    {
        float row;
        double formants[3];
    } cases[] = { { 2.0f, { 260.0, 2205.0, 2500.0 } }, { 5.0f, { 413.0, 1382.0, 2200.0 } } };
    for (const auto& c : cases)
    {
        // A small amplitude of 0.01 keeps the sections in their linear range; the 1.5 % step is
        // fine enough for the 6 % match below.
        const auto s = sweep (ModuleType::MouthFilter, vowel (c.row), 150.0, 3500.0, 1.015, 0.01, 0.4, 0.15);
        const auto peaks = extrema (s, 1.0);
        // Each expected formant needs a local maximum within 6 %; any extra peaks are allowed.
        for (double f : c.formants)
            EXPECT_TRUE (hasNear (peaks, f, 0.06)) << "row " << c.row << " formant " << f;
    }
}

TEST (MouthFilter, FaderMorphsThroughTheThreeShapes)
{
    const float rows[3] = { 2.0f, 5.0f, 7.0f };
    const struct
    {
        float fader;
        int32_t shape;
    } cases[] = { { 0.0f, 0 }, { 0.5f, 1 }, { 1.0f, 2 } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::MouthFilter, rate);
        setValues (h, { { inputMix, 0.5f }, { shape1, rows[0] }, { shape2, rows[1] }, { shape3, rows[2] }, { shapeFader, c.fader }, { outVol, 1.0f } });
        h.activate();
        // A few runs are enough: the section frequencies must already sit at the chosen shape's
        // formants.
        h.run (3);
        const auto row = static_cast<int32_t> (rows[c.shape]);
        // Each section frequency is checked against half of its table entry, within 0.2 %.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR (h.as<MouthFilter>()->getSectionFrequency (i), 0.5 * MouthFilter::VowelFormantTable[row][i],
                         0.002 * MouthFilter::VowelFormantTable[row][i])
                << "fader " << c.fader << " formant " << i;
    }

    // The middle of the fader sounds exactly as the second shape alone.
    const auto input = whiteNoise (64 * 100, 2, 0.1f);
    const auto morphed = render (ModuleType::MouthFilter, rate, input, [] (ModuleHarness& h)
                                 { setValues (h, { { inputMix, 1.0f }, { shape1, 2.0f }, { shape2, 5.0f }, { shape3, 7.0f }, { shapeFader, 0.5f }, { outVol, 1.0f } }); });
    // At fader 0.5 the morph must be bit-for-bit the second shape alone, with no blend of the
    // outer two left over.
    EXPECT_EQ (maxDifference (morphed, render (ModuleType::MouthFilter, rate, input, vowel (5.0f))), 0.0);
}

TEST (MouthFilter, EqualShapesMakeTheFaderInert)
{
    const auto input = whiteNoise (64 * 100, 6, 0.1f);
    const auto still = render (ModuleType::MouthFilter, rate, input, vowel (4.0f, 0.2f));

    ModuleHarness h (ModuleType::MouthFilter, rate);
    vowel (4.0f, 0.2f) (h);
    h.activate();
    h.connectAudio (0).play (input);
    // Control input 2 swings between -3 and +3, changing every block.
    h.connectControl (2).playPerBlock ([] (int64_t block) { return static_cast<float> (std::sin (0.3 * static_cast<double> (block)) * 3.0); });
    h.run (100);
    // All three shapes are row 4, so the swinging input must leave the output bit-identical to the
    // still run.
    EXPECT_EQ (maxDifference (h.output (0), still), 0.0);
}

// A value that is not finite counts as 0, like every parameter value.
TEST (MouthFilter, ShapeValuesOutsideTheTableUseItsEnds)
{
    const struct
    {
        float value;
        // Values of 8 and above use row 8; negative values use row 0; infinity and NaN count as 0
        // and so also use row 0; 3.99 is truncated to row 3.
        int32_t row;
    } cases[] = { { 8.0f, 8 }, { 9.0f, 8 }, { 1e9f, 8 }, { std::numeric_limits<float>::infinity(), 0 }, { -1.0f, 0 },
                  { -1e9f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { 3.99f, 3 } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::MouthFilter, rate);
        // Fader 0 selects the first shape, which holds the value under test.
        vowel (c.value, 0.0f) (h);
        h.setValue (shape2, c.value);
        h.activate();
        h.connectAudio (0).play (whiteNoise (640, 1));
        h.run (10);
        EXPECT_TRUE (allFinite (h.output (0))) << c.value;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR (h.as<MouthFilter>()->getSectionFrequency (i), 0.5 * MouthFilter::VowelFormantTable[c.row][i], 0.01)
                << c.value << " formant " << i;
    }
}

TEST (MouthFilter, HalfMixKeepsBothPathsAt0999)
{
    ModuleHarness h (ModuleType::MouthFilter, rate);
    vowel (3.0f) (h);
    h.setValue (inputMix, 0.5f);
    h.activate();
    h.process();
    EXPECT_FLOAT_EQ (h.as<MouthFilter>()->getDryGain(), 0.999f);
    EXPECT_FLOAT_EQ (h.as<MouthFilter>()->getWetGain(), 0.999f);
}

// No row rings on: after an impulse every one falls below 1e-12 within 3 s.
TEST (MouthFilter, EveryRowDecaysAfterAnImpulse)
{
    // Each row gets a 3 s impulse response: it must reach 1e-3 within the first 4410 samples (50
    // ms) and stay below 1e-12 over the last 4410.
    for (int32_t row = 0; row < MouthFilter::vowelRows; ++row)
    {
        const auto out = render (ModuleType::MouthFilter, rate, impulse (static_cast<int64_t> (3.0 * rate)), vowel (static_cast<float> (row)));
        EXPECT_GT (peak (out, 0, 4410), 1e-3) << row;
        EXPECT_LT (peak (out, out.size() - 4410), 1e-12) << row;
    }
}

TEST (MouthFilter, SwitchingOnStartsAtTheLevelsResetFadesThemIn)
{
    ModuleHarness h (ModuleType::MouthFilter, rate);
    vowel (3.0f) (h);
    h.setValue (inputMix, 0.3f);
    h.setValue (outVol, 0.8f);
    h.activate();
    // A single block after switching on must already show the target levels, with no ramp from
    // zero.
    h.process();
    auto* m = h.as<MouthFilter>();
    EXPECT_DOUBLE_EQ (m->getVolume(), 0.8f);
    EXPECT_FLOAT_EQ (m->getWetGain(), dryWetGain (0.3f));
    EXPECT_FLOAT_EQ (m->getDryGain(), dryWetGain (0.7f));

    // After reset the levels start from zero and move 0.005 of the way to their targets per block:
    // 0.005 × 0.8 = 0.004 after one block.
    h.module().reset();
    h.process();
    EXPECT_NEAR (m->getVolume(), 0.005 * 0.8, 1e-9);
    // The mix itself is smoothed, so the wet gain is the gain curve taken at 0.005 × 0.3 = 0.0015,
    // not the full wet gain scaled down.
    EXPECT_NEAR (m->getWetGain(), dryWetGain (0.005f * 0.3f), 1e-6);
    // After 2000 more blocks 0.995^2000, about 4.4e-5, of the gap is left, well inside the 0.1 %
    // checked.
    h.run (2000);
    EXPECT_NEAR (m->getVolume(), 0.8, 0.8 * 0.001);
}

// Input 1 is summed and applied to nothing.
TEST (MouthFilter, InputOneChangesNothing)
{
    const auto input = whiteNoise (64 * 50, 8, 0.2f);
    const auto plain = render (ModuleType::MouthFilter, rate, input, vowel (6.0f, 0.3f));
    ModuleHarness h (ModuleType::MouthFilter, rate);
    vowel (6.0f, 0.3f) (h);
    h.activate();
    h.connectAudio (0).play (input);
    // Holding input 1 at 5 must leave the output bit-identical to the plain render.
    h.connectControl (1).hold (5.0f);
    h.run (50);
    EXPECT_EQ (maxDifference (h.output (0), plain), 0.0);
}

//==============================================================================
// The allpass-stage kernel

TEST (AllpassStage, LinearStageIsAnAllpass)
{
    for (double f : { 50.0, 700.0, 5000.0, 30000.0 })
    {
        // A stage tuned to 1 kHz at 88.2 kHz; its gain must be 1 at every test frequency, far
        // below, near and far above its tuning.
        const auto c = allpassStageCoefficients (-2.0 * pi * 1000.0 / rate);
        const double scaledK = AllpassStage::scaled (c.k);
        const auto in = sine (f, rate, static_cast<int64_t> (rate / 2), 0.5);
        std::vector<float> out (in.size());
        // Each frequency gets a fresh stage, so no state carries over from the previous sine.
        AllpassStage stage;
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = static_cast<float> (stage.process (in[i], scaledK));
        EXPECT_NEAR (responseAt (in, out, f, rate, 4410).gain, 1.0, 1e-5) << f;
    }

    // The stage frequency stays within 6..18000 Hz and below 0.45 of the rate.
    EXPECT_EQ (limitAllpassFrequency (1.0, rate), 6.0);
    EXPECT_EQ (limitAllpassFrequency (1e9, rate), 18000.0);
    // 0.45 of a 20 kHz rate is 9000 Hz, below the 18000 Hz ceiling, so the rate limit applies.
    EXPECT_EQ (limitAllpassFrequency (30000.0, 20000.0), 9000.0);
    // NaN ends up at the 6 Hz floor.
    EXPECT_EQ (limitAllpassFrequency (std::numeric_limits<double>::quiet_NaN(), rate), 6.0);
}

//==============================================================================
// PhaserFilter

TEST (PhaserFilter, NoMixPassesTheInputUnchanged)
{
    const auto input = whiteNoise (64 * 50, 3, 0.7f);
    // Even at full resonance a zero mix must give the input back bit-for-bit.
    const auto out = render (ModuleType::PhaserFilter, rate, input, phaser (0.0f, 800.0f, 1.0f));
    EXPECT_EQ (maxDifference (out, input), 0.0);
}

TEST (PhaserFilter, TwoNotchesFollowTheFrequencyByOctaves)
{
    std::vector<double> notches[2];
    const float frequencies[2] = { 500.0f, 1000.0f };
    for (int32_t k = 0; k < 2; ++k)
    {
        // With resonance almost at zero and the mix at half, the wet and dry paths cancel at the
        // notch frequencies.
        const auto setup = phaser (0.5f, frequencies[k], 0.0001f);
        // The coarse sweep, a 3 % step from 40 Hz to 30 kHz, only locates the dips; their depth
        // and position come from the fine sweep.
        const auto coarse = sweep (ModuleType::PhaserFilter, setup, 40.0, 30000.0, 1.03, 0.25, 0.1, 0.1);
        for (double f : extrema (coarse, -1.0))
        {
            // Refine each dip on a fine grid around it.
            const auto fine = sweep (ModuleType::PhaserFilter, setup, f / 1.04, f * 1.04, 1.0025, 0.25, 0.1, 0.1);
            size_t best = 0;
            // The strict < keeps the first of several equal minima.
            for (size_t i = 1; i < fine.db.size(); ++i)
                if (fine.db[i] < fine.db[best])
                    best = i;
            EXPECT_LT (fine.db[best], -20.0) << frequencies[k] << " dip near " << f;
            notches[k].push_back (fine.frequency[best]);
        }
    }
    // Each setting must yield exactly two dips, so that the notches of the two runs can be paired
    // by order.
    ASSERT_EQ (notches[0].size(), 2u);
    ASSERT_EQ (notches[1].size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR (notches[1][i] / notches[0][i], 2.0, 0.06) << "notch " << i << " at " << notches[0][i];
}

TEST (PhaserFilter, FrequencyModulationIsLimited)
{
    const struct
    {
        float semitones;
        // -120 and -500 semitones hit the 6 Hz floor, 192 hits the 18000 Hz ceiling, and +12
        // doubles 700 Hz to just under 1400 Hz.
        double frequency;
    } cases[] = { { -120.0f, 6.0 }, { -500.0f, 6.0 }, { 192.0f, 18000.0 }, { 12.0f, 2.0 * 700.0 * 0.99999895 } };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::PhaserFilter, rate);
        phaser (0.5f, 700.0f, 0.5f) (h);
        h.applyConfig();
        h.activate();
        h.connectControl (1).hold (c.semitones);
        h.connectAudio (0).play (whiteNoise (64 * 600, 1));
        h.run (600);
        EXPECT_NEAR (h.as<PhaserFilter>()->getFrequency(), c.frequency, c.frequency * 1e-4) << c.semitones;
        EXPECT_TRUE (allFinite (h.output (0))) << c.semitones;
    }
}

TEST (PhaserFilter, ConfigurationSnapsSwitchingOnDoesNot)
{
    ModuleHarness h (ModuleType::PhaserFilter, rate);
    phaser (0.5f, 700.0f, 0.5f) (h);
    // A new configuration puts the frequency at 700 Hz exactly and at once.
    h.applyConfig();
    EXPECT_EQ (h.as<PhaserFilter>()->getFrequency(), 700.0);
    h.activate();
    h.setValue (phaserFreq, 1400.0f);
    h.activate (0);
    h.activate (1);
    h.process();
    // Switching off and on doesn't snap to the new 1400 Hz: one block moves 0.05 of the 700 Hz
    // gap, giving 735 Hz.
    EXPECT_NEAR (h.as<PhaserFilter>()->getFrequency(), 700.0 + 0.05 * 700.0, 1e-9);
}

// "NumNotches" and input 2 are accepted and change nothing.
TEST (PhaserFilter, NotchCountAndInputTwoChangeNothing)
{
    const auto input = whiteNoise (64 * 50, 4, 0.5f);
    const auto plain = render (ModuleType::PhaserFilter, rate, input, phaser (0.5f, 900.0f, 0.8f));
    ModuleHarness h (ModuleType::PhaserFilter, rate);
    phaser (0.5f, 900.0f, 0.8f) (h);
    // A notch count of 4 and input 2 held at 3 must leave the output bit-identical to the plain
    // render.
    h.setValue (numNotches, 4.0f);
    h.applyConfig();
    h.activate();
    h.connectAudio (0).play (input);
    h.connectControl (2).hold (3.0f);
    h.run (50);
    EXPECT_EQ (maxDifference (h.output (0), plain), 0.0);
}
} // namespace formant_phaser_test
