// ParamEq and ShelvingEq: band responses at the note voice's rates, the
// limits of their smoothed values, mix and volume.

#include "dsp/Filters.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace equaliser_test
{
using namespace dspkit;
using namespace voicefx;

namespace
{
enum ParamEqParameter
{
    peqMix = 0,
    band1Freq = 1,
    band1Q = 2,
    band1Level = 3,
    band2Freq = 4,
    band2Q = 5,
    band2Level = 6,
    peqVol = 7
};

enum ShelvingEqParameter
{
    seqMix = 0,
    lowFreq = 1,
    lowLevel = 2,
    highFreq = 3,
    highLevel = 4,
    seqVol = 5
};

// Wet only at full volume; band 2 flat.
Setup peak (float frequency, float q, float db)
{
    return [=] (ModuleHarness& h)
    {
        setValues (h, { { peqMix, 1.0f }, { band1Freq, frequency }, { band1Q, q }, { band1Level, db }, { band2Freq, 3000.0f },
                        { band2Q, 0.5f }, { band2Level, 0.0f }, { peqVol, 1.0f } });
    };
}

Setup shelves (float lowCorner, float lowDb, float highCorner, float highDb)
{
    return [=] (ModuleHarness& h)
    {
        setValues (h, { { seqMix, 1.0f }, { lowFreq, lowCorner }, { lowLevel, lowDb }, { highFreq, highCorner }, { highLevel, highDb }, { seqVol, 1.0f } });
    };
}

// Gain at 0 Hz (a constant) and at the Nyquist frequency (+-a alternating).
double gainOfConstant (int32_t type, double rate, const Setup& setup)
{
    // A full second of the constant goes through, and only the last 4096 samples are averaged, so
    // the band's settling is left out; dividing by the input's 0.25 gives the gain, e.g. 0.995 at
    // the output reads as 3.98.
    const auto out = render (type, rate, constant (static_cast<int64_t> (rate), 0.25f), setup);
    return dc (out, out.size() - 4096) / 0.25;
}

// The alternating ±0.25 input is a tone at exactly the Nyquist frequency; at that frequency a
// filter can only scale it or flip its sign.
double gainAtNyquist (int32_t type, double rate, const Setup& setup)
{
    std::vector<float> in (static_cast<size_t> (rate));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i & 1) != 0 ? -0.25f : 0.25f;
    const auto out = render (type, rate, in, setup);
    double sum = 0.0;
    // Multiplying each output sample by the same +1/-1 pattern as the input turns the tone back
    // into a constant; its mean over 4096 samples is the amplitude, which is negative when the
    // phase flips.
    for (size_t i = out.size() - 4096; i < out.size(); ++i)
        sum += ((i & 1) != 0 ? -1.0 : 1.0) * out[i];
    // Dividing by 4096 gives the mean, and dividing by 0.25 gives the gain, so 0.0628 averaged
    // reads as 0.2512, which is -12 dB.
    return sum / 4096.0 / 0.25;
}
} // namespace

//==============================================================================
// ParamEq

TEST (ParamEq, PeakingBandAt1kHz)
{
    // The expected levels of a 12 dB, Q 0.5 peak at 1 kHz: 10.2 dB an octave away either side,
    // about 2 dB a decade away, and flat at 40 kHz, close to the 44.1 kHz Nyquist frequency of the
    // 88.2 kHz rate.
    const struct
    {
        double frequency;
        double db;
        double tolerance;
    } points[] = { { 1000.0, 12.0, 0.1 }, { 500.0, 10.2, 0.2 }, { 2000.0, 10.2, 0.2 }, { 100.0, 2.0, 0.5 }, { 10000.0, 2.0, 0.5 },
                   { 40000.0, 0.0, 0.2 } };
    // The cut must mirror the boost: each point is checked for +12 dB and again for -12 dB with
    // the sign flipped.
    for (float sign : { 1.0f, -1.0f })
        for (const auto& p : points)
            EXPECT_NEAR (sineGainDb (ModuleType::ParamEq, 88200.0, p.frequency, 0.25, peak (1000.0f, 0.5f, 12.0f * sign), 0.3, 0.2),
                         sign * p.db, p.tolerance)
                << sign * 12.0f << " dB at " << p.frequency;
}

// The pre-warp uses the module's rate: the band sits at its frequency at
// every rate, not at f x rate / 44100.
TEST (ParamEq, PeakStaysAtItsFrequencyAtEveryRate)
{
    for (double rate : noteVoiceRates)
    {
        const double at = sineGainDb (ModuleType::ParamEq, rate, 1000.0, 0.25, peak (1000.0f, 0.5f, 12.0f), 0.3, 0.2);
        EXPECT_NEAR (at, 12.0, 0.05) << rate;
        // Both neighbours 100 Hz away must read at least 0.02 dB below the centre, so the maximum
        // really sits at 1000 Hz and not merely near it.
        for (double f : { 900.0, 1100.0 })
            EXPECT_LT (sineGainDb (ModuleType::ParamEq, rate, f, 0.25, peak (1000.0f, 0.5f, 12.0f), 0.3, 0.2), at - 0.02) << rate << " " << f;
    }
}

// At the 6 Hz floor the sections sit a hair from instability (4 K^2 / D is
// about 1e-8 at 384 kHz); they must still boost or cut there and leave the
// rest of the band flat at every rate.
TEST (Equalisers, BandsAtTheFloorWorkAtEveryRate)
{
    for (double rate : noteVoiceRates)
        for (float db : { -20.0f, 20.0f })
        {
            // A 6 Hz sine needs far longer to settle and be measured than the 1 kHz checks, hence
            // 2.0 and 1.0 here against 0.5 and 0.2 below.
            const auto band = peak (6.0f, 1.0f, db);
            EXPECT_NEAR (sineGainDb (ModuleType::ParamEq, rate, 6.0, 0.25, band, 2.0, 1.0), db, 0.3) << rate << " " << db;
            EXPECT_NEAR (sineGainDb (ModuleType::ParamEq, rate, 1000.0, 0.25, band, 0.5, 0.2), 0.0, 0.05) << rate << " " << db;

            // With the high shelf at 0 dB only the low shelf acts; a constant must come out at
            // 10^(db/20), i.e. 10 for +20 dB and 0.1 for -20 dB, within 1 % of that value.
            const auto low = shelves (6.0f, db, 21000.0f, 0.0f);
            EXPECT_NEAR (gainOfConstant (ModuleType::ShelvingEq, rate, low), std::pow (10.0, db / 20.0), 0.01 * std::pow (10.0, db / 20.0))
                << rate << " " << db;
            EXPECT_NEAR (sineGainDb (ModuleType::ShelvingEq, rate, 1000.0, 0.25, low, 0.5, 0.2), 0.0, 0.05) << rate << " " << db;
        }
}

// The cases give the limits: corner 6..21000 Hz, Q 0.1..1 and gain -20..+20 dB; they hold for the
// plain values (inputs at 0) and for values driven past them by the held control inputs.
TEST (ParamEq, SmoothedValuesAreLimited)
{
    const struct
    {
        float frequency, q, db;
        float frequencyInput, qInput, gainInput;
        float expectedFrequency, expectedQ, expectedDb;
    } cases[] = {
        { 1e5f, 0.5f, 3.0f, 0.0f, 0.0f, 0.0f, 21000.0f, 0.5f, 3.0f },
        { 1.0f, 0.5f, 3.0f, 0.0f, 0.0f, 0.0f, 6.0f, 0.5f, 3.0f },
        { 1000.0f, 0.00001f, 100.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 0.1f, 20.0f },
        { 1000.0f, 5.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1.0f, -20.0f },
        { 1000.0f, 0.5f, 10.0f, -1.0f, -1.0f, -1.0f, 6.0f, 0.1f, -20.0f },
        { 1000.0f, 0.5f, 10.0f, 1e9f, 1e9f, 1e9f, 21000.0f, 1.0f, 20.0f },
    };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::ParamEq, 88200.0);
        peak (c.frequency, c.q, c.db) (h);
        h.applyConfig();
        h.activate();
        // Held at -1 the three control inputs drive every value to its lower limit, and held at
        // 1e9 to its upper limit, as the last two cases expect.
        h.connectControl (1).hold (c.frequencyInput);
        h.connectControl (3).hold (c.qInput);
        h.connectControl (5).hold (c.gainInput);
        h.connectAudio (0).play (whiteNoise (64 * 3000, 2, 0.5f));
        // 3000 runs give the smoothed values time to reach their targets before they are read back
        // from band 0.
        h.run (3000);
        const auto* eq = h.as<ParamEq>();
        EXPECT_NEAR (eq->getFrequency (0), c.expectedFrequency, c.expectedFrequency * 1e-3) << c.frequency << " x " << c.frequencyInput;
        EXPECT_NEAR (eq->getWidth (0), c.expectedQ, 1e-3) << c.q << " x " << c.qInput;
        EXPECT_NEAR (eq->getGain (0), c.expectedDb, 0.02) << c.db << " x " << c.gainInput;
        // Even with every value pinned at a limit the noise must not blow up into infinities or
        // NaNs.
        EXPECT_TRUE (allFinite (h.output (0)));
    }
}

TEST (Equalisers, VolumeAbove1IsLimitedOnlyInParamEq)
{
    const struct
    {
        int32_t type;
        int32_t volumeIndex;
        double gain;
    } cases[] = { { ModuleType::ParamEq, peqVol, 1.0 }, { ModuleType::ShelvingEq, seqVol, 1.2 } };
    for (const auto& c : cases)
    {
        const double g = sineResponse (c.type, 88200.0, 700.0, 0.25,
                                       [&] (ModuleHarness& h)
                                       {
                                           h.setValue (0, 1.0f);
                                           // Every value except the mix becomes 1000 first; the
                                           // calls below then put the Q values, both levels and
                                           // the volume back to sensible numbers.
                                           for (int32_t i = 1; i < h.numValues(); ++i)
                                               h.setValue (i, 1000.0f);   // frequencies; gains set to 0 below
                                           if (c.type == ModuleType::ParamEq)
                                               setValues (h, { { band1Q, 0.5f }, { band2Q, 0.5f }, { band1Level, 0.0f }, { band2Level, 0.0f } });
                                           else
                                               setValues (h, { { lowLevel, 0.0f }, { highLevel, 0.0f } });
                                           // The volume is set last so the loop's 1000 doesn't
                                           // survive; at 700 Hz the flat bands leave only the
                                           // volume, so the sine's gain reads the volume directly.
                                           h.setValue (c.volumeIndex, 1.2f);
                                       },
                                       12.0, 0.2)
                             .gain;
        // ParamEq holds the volume at 1, while ShelvingEq lets 1.2 through unchanged.
        EXPECT_NEAR (g, c.gain, 0.002) << c.type;
    }
}

TEST (ParamEq, OnlyOutputZeroExists)
{
    ModuleHarness h (ModuleType::ParamEq);
    EXPECT_NE (h.module().getOutput (0), nullptr);
    EXPECT_EQ (h.module().getOutput (1), nullptr);
}

//==============================================================================
// ShelvingEq

TEST (ShelvingEq, ShelvesAt1kHz)
{
    const double rate = 88200.0;
    const auto low = shelves (1000.0f, 12.0f, 5000.0f, 0.0f);
    // A 12 dB low shelf passes a constant at 10^(12/20) = 3.981, leaves the Nyquist tone at 1, and
    // reads 9.26 dB at its 1 kHz corner.
    EXPECT_NEAR (gainOfConstant (ModuleType::ShelvingEq, rate, low), 3.981, 0.005);
    EXPECT_NEAR (gainAtNyquist (ModuleType::ShelvingEq, rate, low), 1.0, 0.002);
    EXPECT_NEAR (sineGainDb (ModuleType::ShelvingEq, rate, 1000.0, 0.25, low, 0.3, 0.2), 9.26, 0.05);

    const auto high = shelves (300.0f, 0.0f, 1000.0f, -12.0f);
    EXPECT_NEAR (gainOfConstant (ModuleType::ShelvingEq, rate, high), 1.0, 0.002);
    // The -12 dB high shelf gives 10^(-12/20) = 0.2512 at Nyquist, with the constant untouched.
    EXPECT_NEAR (gainAtNyquist (ModuleType::ShelvingEq, rate, high), 0.2512, 0.001);
    EXPECT_NEAR (sineGainDb (ModuleType::ShelvingEq, rate, 1000.0, 0.25, high, 0.3, 0.2), -9.26, 0.05);

    // A boost at the top and a cut at the bottom mirror them.
    const auto mirrored = shelves (1000.0f, -12.0f, 1000.0f, 12.0f);
    // Swapping boost and cut at a shared 1 kHz corner swaps the two end gains.
    EXPECT_NEAR (gainOfConstant (ModuleType::ShelvingEq, rate, mirrored), 0.2512, 0.001);
    EXPECT_NEAR (gainAtNyquist (ModuleType::ShelvingEq, rate, mirrored), 3.981, 0.005);
}

TEST (ShelvingEq, FlatShelvesMixDryAndWet)
{
    // Mix 0.25: dry 1, wet 0.2; volume 0.5.
    const auto input = whiteNoise (64 * 40, 7, 0.5f);
    // The mix, volume and shelf values come straight from setValues with no applyConfig or
    // activate here, so render must take care of putting them into effect.
    const auto out = render (ModuleType::ShelvingEq, 88200.0, input, [] (ModuleHarness& h)
                             { setValues (h, { { seqMix, 0.25f }, { lowFreq, 200.0f }, { lowLevel, 0.0f }, { highFreq, 4000.0f }, { highLevel, 0.0f }, { seqVol, 0.5f } }); });
    // Every sample must match from the very first, with no fade-in; 1.1 is dry 1 plus wet 0.2
    // times volume 0.5, since flat shelves leave the wet path equal to the input.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out[i], 1.1 * input[i], 1e-6) << i;
}

TEST (ShelvingEq, ModulationDrivesCornersAndGainsToTheirLimits)
{
    ModuleHarness h (ModuleType::ShelvingEq, 88200.0);
    shelves (1000.0f, 6.0f, 3000.0f, 6.0f) (h);
    h.activate();
    // The four held inputs push the two corners and the two gains past their limits in both
    // directions.
    h.connectControl (1).hold (-1.0f);
    h.connectControl (2).hold (1e6f);
    h.connectControl (3).hold (-1.0f);
    h.connectControl (4).hold (5.0f);
    h.connectAudio (0).play (whiteNoise (64 * 3000, 3, 0.5f));
    h.run (3000);
    const auto* eq = h.as<ShelvingEq>();
    // The same limits as ParamEq: 6 Hz and 21000 Hz for the corners, ±20 dB for the gains.
    EXPECT_NEAR (eq->getFrequency (0), 6.0f, 1e-3);
    EXPECT_NEAR (eq->getFrequency (1), 21000.0f, 1.0);
    EXPECT_NEAR (eq->getGain (0), -20.0f, 0.02);
    EXPECT_NEAR (eq->getGain (1), 20.0f, 0.02);
    EXPECT_TRUE (allFinite (h.output (0)));
}
} // namespace equaliser_test
