// The noise source and the feedback delay, measured on their output.

#include "dsp/DspHelpers.h"
#include "dsp/NoiseFeedback.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/Signals.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace noise_feedback_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
constexpr double rate = 88200.0;

// Plain values: noise type 0, filter type, cutoff in Hz, resonance 0.1.
std::unique_ptr<ModuleHarness> noise (float type, float cutoff, double sampleRate = rate)
{
    return make (ModuleType::Noise, sampleRate, { { 0, 0.0f }, { 1, type }, { 2, cutoff }, { 3, 0.1f } });
}

// Power density of x over frequency (averaged periodograms, Hann window), one
// value per bin of a `size`-point FFT.
std::vector<double> averagedPowerDensity (const std::vector<float>& x, size_t size)
{
    std::vector<double> psd (size / 2, 0.0);
    std::vector<double> window (size);
    for (size_t i = 0; i < size; ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (size));
    size_t segments = 0;
    for (size_t start = 0; start + size <= x.size(); start += size / 2, ++segments)
    {
        std::vector<std::complex<double>> data (size);
        for (size_t i = 0; i < size; ++i)
            data[i] = window[i] * x[start + i];
        fft (data);
        for (size_t k = 0; k < size / 2; ++k)
            psd[k] += std::norm (data[k]);
    }
    for (auto& p : psd)
        p /= static_cast<double> (segments);
    return psd;
}

double meanOver (const std::vector<double>& psd, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t k = from; k < to; ++k)
        sum += psd[k];
    return sum / static_cast<double> (to - from);
}

// Feedback with plain tune ratio and level.
std::unique_ptr<ModuleHarness> feedback (float tune, float level, double sampleRate = rate)
{
    return make (ModuleType::Feedback, sampleRate, { { 0, tune }, { 1, level } });
}

// The centre of an impulse's reappearance: the Lagrange read reproduces a
// linear function exactly, so its weights' centroid is the fractional delay.
double centroid (const std::vector<float>& x, size_t from)
{
    double moment = 0.0, sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        moment += static_cast<double> (i) * x[i];
        sum += x[i];
    }
    return moment / sum;
}
} // namespace

//==============================================================================
// Noise

TEST (Noise, GeneratorRunsBitExactly)
{
    uint32_t state = Noise::seed;
    const float expected[] = { -0.5094438f, 0.1601113f, -0.1755788f };
    for (float value : expected)
    {
        state = Noise::nextState (state);
        EXPECT_NEAR (Noise::valueOf (state), value, 1e-7f);
    }

    // The first output sample is b0 times the first value (empty history).
    auto h = noise (0.0f, 5000.0f);
    h->process();
    const auto& c = Noise::TestSeam::coefficients (*h->as<Noise>());
    EXPECT_EQ (h->output (0)[0], static_cast<float> (c.b0 * static_cast<double> (Noise::valueOf (Noise::nextState (Noise::seed)))));
}

TEST (Noise, FilterTypeSelectsLowOrHighPass)
{
    struct Case
    {
        float normalised;
        bool lowPass;
    };
    for (const auto& c : { Case { 0.0f, true }, Case { 1.0f, false } })
    {
        auto h = make (ModuleType::Noise, rate, {}, [&] (ModuleHarness& m) {
            m.setParameter (1, c.normalised);
            m.setValue (2, 4000.0f);
        });
        h->runSeconds (4.0);
        const auto psd = averagedPowerDensity (h->output (0), 4096);
        const double bin = rate / 4096.0;
        const double low = meanOver (psd, static_cast<size_t> (200.0 / bin), static_cast<size_t> (1000.0 / bin));
        const double high = meanOver (psd, static_cast<size_t> (16000.0 / bin), static_cast<size_t> (30000.0 / bin));
        if (c.lowPass)
            EXPECT_GT (toDb (low / high) / 2.0, 30.0) << c.normalised;
        else
            EXPECT_LT (toDb (low / high) / 2.0, -30.0) << c.normalised;
    }
}

// Plain type 1 (normalised 0.5 to just below 1) keeps the coefficients it
// finds and clears the history once, when it is selected.
TEST (Noise, MiddleFilterTypeKeepsCoefficientsAndClearsHistoryOnce)
{
    auto h = noise (0.0f, 3000.0f);
    h->run (10);
    const auto before = Noise::TestSeam::coefficients (*h->as<Noise>());

    h->setParameter (1, 0.75f);
    h->setValue (2, 9000.0f);   // a new cutoff does not reach the coefficients either
    uint32_t state = Noise::seed;
    for (int i = 0; i < 64 * 10; ++i)
        state = Noise::nextState (state);
    h->clearCaptured();
    h->run (2);

    const auto& after = Noise::TestSeam::coefficients (*h->as<Noise>());
    EXPECT_EQ (after.b0, before.b0);
    EXPECT_EQ (after.a1, before.a1);
    // Empty history: the first sample is b0 times the next noise value.
    const float w0 = Noise::valueOf (Noise::nextState (state));
    EXPECT_EQ (h->output (0)[0], static_cast<float> (before.b0 * static_cast<double> (w0)));
    // The next block continues from its history: it differs from a cleared start.
    for (int i = 0; i < 64; ++i)
        state = Noise::nextState (state);
    const float w64 = Noise::valueOf (Noise::nextState (state));
    EXPECT_NE (h->output (0)[64], static_cast<float> (before.b0 * static_cast<double> (w64)));
}

TEST (Noise, CutoffFollowsItsCurveAndLimits)
{
    // Normalised 1: 13290.5 Hz, measured at -3 dB against the pass band.
    {
        auto h = make (ModuleType::Noise, rate, {}, [] (ModuleHarness& m) {
            m.setParameter (1, 0.0f);
            m.setParameter (2, 1.0f);
        });
        h->runSeconds (20.0);
        EXPECT_NEAR (Noise::TestSeam::cutoff (*h->as<Noise>()), 13290.5f, 1.0f);
        const auto psd = averagedPowerDensity (h->output (0), 8192);
        const double bin = rate / 8192.0;
        const double pass = meanOver (psd, static_cast<size_t> (100.0 / bin), static_cast<size_t> (2000.0 / bin));
        const auto at = static_cast<size_t> (13290.5 / bin);
        EXPECT_NEAR (toDb (meanOver (psd, at - 2, at + 3) / pass) / 2.0, -3.0, 0.3);
    }

    // Normalised 0: 6.875 Hz, measured by the noise's power: a second-order
    // Butterworth passes white noise over 1.1107 x its cutoff.
    {
        auto h = make (ModuleType::Noise, rate, {}, [] (ModuleHarness& m) {
            m.setParameter (1, 0.0f);
            m.setParameter (2, 0.0f);
        });
        h->runSeconds (60.0);
        EXPECT_NEAR (Noise::TestSeam::cutoff (*h->as<Noise>()), 6.875f, 1e-3f);
        const double power = std::pow (rms (h->output (0), 88200), 2.0);
        const double cutoff = power * 3.0 * rate / (2.0 * 1.1107);
        EXPECT_NEAR (cutoff, 6.875, 6.875 * 0.15);
    }

    // Modulation stops at 18 kHz, and at 0.45 of the rate of an economy
    // program voice at 32 kHz, where 18 kHz would be past Nyquist.
    struct Case
    {
        double sampleRate;
        bool economy;
        float limit;
    };
    for (const auto& c : { Case { 88200.0, false, 18000.0f }, Case { 64000.0, true, 14400.0f }, Case { 88200.0, true, 18000.0f } })
    {
        auto h = noise (0.0f, 10000.0f, c.sampleRate);
        h->setEconomy (c.economy);
        h->activate();
        h->connectControl (0).hold (60.0f);
        h->runSeconds (10.0);
        EXPECT_FLOAT_EQ (Noise::TestSeam::cutoff (*h->as<Noise>()), c.limit) << c.sampleRate;
        EXPECT_TRUE (allFinite (h->output (0)));
        EXPECT_LT (peak (h->output (0)), 4.0);
    }
}

//==============================================================================
// Feedback

namespace
{
// The loop delay D = rate / (ratio x 130.641 Hz x pitch ratio).
double loopDelay (double ratio, float semitones = 0.0f)
{
    return rate / (ratio * 110.0 * 1.059 * 1.059 * 1.059 * semitonesToRatio (semitones));
}
} // namespace

TEST (Feedback, ImpulseReturnsAfterTheLoopDelayLessOneBlock)
{
    EXPECT_NEAR (loopDelay (1.0), 675.1, 0.05);
    EXPECT_NEAR (loopDelay (1.0) - 64.0, 611.1, 0.05);
    for (float tune : { 1.0f, 2.0f, 0.5f, 0.25f, 4.0f })
    {
        auto h = feedback (tune, 0.01f);   // small gain: tanh is linear
        h->connectAudio (2).play (impulse (64 * 100, 100));
        h->run (100);
        EXPECT_NEAR (Feedback::TestSeam::trail (*h->as<Feedback>()), loopDelay (tune) - 64.0, 0.01) << tune;
        EXPECT_NEAR (centroid (h->output (0), 50) - 100.0, loopDelay (tune) - 64.0, 0.02) << tune;
        EXPECT_NEAR (rms (h->output (0)) * std::sqrt (static_cast<double> (h->output (0).size())), 0.1, 0.03) << tune;
    }
}

TEST (Feedback, OutputIsSaturatedAndLevelZeroIsSilent)
{
    auto loud = feedback (1.0f, 1.1f);
    loud->connectAudio (2).play (sineFunction (200.0, rate, 1e4));
    loud->run (200);
    EXPECT_LE (peak (loud->output (0)), 1.0);
    EXPECT_GT (peak (loud->output (0)), 0.99);

    auto silent = feedback (1.0f, 0.0f);
    silent->connectAudio (2).play (sineFunction (200.0, rate));
    silent->run (200);
    EXPECT_EQ (peak (silent->output (0)), 0.0);
}

// Far pitches keep every Lagrange point written and inside the ring: the read
// trails the write by 3 to 44,097 samples.
TEST (Feedback, ExtremePitchKeepsTheReadInsideTheRingAndBehindTheWrite)
{
    struct Case
    {
        float tune;
        float pitch;
        double trail;
    };
    for (const auto& c : { Case { 1.0f, -60.0f, loopDelay (1.0, -60.0f) - 64.0 }, Case { 0.25f, -60.0f, 44097.0 },
                           Case { 1.0f, 60.0f, 3.0 }, Case { 4.0f, 60.0f, 3.0 }, Case { 0.0f, 0.0f, 44097.0 },
                           Case { -1.0f, 0.0f, 3.0 } })
    {
        auto h = feedback (c.tune, 0.01f);
        h->connectControl (0).hold (c.pitch);
        h->connectAudio (2).play (impulse (64 * 800, 1000));
        h->run (800);
        EXPECT_NEAR (Feedback::TestSeam::trail (*h->as<Feedback>()), c.trail, 0.05) << c.tune << " " << c.pitch;
        EXPECT_NEAR (centroid (h->output (0), 900) - 1000.0, c.trail, 0.05) << c.tune << " " << c.pitch;
    }
}
} // namespace noise_feedback_test
