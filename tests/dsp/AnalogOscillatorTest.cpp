// The band-limited analog oscillator, measured on its output: aliasing,
// levels, smoothing, pulse width, sync, the increment ramp and bad input.

#include "dsp/AnalogOscillator.h"
#include "dsp/ResidualTables.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/Signals.h"
#include "tests/support/RowName.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace analog_oscillator_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
// Wave-type values as the module reads them; 4, fractional, negative, huge or NaN values select no
// waveform, as the silence test below checks.
constexpr float sineWave = 1.0f, saw = 2.0f, pulse = 3.0f, triangle = 5.0f;
// At 88.2 kHz the default pitch of 261.62 Hz lasts 88200 / 261.62 = 337.13 samples, the cycle
// spacing that the sync-out test expects.
constexpr double rate = 88200.0;

// Builds one activated oscillator with defaults except wave, pulse width, sync switch and sub
// switch; width 0.5 and sync and sub off unless given.
std::unique_ptr<ModuleHarness> analog (double sampleRate, float wave, float width = 0.5f, float sync = 0.0f,
                                       float sub = 0.0f)
{
    return make (ModuleType::AnalogOscillator, sampleRate, analogValues (wave, width, sync, sub));
}

// Runs a master oscillator and returns its sync-out signal.
std::vector<float> masterSync (double frequency, int64_t blocks)
{
    // The master is a free-running saw whose pitch is set through the linear-FM control input 1;
    // its sync-out (output 1) is fed to a slave's input 3 by the aliasing test.
    auto master = analog (rate, saw);
    master->connectControl (1).hold (fmFor (frequency));
    master->run (blocks);
    return master->output (1);
}

// The ideal amplitude of harmonic h of each naive waveform (peak-to-peak 1).
double idealHarmonic (float wave, int h)
{
    // Sawtooth harmonics fall as 1 / (pi h): harmonic 1 is 0.318, harmonic 20 is 0.0159.
    if (wave == saw)
        return 1.0 / (pi * h);
    // Triangle has only odd harmonics, falling as 1 / h²: 0.405 at h = 1, 0.005 at h = 9; even
    // ones are zero, so the smoother test asks only for odd ones.
    if (wave == triangle)
        return h % 2 == 1 ? 4.0 / (pi * pi * h * h) : 0.0;
    // Sine and pulse have no ideal figures here; the shaping test never asks for them.
    return 0.0;
}

// The output smoother's gain at a frequency: y += (x - y) k.
double smootherDb (double k, double frequency)
{
    // The one-pole lowpass has H(z) = k / (1 - (1 - k) z^-1); re and im are the denominator at z =
    // e^jw. Example: k = 0.6 at 10 kHz gives w = 0.712, re = 0.697, im = 0.261, |den| = 0.744, 0.6
    // / 0.744 = 0.806, so -1.87 dB.
    const double w = 2.0 * pi * frequency / rate;
    const double re = 1.0 - (1.0 - k) * std::cos (w);
    const double im = (1.0 - k) * std::sin (w);
    return 20.0 * std::log10 (k / std::sqrt (re * re + im * im));
}
} // namespace

//==============================================================================
// Aliasing at 88.2 kHz (a naive oscillator measures -16 dB for the 5 kHz saw).

struct AliasCase
{
    const char* name;
    float wave;
    double frequency;
    // When nonzero, the slave is hard-synced to a saw master at this frequency, and aliasing is
    // measured against the master's harmonics.
    double syncMaster;   // 0: free running
    // Upper bound in dB for aliasRatioDb on the output.
    double limitDb;
};

class AnalogAliasing : public ::testing::TestWithParam<AliasCase>
{
};

TEST_P (AnalogAliasing, StaysBelowTheLimit)
{
    const auto& c = GetParam();
    // 1153 blocks of 64 give 73792 samples: the 8192 passed to aliasRatioDb plus 65536 more, with
    // one block to spare.
    const int64_t blocks = (65536 + 8192) / 64 + 1;
    auto h = analog (rate, c.wave, 0.5f, c.syncMaster > 0.0 ? 1.0f : 0.0f);
    const float fm = fmFor (c.frequency);
    h->connectControl (1).hold (fm);
    if (c.syncMaster > 0.0)
        h->connectAudio (3).play (masterSync (c.syncMaster, blocks));
    h->run (blocks);

    // A synced slave repeats at the master's period, so its true harmonics sit on multiples of the
    // master frequency, not its own.
    const double f0 = c.syncMaster > 0.0 ? frequencyOf (fmFor (c.syncMaster)) : frequencyOf (fm);
    const double alias = aliasRatioDb (h->output (0), rate, f0, 8192);
    EXPECT_LE (alias, c.limitDb) << c.name;

}

INSTANTIATE_TEST_SUITE_P (Waves, AnalogAliasing,
                          ::testing::Values (AliasCase { "saw 5 kHz", saw, 5000.0, 0.0, -50.0 },
                                             AliasCase { "saw 10 kHz", saw, 10000.0, 0.0, -45.0 },
                                             AliasCase { "pulse 5 kHz", pulse, 5000.0, 0.0, -50.0 },
                                             AliasCase { "triangle 5 kHz", triangle, 5000.0, 0.0, -55.0 },
                                             AliasCase { "saw synced 4.05 kHz to 1.5 kHz", saw, 4050.0, 1500.0, -60.0 }),
                          testsupport::RowName());

//==============================================================================
// Levels and shaping

TEST (AnalogOscillator, SineHasPeakOneHalf)
{
    // The sine's amplitude is 0.5, so its RMS is 0.5 / sqrt(2) = 0.35355; both are measured from
    // sample 1000 on, past the start.
    auto h = analog (rate, sineWave);
    h->run (2000);
    EXPECT_NEAR (peak (h->output (0), 1000), 0.5, 1e-4);
    EXPECT_NEAR (rms (h->output (0), 1000), 0.35355, 1e-4);
}

// The output smoothers (0.6 for saw and pulse, 0.92 for the triangle) shape
// the harmonics of a 1 kHz tone against the ideal waveform's.
TEST (AnalogOscillator, OutputSmootherShapesTheHarmonics)
{
    // The smoother's own figures at 88.2 kHz.
    EXPECT_NEAR (smootherDb (0.6, 10000.0), -1.88, 0.01);
    EXPECT_NEAR (smootherDb (0.6, 20000.0), -4.6, 0.05);
    EXPECT_NEAR (smootherDb (0.92, 10000.0), -0.2, 0.02);

    struct Case
    {
        float wave;
        double k;
        int harmonics[3];
    };
    // Each wave is paired with its smoother coefficient and the harmonics to check: the
    // fundamental and two high ones where the smoother's loss is large enough to tell apart.
    const Case cases[] = { { saw, 0.6, { 1, 10, 20 } }, { triangle, 0.92, { 1, 9, 11 } } };
    for (const auto& c : cases)
    {
        auto h = analog (rate, c.wave);
        const float fm = fmFor (1000.0);
        h->connectControl (1).hold (fm);
        h->run (3000);
        const double f0 = frequencyOf (fm);
        // A whole number of periods, at most 100000 samples, keeps the DFT bins free of leakage;
        // it starts at sample 50000, well inside the 192000 rendered.
        const size_t length = static_cast<size_t> (std::floor (100000.0 / (rate / f0)) * (rate / f0));
        for (int harmonic : c.harmonics)
        {
            // Harmonic frequencies are taken from the measured f0, since fmFor only approximately
            // gives 1 kHz.
            const double measured = std::abs (dftBin (h->output (0), harmonic * f0, rate, 50000, length));
            const double expectedDb = smootherDb (c.k, harmonic * f0);
            // Measured over ideal amplitude, in dB, must equal the smoother's own gain at that
            // harmonic within 0.1 dB.
            EXPECT_NEAR (toDb (measured / idealHarmonic (c.wave, harmonic)), expectedDb, 0.1)
                << "wave " << c.wave << " harmonic " << harmonic;
        }
    }
}

TEST (AnalogOscillator, PulseDcBlockerRemovesTheWidthsOffset)
{
    // The DC blocker coefficient is 1 - 126 / rate, so its corner stays at the same frequency at
    // both rates: 0.998571 at 88.2 kHz, 0.998688 at 96 kHz.
    for (double r : { 88200.0, 96000.0 })
    {
        auto h = analog (r, pulse, 0.1f);
        // After two seconds the blocker has removed the pulse's offset over the last 88200
        // samples.
        EXPECT_NEAR (AnalogOscillator::TestSeam::dcBlockerCoefficient (*h->as<AnalogOscillator>()), 1.0 - 126.0 / r, 1e-12);
        h->runSeconds (2.0);
        // The naive pulse's mean is -0.4 at this width.
        EXPECT_LT (std::fabs (dc (h->output (0), h->output (0).size() - 88200)), 2e-3) << r;
    }
    // The coefficient is computed at construction, before any processing.
    auto h = analog (rate, pulse);
    EXPECT_NEAR (AnalogOscillator::TestSeam::dcBlockerCoefficient (*h->as<AnalogOscillator>()), 0.998571, 1e-6);
}

TEST (AnalogOscillator, PulseWidthIsLimited)
{
    // 0.0001 acts as 0.01.
    auto narrow = analog (rate, pulse, 0.0001f);
    // A width of 0.0001 is clamped to the 0.01 floor, so both render the same samples.
    auto limit = analog (rate, pulse, 0.01f);
    narrow->run (500);
    limit->run (500);
    EXPECT_LT (maxDifference (narrow->output (0), limit->output (0)), 1e-6);

    // Modulation pushing the width above 0.998 stops there.
    auto pushed = analog (rate, pulse, 0.9f);
    // Control input 2 adds to the width: 0.9 plus 1.0 is clamped to 0.998, and after 1300 blocks
    // only the last 200 are compared, past the transition.
    pushed->connectControl (2).hold (1.0f);
    auto top = analog (rate, pulse, 0.998f);
    pushed->run (1500);
    top->run (1500);
    const size_t tail = 64 * 200;
    const auto& a = pushed->output (0);
    const auto& b = top->output (0);
    EXPECT_LT (maxDifference (std::vector<float> (a.end() - tail, a.end()), std::vector<float> (b.end() - tail, b.end())), 1e-3);
}

TEST (AnalogOscillator, WaveTypesWithoutAWaveformAreSilent)
{
    // Each value is set on a sounding saw; the ASSERT makes sure the saw was audible first, so
    // silence afterwards comes from the wave type.
    for (float wave : { 4.0f, 1e9f, -1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f })
    {
        auto h = analog (rate, saw);
        h->run (20);
        ASSERT_GT (peak (h->output (0)), 0.1);
        h->setValue (0, wave);
        // Dropping the first 20 blocks means only samples rendered after the switch are measured.
        h->clearCaptured();
        h->run (20);
        EXPECT_EQ (peak (h->output (0)), 0.0) << wave;
        // Sync-out must fall silent as well as the audio.
        EXPECT_EQ (peak (h->output (1)), 0.0) << wave;
    }
}

TEST (AnalogOscillator, SubRangeAndDetuneSetTheFrequency)
{
    struct Case
    {
        float sub;
        float globalDetune;
        float masterTune;
    };
    for (const Case c : { Case { 1.0f, 0.0f, 1.0f }, Case { 0.0f, 1.0f, 1.0f }, Case { 0.0f, -0.5f, 1.5f } })
    {
        auto h = analog (rate, sineWave, 0.5f, 0.0f, c.sub);
        h->module().globalDetune = c.globalDetune;
        h->module().masterTune = c.masterTune;
        // The sub range runs at 6.125 Hz, so it gets four seconds to cross zero often enough to
        // measure.
        h->runSeconds (c.sub != 0.0f ? 4.0 : 1.0);
        // Global detune scales by 1 + 0.1 x detuneSpread x detune and master tune multiplies; with
        // -0.5 detune and 1.5 master tune both factors apply together.
        const double expected = (c.sub != 0.0f ? 6.125 : 261.62) * (1.0 + 0.1 * h->module().detuneSpread * c.globalDetune)
                                * c.masterTune;
        EXPECT_NEAR (frequencyByZeroCrossings (h->output (0), rate, 100), expected, expected * 1e-4);
    }
}

//==============================================================================
// Sync

// A slave at 2.7 times the master repeats at the master's period, and sends
// on the value it received in each reset sample.
TEST (AnalogOscillator, HardSyncRepeatsAtTheMastersPeriod)
{
    const int64_t period = 512;
    for (float wave : { saw, pulse, triangle })
    {
        auto h = analog (rate, wave, 0.3f, 1.0f);
        // The slave's own pitch is 2.7 x 88200 / 512, about 465 Hz, not a multiple of the master's
        // rate, so only resets can make it periodic.
        h->connectControl (1).hold (fmFor (2.7 * rate / period));
        const auto sync = syncTrain (64 * 3000, period, 100, 0.37f);
        h->connectAudio (3).play (sync);
        h->run (3000);

        const auto& out = h->output (0);
        double worst = 0.0;
        // Compares each sample of three periods, ending one period before the end, with the sample
        // one period later.
        for (size_t i = out.size() - 4 * period; i < out.size() - period; ++i)
            worst = std::max (worst, static_cast<double> (std::fabs (out[i] - out[i + period])));
        EXPECT_LT (worst, 1e-4) << "wave " << wave;
        // And it is not trivially periodic: the free-running slave is not.
        EXPECT_GT (peak (out, out.size() - period), 0.2);

        const auto& syncOut = h->output (1);
        // At each sample where the train carries a sync event, sync-out must pass on that exact
        // value; the ASSERT stops at the first mismatch.
        for (size_t i = 0; i < sync.size(); ++i)
        {
            if (sync[i] != 0.0f)
            {
                ASSERT_EQ (syncOut[i], sync[i]) << "wave " << wave << " sample " << i;
            }
        }
    }
}

TEST (AnalogOscillator, SyncIsObeyedOnlyAtExactlyOne)
{
    for (float wave : { saw, pulse, triangle })
    {
        auto free = analog (rate, wave);
        // The sync switch at 0.5 is not 1, so the 0.5-valued events must leave the output
        // bit-identical to the free oscillator.
        auto half = analog (rate, wave, 0.5f, 0.5f);
        half->connectAudio (3).play (syncTrain (64 * 100, 333, 10, 0.5f));
        free->run (100);
        half->run (100);
        EXPECT_EQ (maxDifference (free->output (0), half->output (0)), 0.0) << wave;
    }
}

TEST (AnalogOscillator, SineIgnoresSyncAndFiresHalfACycleIn)
{
    auto free = analog (rate, sineWave);
    // The sine's audio is compared bit for bit with an unsynced sine.
    auto synced = analog (rate, sineWave, 0.5f, 1.0f);
    synced->connectAudio (3).play (syncTrain (64 * 100, 333, 10, 0.5f));
    free->run (100);
    synced->run (100);
    EXPECT_EQ (maxDifference (free->output (0), synced->output (0)), 0.0);

    // The first block ramps its increment forward from the reset's 440 Hz to
    // 261.62 Hz; the counter, started at one half, wraps after half a cycle.
    const double previous = 440.0 / rate, current = 261.62 / rate;
    // The counter starts at one half. The first 64 samples add 64 x 0.0049887 - 0.0020225 x 32.5 =
    // 0.25354, reaching 0.75354. The remaining 0.24646 at 0.0029662 per sample needs 84 more, so
    // expected ends at 148.
    double counter = 0.5;
    int64_t expected = 0;
    for (; counter < 1.0; ++expected)
        counter += expected < 64 ? previous + (expected + 1) * (current - previous) / 64.0 : current;
    // The wrap happens on the 148th increment, which is sample index 147.
    EXPECT_EQ (onsetIndex (free->output (1), 0.0), expected - 1);
    // The sine's sync-out ignores incoming sync, so it equals the free oscillator's.
    EXPECT_EQ (free->output (1), synced->output (1));
}

// Sync-out events come at the pitch's period, with values in [1e-20, 1].
TEST (AnalogOscillator, SyncOutMarksEveryCycleStart)
{
    for (float wave : { sineWave, saw, pulse, triangle })
    {
        auto h = analog (rate, wave);
        h->runSeconds (10.0);
        const auto& s = h->output (1);
        int64_t first = -1, last = -1, count = 0;
        // The first 1000 samples, covering the start-up ramp, are skipped.
        for (size_t i = 1000; i < s.size(); ++i)
        {
            if (s[i] == 0.0f)
                continue;
            ASSERT_GE (s[i], 1.0e-20f) << wave;
            ASSERT_LE (s[i], 1.0f) << wave;
            if (first < 0)
                first = static_cast<int64_t> (i);
            last = static_cast<int64_t> (i);
            ++count;
        }
        ASSERT_GT (count, 100);
        // The mean spacing between the first and last marks must be 88200 / 261.62 = 337.13
        // samples for every wave, sine included.
        EXPECT_NEAR (static_cast<double> (last - first) / static_cast<double> (count - 1), 337.13, 0.01) << wave;
    }
}

// With a width of 0.998 and a high pitch the falling part and the cycle end
// often fall in one sample: every cycle start is still marked.
TEST (AnalogOscillator, TriangleMarksCycleStartsWhenCornerAndEndShareASample)
{
    auto h = analog (rate, triangle, 0.998f);
    // 0.3 x 88200 = 26460 Hz leaves about 3.3 samples per cycle, so the width-0.998 corner and the
    // cycle end often land in one sample.
    const float fm = fmFor (0.3 * rate);
    h->connectControl (1).hold (fm);
    h->runSeconds (1.0);
    int64_t count = 0;
    for (size_t i = 64; i < h->output (1).size(); ++i)
        count += h->output (1)[i] != 0.0f ? 1 : 0;
    // Expected number of cycles after the first block; a lost mark in every such shared sample
    // would fall far outside the tolerance of 2.
    const double cycles = frequencyOf (fm) * (static_cast<double> (h->output (1).size()) - 64.0) / rate;
    EXPECT_NEAR (static_cast<double> (count), cycles, 2.0);
}

//==============================================================================
// The increment ramps forward across a block: after a pitch step the saw's
// slope moves monotonically from the old increment to the new one.
TEST (AnalogOscillator, PitchStepRampsForward)
{
    auto h = analog (rate, saw);
    // The pitch doubles from 100 Hz to 200 Hz at the start of block 40, sample 2560.
    const int64_t stepBlock = 40;
    h->connectControl (1).playPerBlock ([=] (int64_t block) { return fmFor (block < stepBlock ? 100.0 : 200.0); });
    h->run (stepBlock + 20);

    const auto& out = h->output (0);
    // Slopes away from the edges (the residuals ring for a few dozen samples).
    std::vector<bool> nearEdge (out.size(), false);
    // The saw falls steadily and jumps up at each reset; any rise over 0.1 marks an edge, and 60
    // samples on each side are masked out.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] - out[i - 1] > 0.1f)
            for (size_t j = (i > 60 ? i - 60 : 0); j < std::min (out.size(), i + 60); ++j)
                nearEdge[j] = true;

    const double oldIncrement = frequencyOf (fmFor (100.0)) / rate;
    const double newIncrement = frequencyOf (fmFor (200.0)) / rate;
    double previous = 0.0;
    int checked = 0;
    // The window runs from block 37 to block 43, 448 samples around the step.
    for (size_t i = 64 * (stepBlock - 3); i < 64 * (stepBlock + 4); ++i)
    {
        if (nearEdge[i] || nearEdge[i - 1])
        {
            // The monotonic check restarts after a masked stretch, so slopes on opposite sides of
            // an edge are never compared.
            previous = 0.0;
            continue;
        }
        // A falling saw of peak-to-peak 1 drops by its phase increment each sample, so the slope
        // is the increment itself.
        const double slope = static_cast<double> (out[i - 1]) - out[i];
        EXPECT_GT (slope, oldIncrement * 0.99) << i;
        EXPECT_LT (slope, newIncrement * 1.01) << i;
        if (previous != 0.0)
        {
            // Allows 2e-6 of rounding noise; a larger drop means the ramp swung back toward the
            // old increment.
            EXPECT_GE (slope, previous - 2e-6) << "swings back at " << i;
        }
        previous = slope;
        ++checked;
    }
    // Guards against the masks hiding almost the whole window.
    EXPECT_GT (checked, 200);
}

//==============================================================================
// Bad input

TEST (AnalogOscillator, ExtremePitchAndStoppedPhaseStayFiniteAndRecover)
{
    struct Case
    {
        const char* name;
        int32_t input;
        float value;
        bool withSync;
    };
    // A hold of -1 on linear FM stops the phase; the sync events then reset a stopped oscillator.
    // The others drive the pitch far above the rate or below zero.
    const Case cases[] = {
        { "zero increment with sync events", 1, -1.0f, true },
        { "pitch +1e5 semitones", 0, 1e5f, false },
        { "linear FM -5", 1, -5.0f, false },
        { "linear FM +1e5", 1, 1e5f, true },
    };
    for (float wave : { sineWave, saw, pulse, triangle })
    {
        for (const auto& c : cases)
        {
            auto h = analog (rate, wave, 0.5f, 1.0f);
            // Pitch (input 0) is an audio input and linear FM (1) a control input; the same
            // connection is later reset to 0.
            auto& bad = c.input == 0 ? h->connectAudio (0) : h->connectControl (c.input);
            bad.hold (c.value);
            if (c.withSync)
                h->connectAudio (3).play (syncTrain (64 * 50, 77, 3, 0.25f));
            h->run (50);
            ASSERT_TRUE (allFinite (h->output (0))) << c.name << " wave " << wave;
            ASSERT_TRUE (allFinite (h->output (1))) << c.name << " wave " << wave;

            // After the bad value is removed, the oscillator must come back to the default pitch
            // by itself.
            bad.hold (0.0f);
            h->clearCaptured();
            h->runSeconds (1.5);
            const auto& out = h->output (0);
            // The last 44100 samples, half a second, must hold 261.62 Hz at the level of a freshly
            // made oscillator.
            const size_t from = out.size() - 44100;
            EXPECT_NEAR (frequencyByZeroCrossings (out, rate, from), 261.62, 0.05) << c.name << " wave " << wave;
            auto fresh = analog (rate, wave);
            fresh->runSeconds (1.5);
            EXPECT_NEAR (rmsDb (out, from), rmsDb (fresh->output (0), from), 0.2) << c.name << " wave " << wave;
        }
    }
}

TEST (AnalogOscillator, ResidualsNeverWritePastTheRing)
{
    // Times far ahead, far behind, infinite, and increments that are zero,
    // negative or tiny: every write stays inside a guarded ring.
    float guarded[AnalogOscillator::ringSize + 16];
    // Sixteen zeroed slots past the ring catch any write beyond it.
    std::fill (std::begin (guarded), std::end (guarded), 0.0f);
    const double times[] = { -1e9, -400.0, -3.5, -0.01, 0.0, 0.3, 1.0, 80.0, 1e9,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    const double increments[] = { -1.0, 0.0, 1e-30, 0.001, 0.5, 3.0 };
    // Start indices at the ring's start, middle and 255; each combination of time and increment
    // goes through both the step and the ramp residual writers.
    for (int32_t index : { 0, 100, 255 })
        for (double t : times)
            for (double inc : increments)
            {
                AnalogOscillator::addBlep (guarded, index, t, inc, 1.0f);
                AnalogOscillator::addBlamp (guarded, index, t, inc, 1.0f);
            }
    // The guard slots must still be exactly zero.
    for (int i = AnalogOscillator::ringSize; i < AnalogOscillator::ringSize + 16; ++i)
        EXPECT_EQ (guarded[i], 0.0f) << i;
    // No NaN or infinity may land in the ring itself, even from infinite or NaN times.
    for (int i = 0; i < AnalogOscillator::ringSize; ++i)
        ASSERT_TRUE (std::isfinite (guarded[i])) << i;
}
} // namespace analog_oscillator_test
