// The reverb: early-tap positions and gains, the network's first arrivals
// at every rate rule, decay against size and rate, the input filter's angle
// limit and the size modulation.

#include "dsp/Reverb.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/MasterEffectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace reverb_test
{
using namespace dspkit;

namespace
{
enum Index
{
    mixIndex = 0,
    predelayIndex = 1,
    diffuseIndex = 2,
    sizeIndex = 3,
    lowCutIndex = 4,
    highCutIndex = 5,
    levelIndex = 6,
    inputLowCutIndex = 7,
    inputHighCutIndex = 8
};

mfx::Values taps (float size, float diffuse = 1.0f)
{
    return { { mixIndex, 1.0f }, { levelIndex, 1.0f }, { predelayIndex, 0.01f }, { sizeIndex, size },
             { diffuseIndex, diffuse } };
}

// The first index from `from` where the value is not exactly 0.
int64_t firstNonZero (const std::vector<float>& x, size_t from)
{
    for (size_t i = from; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return static_cast<int64_t> (i);
    return -1;
}

// Energy of x[from, from + 2^16) above a frequency.
double energyAbove (const std::vector<float>& x, size_t from, double frequency, double rate)
{
    constexpr size_t n = 1 << 16;
    std::vector<std::complex<double>> bins (n);
    const auto window = blackmanHarris (n);
    for (size_t i = 0; i < n; ++i)
        bins[i] = from + i < x.size() ? static_cast<double> (x[from + i]) * window[i] : 0.0;
    fft (bins);
    double sum = 0.0;
    for (size_t k = static_cast<size_t> (frequency / rate * n) + 1; k < n / 2; ++k)
        sum += std::norm (bins[k]);
    return sum;
}
} // namespace

TEST (Reverb, EarlyTapsStartAtTheirPositionsWithTheirSigns)
{
    // P = 0.01 s at 48 kHz is 479.99998 samples (the predelay is a float);
    // the first left tap sits at P + 400 x 0.35 x 1.615 = 706.1, the first
    // right tap at P + 399 x 0.35 x 1.315 = 663.6.
    auto h = mfx::make (ModuleType::Reverb, 48000.0, taps (0.35f));
    mfx::play (*h, impulse (1), impulse (1), 4000);
    const auto& left = h->output (0);
    const auto& right = h->output (1);

    EXPECT_NE (left[0], 0.0f);   // the dry sample
    EXPECT_EQ (firstNonZero (left, 1), 706);
    EXPECT_LT (left[706], 0.0f);
    EXPECT_EQ (firstNonZero (right, 1), 663);
    EXPECT_GT (right[663], 0.0f);
}

TEST (Reverb, SizeZeroPutsEveryTapAtThePredelayWithoutATail)
{
    auto h = mfx::make (ModuleType::Reverb, 48000.0, taps (0.0f));
    mfx::play (*h, impulse (1), impulse (1), 20000);
    const auto& left = h->output (0);
    const auto& right = h->output (1);

    EXPECT_EQ (firstNonZero (left, 1), 479);
    EXPECT_EQ (firstNonZero (right, 1), 479);
    // Both sides are the summed tap gains times the same filtered input, at
    // every sample: no network output is mixed in.
    size_t compared = 0;
    for (size_t n = 479; n < left.size(); ++n)
        if (std::abs (right[n]) > 1e-12f)
        {
            ASSERT_NEAR (left[n] / right[n], -0.1 / 0.0907, 1e-4) << n;
            ++compared;
        }
    EXPECT_GT (compared, 500u);
}

TEST (Reverb, NetworkArrivalsFollowTheRateRule)
{
    struct Case
    {
        double rate;
        int64_t left;    // after F: the shortest even line
        int64_t right;   // the shortest odd line
    };
    const Case cases[] = {
        { 44100.0, 1071, 966 }, { 48000.0, 1071, 966 }, { 88200.0, 1968, 1775 },
        { 96000.0, 2143, 1933 }, { 176400.0, 3937, 3551 }, { 192000.0, 4286, 3866 },
    };
    for (const auto& c : cases)
    {
        mfx::Values v = taps (0.35f, 0.0001f);
        v.push_back ({ highCutIndex, 9820.0f });
        v.push_back ({ lowCutIndex, 20.0f });
        v.push_back ({ inputLowCutIndex, 20.0f });
        v.push_back ({ inputHighCutIndex, 13000.0f });
        auto h = mfx::make (ModuleType::Reverb, c.rate, v);
        mfx::play (*h, impulse (1), impulse (1), static_cast<int64_t> (c.rate * 0.2));

        const double p = static_cast<double> (0.01f) * c.rate;
        const auto f = static_cast<int64_t> (p + 400.0 * static_cast<double> (0.35f) * 18.075);
        if (c.rate == 48000.0)
        {
            EXPECT_EQ (f, 3010);
        }
        // The taps are at 2.7 x 0.0001 of the input; the network far above.
        EXPECT_LT (peak (h->output (0), 1, static_cast<size_t> (f)), 1e-4);
        EXPECT_NEAR (static_cast<double> (onsetIndex (h->output (0), 1e-3, 1)), static_cast<double> (f + c.left), 3.0) << c.rate;
        EXPECT_NEAR (static_cast<double> (onsetIndex (h->output (1), 1e-3, 1)), static_cast<double> (f + c.right), 3.0) << c.rate;
    }
}

TEST (Reverb, DecayGrowsWithSizeAndHoldsAcrossHighRates)
{
    // A left-only impulse: the right side carries no early tap, only the
    // network's tail, which the Householder mixing spreads to both sides.
    const double rates[] = { 88200.0, 96000.0, 176400.0, 192000.0 };
    const float sizes[] = { 0.3f, 0.6f, 0.9f };
    double decay[4][3] {};
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 3; ++s)
        {
            auto h = mfx::make (ModuleType::Reverb, rates[r], { { mixIndex, 1.0f }, { levelIndex, 1.0f }, { sizeIndex, sizes[s] },
                                                                 { lowCutIndex, 50.0f }, { highCutIndex, 5000.0f },
                                                                 { inputLowCutIndex, 20.0f }, { inputHighCutIndex, 8000.0f },
                                                                 { predelayIndex, 0.01f } });
            // Let mix and level settle before the impulse.
            h->setCapture (false);
            h->runSeconds (1.5);
            h->setCapture (true);
            mfx::play (*h, impulse (1), {}, static_cast<int64_t> (rates[r] * 4.0));
            EXPECT_GT (rms (h->output (1), 0, static_cast<size_t> (rates[r] * 0.5)), 1e-4) << rates[r] << " " << sizes[s];
            decay[r][s] = rt60 (h->output (1), rates[r]);
            ASSERT_GT (decay[r][s], 0.0) << rates[r] << " " << sizes[s];
        }

    for (int r = 0; r < 4; ++r)
    {
        EXPECT_LT (decay[r][0], decay[r][1]) << rates[r];
        EXPECT_LT (decay[r][1], decay[r][2]) << rates[r];
        for (int s = 0; s < 3; ++s)
            EXPECT_NEAR (decay[r][s] / decay[0][s], 1.0, 0.1) << rates[r] << " size " << sizes[s];
    }
}

TEST (Reverb, RaisingTheInputHighCutNeverDarkensTheInput)
{
    // At 44.1 kHz the input filter's angle passes pi near 6.9 kHz; beyond it
    // the filter stays open instead of folding back.
    double previous = 0.0;
    for (float cut : { 5000.0f, 6000.0f, 6800.0f, 7000.0f, 8000.0f, 10000.0f, 13290.0f })
    {
        auto h = mfx::make (ModuleType::Reverb, 44100.0, { { mixIndex, 1.0f }, { levelIndex, 1.0f }, { sizeIndex, 0.0f },
                                                           { inputLowCutIndex, 20.0f }, { inputHighCutIndex, cut } });
        mfx::play (*h, whiteNoise (44100 * 3, 4), {}, 44100 * 3);
        const double e = energyAbove (h->output (0), 44100, 5000.0, 44100.0);
        EXPECT_GE (e, previous * (1.0 - 1e-9)) << cut;
        previous = e;
    }
}

TEST (Reverb, SizeInputScalesTheSizeUpTo0Point96)
{
    struct Case
    {
        float size;
        float modulation;
        float sameAsSize;
    };
    const Case cases[] = { { 0.3f, 1.0f, 0.6f }, { 0.6f, 1.0f, 0.96f }, { 0.6f, 1.0f, 1.0f }, { 0.5f, -1.0f, 0.0f },
                           { 0.5f, -0.99f, 0.0f } };
    for (const auto& c : cases)
    {
        auto modulated = mfx::make (ModuleType::Reverb, 48000.0, taps (c.size));
        modulated->connectControl (6).hold (c.modulation);
        mfx::play (*modulated, whiteNoise (48000, 1), whiteNoise (48000, 2), 96000);

        auto plain = mfx::make (ModuleType::Reverb, 48000.0, taps (c.sameAsSize));
        mfx::play (*plain, whiteNoise (48000, 1), whiteNoise (48000, 2), 96000);
        EXPECT_EQ (maxDifference (modulated->output (0), plain->output (0)), 0.0) << c.size << " " << c.modulation;
        EXPECT_EQ (maxDifference (modulated->output (1), plain->output (1)), 0.0) << c.size << " " << c.modulation;
    }
}

TEST (Reverb, SwitchingOnStartsSilentAndFadesTheWetPathIn)
{
    auto h = mfx::make (ModuleType::Reverb, 48000.0, taps (0.8f));
    mfx::play (*h, whiteNoise (48000, 1), whiteNoise (48000, 2), 48000);
    h->activate (0);
    h->activate (1);
    h->clearCaptured();
    h->connectAudio (0).play (impulse (1));
    h->run (3000);
    const auto& left = h->output (0);
    // Only the dry impulse until the first tap, and the wet path starts low.
    const auto firstTap = static_cast<int64_t> (static_cast<double> (0.01f) * 48000.0 + 400.0 * static_cast<double> (0.8f) * 1.615);
    EXPECT_EQ (firstNonZero (left, 1), firstTap);
    EXPECT_LT (std::abs (left[static_cast<size_t> (firstTap)]), 0.1);
}
} // namespace reverb_test
