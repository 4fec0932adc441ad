// The vector phase shaping oscillator: its plain sine, the slope limit, the
// once-per-cycle latch, its low-pass, its random detune and bad input.

#include "dsp/VPSOscillator.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/Signals.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vps_oscillator_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
constexpr double rate = 88200.0;

// Plain values: vertical, horizontal, coarse 1, fine 1.
std::unique_ptr<ModuleHarness> vps (float vertical, float horizontal, bool economy = false, double sampleRate = rate)
{
    auto h = make (ModuleType::VPSOscillator, sampleRate, { { 0, vertical }, { 1, horizontal }, { 2, 1.0f }, { 3, 1.0f } });
    h->module().econMode = economy ? 1 : 0;
    return h;
}

double harmonicLevelDb (const std::vector<float>& x, double f0, int harmonic, size_t from)
{
    const size_t length = static_cast<size_t> (std::floor (static_cast<double> (x.size() - from) * f0 / rate) * rate / f0);
    return toDb (std::abs (dftBin (x, harmonic * f0, rate, from, length)) / std::abs (dftBin (x, f0, rate, from, length)));
}
} // namespace

// The point at the centre (0.5, 0.5) leaves the phase as it is: a plain sine.
// "Vertical" 1 runs one whole cycle in the first half and rests in the second.
TEST (VPSOscillator, CentredPointPlaysAPlainSine)
{
    for (bool economy : { true, false })
    {
        auto h = vps (0.5f, 0.5f, economy);
        h->runSeconds (1.0);
        EXPECT_NEAR (peak (h->output (0), 20000), 0.5, 2e-3) << economy;
        EXPECT_NEAR (rms (h->output (0), 20000), 0.35355, 2e-3) << economy;
        for (int harmonic = 2; harmonic <= 5; ++harmonic)
            EXPECT_LT (harmonicLevelDb (h->output (0), 261.62, harmonic, 20000), -80.0) << harmonic;
        EXPECT_EQ (peak (h->output (1)), 0.0);   // sync out is never written
    }

    auto h = vps (1.0f, 0.5f, true);
    h->runSeconds (1.0);
    EXPECT_NEAR (peak (h->output (0), 20000), 0.5, 2e-3);
    EXPECT_NEAR (rms (h->output (0), 20000), 0.25, 2e-3);
}

// At 5512.5 Hz and 88.2 kHz no segment may be steeper than the plain sine's.
TEST (VPSOscillator, SlopeLimitForcesAPlainSineAtAQuarterOfNyquist)
{
    const std::pair<float, float> shapes[] = { { 2.0f, 0.5f }, { 0.5f, 0.2f }, { 4.0f, 0.8f }, { 5.0f, 0.1f }, { 0.0f, 0.9f }, { 1.0f, 0.05f } };
    for (const auto& [vertical, horizontal] : shapes)
    {
        auto h = vps (vertical, horizontal, true);
        const float fm = fmFor (5512.5);
        h->connectControl (1).hold (fm);
        h->runSeconds (0.5);
        for (int harmonic = 2; harmonic <= 7; ++harmonic)
            EXPECT_LT (harmonicLevelDb (h->output (0), frequencyOf (fm), harmonic, 4096), -60.0)
                << vertical << ", " << horizontal << " harmonic " << harmonic;
    }

    // At a low pitch the same shapes are rich.
    auto rich = vps (2.0f, 0.5f, true);
    rich->runSeconds (0.5);
    EXPECT_GT (harmonicLevelDb (rich->output (0), 261.62, 2, 4096), -20.0);
}

// After limiting, neither segment is steeper than K, and the point has slid
// along the line through the centre.
TEST (VPSOscillator, SlopeLimitKeepsBothSegmentsWithinK)
{
    for (double k : { 1.0, 1.5, 2.0, 4.0, 16.0 })
        for (double d0 = 0.01; d0 < 1.0; d0 += 0.0625)
            for (double v0 = 0.0; v0 <= 5.0; v0 += 0.25)
            {
                double d = d0, v = v0;
                VPSOscillator::TestSeam::limitSlope (d, v, k);
                ASSERT_TRUE (std::isfinite (d) && std::isfinite (v));
                const double first = std::fabs (v / d), second = std::fabs ((1.0 - v) / (1.0 - d));
                EXPECT_LE (first, k * 1.001) << d0 << ", " << v0 << " K " << k;
                EXPECT_LE (second, k * 1.001) << d0 << ", " << v0 << " K " << k;
                if (std::fabs (d0 - 0.5) > 0.001)
                {
                    EXPECT_NEAR ((v - 0.5) * (d0 - 0.5), (v0 - 0.5) * (d - 0.5), 1e-5) << d0 << ", " << v0 << " K " << k;
                }
            }

    // Vertical 2 at the centre with a period of 32 samples (K = 2): (0.5, 1).
    double d = 0.5, v = 2.0;
    VPSOscillator::TestSeam::limitSlope (d, v, 2.0);
    EXPECT_DOUBLE_EQ (d, 0.5);
    EXPECT_DOUBLE_EQ (v, 1.0);
}

TEST (VpsLowpass, MatchesItsFourthOrderButterworthResponse)
{
    struct Case
    {
        double fraction;
        double db;
        double tolerance;
    };
    for (const auto& c : { Case { 0.0, 0.0, 0.01 }, Case { 0.2, -3.0, 0.05 }, Case { 0.3, -22.2, 0.1 }, Case { 0.4, -50.0, 0.5 } })
    {
        VpsLowpass filter;
        const int length = 20000;
        std::vector<float> in (length), out (length);
        for (int i = 0; i < length; ++i)
        {
            in[static_cast<size_t> (i)] = static_cast<float> (c.fraction == 0.0 ? 1.0 : std::sin (2.0 * pi * c.fraction * i));
            out[static_cast<size_t> (i)] = filter.process (in[static_cast<size_t> (i)]);
        }
        const double gainDb = c.fraction == 0.0 ? toDb (std::fabs (out.back())) : responseAt (in, out, c.fraction * rate, rate, 5000).gainDb;
        EXPECT_NEAR (gainDb, c.db, c.tolerance) << c.fraction;
    }
}

// "Horizontal" acts at the next cycle start: until then the output matches
// an oscillator whose setting did not change.
TEST (VPSOscillator, ShapeChangesWaitForTheNextCycle)
{
    auto changed = vps (0.5f, 0.5f, true);
    auto steady = vps (0.5f, 0.5f, true);
    const float fm = fmFor (100.0);
    changed->connectControl (1).hold (fm);
    steady->connectControl (1).hold (fm);
    changed->run (100);
    steady->run (100);
    // Change at a block in the middle of a cycle (882 samples long).
    int64_t block = 100;
    while ((block * 64) % 882 < 300 || (block * 64) % 882 > 500)
    {
        changed->process();
        steady->process();
        ++block;
    }
    changed->setValue (1, 0.1f);
    changed->connectControl (3).hold (-1.0f);   // and the modulation input at once
    changed->run (40);
    steady->run (40);

    const auto& a = changed->output (0);
    const auto& b = steady->output (0);
    size_t firstDifference = 0;
    while (firstDifference < a.size() && a[firstDifference] == b[firstDifference])
        ++firstDifference;
    ASSERT_LT (firstDifference, a.size());
    EXPECT_GT (firstDifference, static_cast<size_t> (block * 64 + 300));
    // The first sample of a cycle: the steady sine has just crossed zero upwards.
    EXPECT_LT (b[firstDifference - 1], 0.0f);
    EXPECT_GE (b[firstDifference], 0.0f);
}

TEST (VPSOscillator, RandomDetuneRunsItsGeneratorBitExactly)
{
    auto h = vps (1.0f, 0.5f);
    const uint32_t expected[] = { 3200945131u, 343836434u, 3917914661u };
    for (uint32_t state : expected)
    {
        h->process();
        EXPECT_EQ (VPSOscillator::TestSeam::noiseState (*h->as<VPSOscillator>()), state);
    }
}

TEST (VPSOscillator, FrequencyAtOrBelowZeroRecoversWithinASecond)
{
    for (float fm : { -1.0f, -5.0f, -1e5f })
    {
        auto h = vps (2.0f, 0.3f);
        auto& source = h->connectControl (1);
        h->runSeconds (0.2);
        source.hold (fm);
        h->runSeconds (1.0);
        source.hold (0.0f);
        h->runSeconds (2.0);
        const auto& out = h->output (0);
        ASSERT_TRUE (allFinite (out)) << fm;
        // The latched 1 Hz cycle ends within a second; then the pitch is back.
        const size_t from = out.size() - static_cast<size_t> (rate);
        EXPECT_NEAR (frequencyByFftPeak (out, rate, from), 261.62, 0.5) << fm;
        EXPECT_GT (VPSOscillator::TestSeam::latchedPeriod (*h->as<VPSOscillator>()), 0.0f);
    }
}
} // namespace vps_oscillator_test
