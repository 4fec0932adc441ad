// The test kit measured against signals whose answers are known, and its
// harness and robustness runner against modules with known faults: a kit
// that cannot see a fault would pass every module.

#include "dsp/Routing.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/dsp/kit/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dsp_kit_test
{
using namespace dspkit;

namespace
{
// pi in double precision, for the expected phase of the delayed sine.
constexpr double pi = 3.14159265358979323846;
}

//==============================================================================
TEST (DspKitMeasurements, LevelsOfKnownSignals)
{
    // One second of a full-scale 1000 Hz sine: its RMS is 1/√2, or -3.0103 dB, and its peak is 0
    // dB.
    const auto s = sine (1000.0, 48000.0, 48000);
    EXPECT_NEAR (rmsDb (s), -3.0103, 0.001);
    EXPECT_NEAR (peakDb (s), 0.0, 0.001);
    EXPECT_NEAR (dc (s), 0.0, 1e-6);
    EXPECT_NEAR (dc (constant (100, 0.25f)), 0.25, 1e-9);
    // The RMS of silence reports a floor of -400 dB rather than minus infinity.
    EXPECT_EQ (rmsDb (silence (64)), -400.0);
    // The step is 0 before index 50 and 1 from there on, so the second half has an RMS of 1 and
    // the first half 0.
    EXPECT_NEAR (rms (step (100, 50, 1.0f), 50), 1.0, 1e-12);   // a range from 50 to the end
    EXPECT_NEAR (rms (step (100, 50, 1.0f), 0, 50), 0.0, 1e-12);
    EXPECT_TRUE (allFinite (s));

    auto bad = s;
    bad[17] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (allFinite (bad));
    // With a start of 18, the NaN at index 17 lies outside the checked range.
    EXPECT_TRUE (allFinite (bad, 18));
}

TEST (DspKitMeasurements, ResponseOfADelayedScaledSine)
{
    const double rate = 48000.0, f = 1234.5;
    const int delay = 7;
    const auto in = sine (f, rate, 20000);
    std::vector<float> out (in.size(), 0.0f);
    // The output is the input delayed by 7 samples and halved: a known gain of -6.0206 dB and a
    // phase of −2π·f·7/rate.
    for (size_t n = delay; n < in.size(); ++n)
        out[n] = 0.5f * in[n - delay];

    const auto r = responseAt (in, out, f, rate, 100);
    EXPECT_NEAR (r.gainDb, -6.0206, 0.01);
    // −2π·1234.5·7/48000 ≈ −1.1312 rad; remainder wraps it into −π..π, the range the measured
    // phase is compared in.
    double expectedPhase = -2.0 * pi * f * delay / rate;
    expectedPhase = std::remainder (expectedPhase, 2.0 * pi);
    EXPECT_NEAR (r.phase, expectedPhase, 1e-3);

    // Measured against a sine with the expected phase and amplitude 0.5, the output shows gain 1
    // and phase 0.
    const auto known = responseToSine (out, f, rate, -2.0 * pi * f * delay / rate, 0.5, 100);
    EXPECT_NEAR (known.gain, 1.0, 1e-3);
    EXPECT_NEAR (known.phase, 0.0, 1e-3);
}

TEST (DspKitMeasurements, Frequencies)
{
    for (double f : { 27.5, 440.0, 1000.3, 8372.0 })
    {
        const auto s = sine (f, 96000.0, 96000, 0.8, 0.4);
        // Zero crossings are held to a relative 1e-5, and the FFT peak to 0.05 Hz, over one second
        // at 96 kHz.
        EXPECT_NEAR (frequencyByZeroCrossings (s, 96000.0), f, f * 1e-5) << f;
        EXPECT_NEAR (frequencyByFftPeak (s, 96000.0), f, 0.05) << f;
    }
    // With no crossings, the frequency is reported as 0.
    EXPECT_EQ (frequencyByZeroCrossings (silence (1000), 48000.0), 0.0);
}

// A naive sawtooth aliases; a sine and a band-limited sawtooth do not.
TEST (DspKitMeasurements, AliasRatio)
{
    const double rate = 48000.0, f0 = 2093.0;
    const auto pure = sine (f0, rate, 70000);
    std::vector<float> bandLimited (70000, 0.0f);
    // Partials 1..9 of 2093 Hz lie below 20 kHz, each with amplitude 0.5/h, so the sum has nothing
    // above Nyquist to fold back.
    for (int h = 1; h * f0 < 20000.0; ++h)
    {
        const auto partial = sine (h * f0, rate, 70000, 0.5 / h);
        for (size_t n = 0; n < bandLimited.size(); ++n)
            bandLimited[n] += partial[n];
    }
    const auto naive = sawtooth (f0, rate, 70000);

    // The window's far side lobes set the floor near -90 dB.
    EXPECT_LT (aliasRatioDb (pure, rate, f0), -80.0);
    EXPECT_LT (aliasRatioDb (bandLimited, rate, f0), -80.0);
    // The naive sawtooth aliases strongly, above -40 dB.
    EXPECT_GT (aliasRatioDb (naive, rate, f0), -40.0);
}

TEST (DspKitMeasurements, OnsetDecayAndCrossings)
{
    EXPECT_EQ (onsetIndex (impulse (100, 37, 0.5f), 0.1), 37);
    // A 0.05 impulse stays under the 0.1 threshold, and a search starting at 38 lies past the
    // impulse at 37; both return -1.
    EXPECT_EQ (onsetIndex (impulse (100, 37, 0.05f), 0.1), -1);
    EXPECT_EQ (onsetIndex (impulse (100, 37, -0.5f), 0.1, 38), -1);

    // Noise decaying by 60 dB in 0.8 s.
    const double rate = 48000.0, t60 = 0.8;
    auto x = whiteNoise (static_cast<int64_t> (2.0 * rate), 7);
    // The gain 10^(−3n/(rate·t60)) falls to 10^−3, or −60 dB, at n = rate·t60. Two seconds of
    // noise cover the 0.8 s decay, and rt60 must land within 3 %.
    for (size_t n = 0; n < x.size(); ++n)
        x[n] *= static_cast<float> (std::pow (10.0, -3.0 * static_cast<double> (n) / (rate * t60)));
    EXPECT_NEAR (rt60 (x, rate), t60, t60 * 0.03);

    const std::vector<float> rising { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f };
    // On the rising ramp, 0.5 is first passed at index 3 (0.6), and a level never reached gives
    // -1; on the falling ramp, 0.35 is crossed at index 2 (0.3).
    EXPECT_EQ (firstCrossing (rising, 0.5), 3);
    EXPECT_EQ (firstCrossing (rising, 2.0), -1);
    const std::vector<float> falling { 1.0f, 0.9f, 0.3f, 0.1f };
    EXPECT_EQ (firstCrossing (falling, 0.35), 2);
}

TEST (DspKitSignals, AreDeterministic)
{
    // The same seed gives the same noise and a different seed gives different noise, so runs are
    // repeatable.
    EXPECT_EQ (whiteNoise (1000, 3), whiteNoise (1000, 3));
    EXPECT_NE (whiteNoise (1000, 3), whiteNoise (1000, 4));
    const auto n = whiteNoise (100000, 1, 0.5f);
    EXPECT_LE (peak (n), 0.5);
    // Uniform noise of amplitude 0.5 has an RMS of 0.5/√3 ≈ 0.289.
    EXPECT_NEAR (rms (n), 0.5 / std::sqrt (3.0), 0.005);
    // Clicks fall every 25 samples (0, 25, 50, 75), with silence between them.
    const auto clicks = clickTrain (100, 25, 2.0f);
    EXPECT_EQ (clicks[0], 2.0f);
    EXPECT_EQ (clicks[75], 2.0f);
    EXPECT_EQ (clicks[74], 0.0f);
    EXPECT_EQ (hostileValue (Hostile::alternatingHuge, 3), -1e5f);
    EXPECT_TRUE (std::isnan (hostileValue (Hostile::notANumber, 0)));
    EXPECT_EQ (allHostileKinds().size(), 6u);
}

//==============================================================================
// The harness drives inputs through real connection records and the
// framework's input summation.
TEST (DspKitHarness, SourcesReachTheInputAsInTheEngine)
{
    ModuleHarness h (ModuleType::MonoBypass);
    h.activate();
    // All three sources feed input 0. The constant 1 at amount 0.5 adds 0.5, the sine at amount
    // 1.0 adds itself, and the control holding 0.25 at amount 2.0 adds 0.5.
    auto& a = h.connectAudio (0, 0.5f);
    auto& b = h.connectAudio (0, 1.0f);
    auto& c = h.connectControl (0, 2.0f);
    a.play (constant (1000, 1.0f));
    b.play (sineFunction (1000.0, 88200.0));
    c.hold (0.25f);

    h.run (3);
    const auto& out = h.output (0);
    // Three blocks of 64 samples give 192 captured samples.
    ASSERT_EQ (out.size(), 192u);
    const auto reference = sine (1000.0, 88200.0, 192);
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_NEAR (out[n], 0.5f + reference[n] + 0.5f, 1e-6) << n;

    // Sources whose module is off (0) or in another state (2) count for nothing.
    a.active = 0;
    c.active = 2;
    h.clearCaptured();
    h.process();
    // Only the sine is left; sample 10 of the fourth block is overall sample 202 of the sine.
    EXPECT_NEAR (h.output (0)[10], sine (1000.0, 88200.0, 256)[202], 1e-6);

    // An amount of 0 silences the last remaining source.
    b.setAmount (0.0f);
    h.clearCaptured();
    h.process();
    EXPECT_EQ (peak (h.output (0)), 0.0);

    h.disconnect (0);
    EXPECT_EQ (h.entry (0).connections.size(), 0);
}

TEST (DspKitHarness, ContextAndParameters)
{
    // A Vca at 96 kHz with 64-sample blocks; input 0 is audio and input 1 is control.
    ModuleHarness h (ModuleType::Vca, 96000.0, 64);
    EXPECT_EQ (h.module().sampleRate, 96000.0);
    EXPECT_EQ (h.module().effectiveSampleRate, 96000.0);
    EXPECT_NE (h.module().config, nullptr);
    EXPECT_EQ (h.module().moduleIdentifier, &h.identifier());
    EXPECT_EQ (h.numInputs(), 2);
    EXPECT_TRUE (h.isInputAudio (0));
    EXPECT_FALSE (h.isInputAudio (1));

    // Economy mode halves the block length to 32 and the effective rate to 48 kHz, so one second
    // takes 48000/32 = 1500 blocks.
    h.setEconomy (true);
    EXPECT_EQ (h.module().blockLength, 32);
    EXPECT_EQ (h.module().effectiveSampleRate, 48000.0);
    EXPECT_DOUBLE_EQ (h.module().samplePeriod, 1.0 / 48000.0);
    EXPECT_EQ (h.module().econMode, 1);
    EXPECT_EQ (h.blocksFor (1.0), 1500);
    h.setEconomy (false);
    EXPECT_EQ (h.module().effectiveSampleRate, 96000.0);

    h.setBlockLength (32);
    EXPECT_DOUBLE_EQ (h.module().blockDuration, 32.0 / 96000.0);
    h.setTempo (133.3);
    // The tempo passes through float, so 133.3 comes back as 133.3f.
    EXPECT_EQ (h.module().tempo, static_cast<double> (133.3f));
    h.setTransport (4096, true, true);
    EXPECT_EQ (h.module().transportPosition, 4096);
    EXPECT_TRUE (h.module().transportPlaying);

    // "Level" runs linearly over 0..1.2 in the catalogue.
    h.setParameter (0, 0.5f);
    EXPECT_FLOAT_EQ (h.config().getValue (0), 0.6f);
    EXPECT_FLOAT_EQ (h.config().getNormalisedValue (0), 0.5f);
    h.setDefaults();
    EXPECT_FLOAT_EQ (h.config().getNormalisedValue (0), 0.5f);
    // setValue writes the plain value alone, even outside the catalogue range; the normalised
    // value still reads 0.5.
    h.setValue (0, 7.0f);
    EXPECT_EQ (h.config().getValue (0), 7.0f);
    EXPECT_FLOAT_EQ (h.config().getNormalisedValue (0), 0.5f);
}

//==============================================================================
namespace
{
// Test modules with the ports of a MonoBypass and one known fault each.
class FaultyBypass : public ModuleBase
{
public:
    // Each fault is one branch in process; none gives a sound module that the runner must pass.
    enum Fault
    {
        none,
        passesNonFinite,     // no scrub of the summed input
        latchesHugeInput,    // keeps a gain of 0 once it saw an input above 1e4
        allocates            // a heap allocation in every block
    };

    explicit FaultyBypass (Fault f) : fault (f) {}

    void reset() override { clearBlock (out); }
    void setConfig (ModuleConfig* c) override { config = c; }
    float* getOutput (int32_t) override { return out; }
    void setInput (int32_t port, ConnectionEntry* e) override
    {
        if (port == 0)
            input = e;
    }
    void setActive (int32_t s) override { active = s; }

    // Sums the connected input into a local block, then scales it by gain; each fault alters that
    // path as its enum comment states.
    void process() override
    {
        float in[maxBlockLength];
        clearBlock (in);
        sumInputs (input, in);
        for (int i = 0; i < blockLength; ++i)
        {
            float x = in[i];
            // Non-finite samples become 0 except under passesNonFinite, which lets them reach the
            // output.
            if (fault != passesNonFinite && ! std::isfinite (x))
                x = 0.0f;
            // Once gain is set to 0, nothing restores it, so the module stays silent after a huge
            // input.
            if (fault == latchesHugeInput && std::fabs (x) > 1e4f)
                gain = 0.0f;
            out[i] = gain * x;
        }
        if (fault == allocates)
        {
            held = new int (3);   // through a volatile pointer, so the pair is not optimised away
            delete held;
        }
    }

private:
    Fault fault;
    ConnectionEntry* input = nullptr;
    float gain = 1.0f;
    int* volatile held = nullptr;
    float out[maxBlockLength] {};
};

// Half a second of silence shortens the run. The factory lambda captures the fault by value, so
// each call builds a fresh module with that fault.
RobustnessOptions fastOptions (FaultyBypass::Fault fault)
{
    RobustnessOptions o;
    o.silenceSeconds = 0.5;
    o.makeModule = [fault] { return std::make_unique<FaultyBypass> (fault); };
    return o;
}
} // namespace

TEST (DspKitRobustness, PassesASoundModuleAndCatchesFaults)
{
    const auto settings = extremeSettings (ModuleType::MonoBypass);
    // MonoBypass has no parameters, so only its defaults are tried.
    ASSERT_EQ (settings.size(), 1u);   // no parameters: the defaults only

    EXPECT_TRUE (runRobustness (ModuleType::MonoBypass, settings, fastOptions (FaultyBypass::none)).ok());

    const auto nonFinite = runRobustness (ModuleType::MonoBypass, settings, fastOptions (FaultyBypass::passesNonFinite));
    ASSERT_FALSE (nonFinite.ok());
    // The first failure message must name the non-finite output.
    EXPECT_NE (nonFinite.failures[0].find ("not finite"), std::string::npos) << nonFinite.summary();

    const auto latched = runRobustness (ModuleType::MonoBypass, settings, fastOptions (FaultyBypass::latchesHugeInput));
    ASSERT_FALSE (latched.ok());
    // The latched gain must be reported as a failure to return to normal after the huge input.
    EXPECT_NE (latched.summary().find ("returned to normal"), std::string::npos) << latched.summary();
}

TEST (DspKitRobustness, ExtremeSettingsCoverEveryParameter)
{
    const auto settings = extremeSettings (ModuleType::Panner);   // three parameters
    // Three parameters give 3 + 15 + 5 = 23 settings, and six plain values among them are NaN.
    EXPECT_EQ (settings.size(), 3u + 3u * 5u + 5u);
    int nanSettings = 0;
    for (const auto& s : settings)
        for (const auto& [index, value] : s.plain)
            nanSettings += std::isnan (value) ? 1 : 0;
    EXPECT_EQ (nanSettings, 3 + 3);
}

TEST (DspKitAllocations, CountsOnlyInsideProcess)
{
    ModuleHarness clean (ModuleType::MonoBypass, std::make_unique<FaultyBypass> (FaultyBypass::none));
    clean.connectAudio (0).play (sineFunction (100.0, 88200.0));
    clean.activate();
    clean.countAllocations (true);
    clean.run (1000);   // the harness's own captures allocate outside the count
    // Only allocations made during process are counted, so a module that never allocates reads 0
    // after 1000 blocks.
    EXPECT_EQ (clean.allocationsInProcess(), 0u);

    ModuleHarness leaky (ModuleType::MonoBypass, std::make_unique<FaultyBypass> (FaultyBypass::allocates));
    leaky.activate();
    leaky.countAllocations (true);
    leaky.run (10);
    // One allocation per block: 10 blocks give 10 allocations.
    EXPECT_EQ (leaky.allocationsInProcess(), 10u);
}
} // namespace dsp_kit_test
