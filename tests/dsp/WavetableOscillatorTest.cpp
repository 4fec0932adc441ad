// The wavetable oscillator: level thresholds and crossfades, the output
// stage, table selection, sync and missing tables.

#include "dsp/WavetableOscillator.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/Signals.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wavetable_oscillator_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
// Sample rate for every harness here; the expected thresholds below are derived from it.
constexpr double rate = 88200.0;

// Tables 0..n-1 owned by the fixture, handed to each oscillator it makes.
struct Tables
{
    // The oscillator only receives the raw pointers from list(), so a Tables value must stay alive
    // as long as any harness made from it.
    std::vector<std::unique_ptr<WavetableEntry>> owned;

    // Keeps the order of owned, so table number k refers to owned[k]; an empty Tables gives an
    // empty list.
    std::vector<WavetableEntry*> list() const
    {
        std::vector<WavetableEntry*> l;
        for (const auto& t : owned)
            l.push_back (t.get());
        return l;
    }
};

// Plain values: table numbers, fader, coarse 1, fine 1, sub 0, sync. The
// rate is set again after switching on, as the voices do, so the thresholds
// follow the rate.
std::unique_ptr<ModuleHarness> wavetable (const Tables& tables, float first, float second, float fader,
                                          float sync = 0.0f, double sampleRate = rate)
{
    // Parameter indices 0 to 6 hold, in order, the first table number, the second table number,
    // the fader, coarse, fine, sub and sync.
    auto h = make (ModuleType::WavetableOscillator, sampleRate,
                   { { 0, first }, { 1, second }, { 2, fader }, { 3, 1.0f }, { 4, 1.0f }, { 5, 0.0f }, { 6, sync } },
                   [&] (ModuleHarness& m) { attachTables (m, tables.list()); });
    // Setting the rate after make() is what moves the level thresholds away from the set that
    // switching on installs.
    h->setSampleRate (sampleRate);
    return h;
}

// Two constant tables, 0.25 and 0.75, so any output level shows which table played and with what
// weight.
Tables constantTables()
{
    Tables t;
    t.owned.push_back (constantTable (0.25f));
    t.owned.push_back (constantTable (0.75f));
    return t;
}
} // namespace

TEST (WavetableOscillator, ThresholdsFollowTheRateAndReset)
{
    Tables tables = constantTables();
    auto h = wavetable (tables, 0, 0, 1);
    auto* osc = h->as<WavetableOscillator>();
    // At this rate the expected thresholds are rate / 2^(11 - k): 88200 / 2048 = 43.066 for k = 0,
    // 88200 / 1024 = 86.133 for k = 1, and 88200 / 2 = 44100 for k = 10.
    h->setSampleRate (88200.0);
    EXPECT_NEAR (WavetableOscillator::TestSeam::threshold (*osc, 0), 43.066, 1e-3);
    EXPECT_NEAR (WavetableOscillator::TestSeam::threshold (*osc, 1), 86.133, 1e-3);
    EXPECT_FLOAT_EQ (WavetableOscillator::TestSeam::threshold (*osc, 10), 44100.0f);

    // Switching on restores the fixed set until the next rate change.
    h->activate();
    // After activate the expected values are 86.1328125 * 2^k for every k from 0 to 10, whatever
    // the current rate is.
    for (int k = 0; k < 11; ++k)
        EXPECT_FLOAT_EQ (WavetableOscillator::TestSeam::threshold (*osc, k), 86.1328125f * static_cast<float> (1 << k)) << k;
}

TEST (WavetableOscillator, FrequencySelectsALevelPairAndWeight)
{
    Tables tables = constantTables();
    auto h = wavetable (tables, 0, 0, 1);
    auto* osc = h->as<WavetableOscillator>();
    struct Case
    {
        float frequency;
        int lower, upper;
        float weight;
    };
    // The expected weights are (f - t[lower]) / (t[upper] - t[lower]) with t[k] = 43.066 * 2^k.
    // For example, 100 Hz gives (100 - 86.133) / 86.133 = 0.161. Below the lowest threshold the
    // weight goes negative: 30 Hz gives (30 - 43.066) / 43.066 = -0.303.
    const Case cases[] = {
        { 100.0f, 1, 2, 0.16100f }, { 30.0f, 0, 1, -0.30340f }, { 440.0f, 3, 4, 0.27710f }, { 1000.0f, 4, 5, 0.45125f },
        { 44100.0f, 9, 10, 1.0f },  { 86.1328125f, 0, 1, 1.0f },
    };
    for (const auto& c : cases)
    {
        int lower = -1, upper = -1;
        float weight = 0.0f;
        // The outputs start at -1 and 0 so that a call which leaves them untouched fails the
        // checks.
        WavetableOscillator::TestSeam::selectLevels (*osc, c.frequency, lower, upper, weight);
        EXPECT_EQ (lower, c.lower) << c.frequency;
        EXPECT_EQ (upper, c.upper) << c.frequency;
        EXPECT_NEAR (weight, c.weight, 1e-4) << c.frequency;
    }
}

TEST (WavetableOscillator, OutputStageSmoothsAndGains)
{
    // A constant table of 1 comes out at 1.2.
    Tables ones;
    ones.owned.push_back (constantTable (1.0f));
    auto dcOsc = wavetable (ones, 0, 0, 1);
    dcOsc->run (20);
    // After 20 blocks the output has settled on its level; 1.2 is the gain of the output stage.
    EXPECT_NEAR (dcOsc->output (0).back(), 1.2, 1e-5);

    // A sine table: x1.143 at 1 kHz, 10.3 dB less than at DC at 10 kHz.
    Tables sines;
    sines.owned.push_back (sineTable());
    const struct
    {
        double frequency;
        double gain;
    } cases[] = { { 1000.0, 1.1434 }, { 10000.0, 1.2 * std::pow (10.0, -10.3 / 20.0) } };
    for (const auto& c : cases)
    {
        auto h = wavetable (sines, 0, 0, 1);
        // Control input 1 is set to the FM value that gives the wanted frequency. The test then
        // measures at frequencyOf(fm), the frequency that value actually produces.
        const float fm = fmFor (c.frequency);
        h->connectControl (1).hold (fm);
        h->run (1000);
        const double f = frequencyOf (fm);
        // This is the largest whole number of cycles within 30000 samples. A single-bin DFT over
        // whole cycles has no leakage from the window's edges.
        const size_t length = static_cast<size_t> (std::floor (30000.0 * f / rate) * rate / f);
        // The analysis starts at sample 20000 so that the output has already settled.
        EXPECT_NEAR (std::abs (dftBin (h->output (0), f, rate, 20000, length)), c.gain, c.gain * 0.01) << c.frequency;
    }
}

TEST (WavetableOscillator, TablesAreChosenByPositionAndCrossfaded)
{
    Tables tables = constantTables();
    struct Case
    {
        const char* name;
        float first, second, fader;
        float input4;
        int32_t input4Active;   // -1: not connected
        float expected;
    };
    // A fader value v mixes the first table with weight v and the second with weight 1 - v. So
    // fader 0.25 gives 0.25 * 0.25 + 0.75 * 0.75 = 0.625.
    const Case cases[] = {
        { "fader 1 plays the first", 0, 1, 1.0f, 0, -1, 0.25f },
        { "fader 0 plays the second", 0, 1, 0.0f, 0, -1, 0.75f },
        { "fader 0.25", 0, 1, 0.25f, 0, -1, 0.625f },
        { "input 4 at -1 plays only the second", 0, 1, 1.0f, -1.0f, 1, 0.75f },
        { "input 4 at +1 plays only the first", 0, 1, 0.0f, 1.0f, 1, 0.25f },
        { "input 4 beyond the range is limited", 0, 1, 0.0f, 7.0f, 1, 0.25f },
        { "input 4 from an inactive source", 0, 1, 1.0f, -1.0f, 0, 0.25f },
        { "input 4 from a source switched 2", 0, 1, 1.0f, -1.0f, 2, 0.25f },
        { "a fractional number truncates", 1.9f, 0, 1.0f, 0, -1, 0.75f },
    };
    for (const auto& c : cases)
    {
        auto h = wavetable (tables, c.first, c.second, c.fader);
        // When input 4 is connected, its value pushes the fader: -1 moves it fully to the second
        // table and +1 fully to the first. According to the expected results, input 4 only counts
        // when its source's active flag is exactly 1; the values 0 and 2 both leave the fader
        // alone.
        if (c.input4Active >= 0)
        {
            auto& s = h->connectControl (4);
            s.hold (c.input4);
            // This works after connecting because the connection reads the active flag through a
            // pointer to this source.
            s.active = c.input4Active;
        }
        h->run (20);
        // Every expected value is scaled by 1.2, the output-stage gain.
        EXPECT_NEAR (h->output (0).back(), 1.2f * c.expected, 1e-5) << c.name;
    }

    // "WaveTableIndex2" stored as 0.0001221 selects position 1.
    auto h = wavetable (tables, 0, 0, 0.0f);
    // The value passes through the parameter curve before it is used as a table number.
    h->setParameter (1, 0.0001221f);
    h->run (20);
    EXPECT_NEAR (h->output (0).back(), 1.2f * 0.75f, 1e-5);
}

TEST (WavetableOscillator, NumbersOutsideTheListRenderSilenceAndFreezeThePhase)
{
    Tables tables = constantTables();
    // Table 0 becomes a sine, so the two positions hold different material.
    tables.owned[0] = sineTable();
    // (A number that is not finite counts as 0, like every parameter value.)
    for (float bad : { 2.0f, -1.0f, 1e9f, -0.5f, -1e9f })
    {
        for (int32_t which : { 0, 1 })
        {
            // Table numbers 0 and 1 are both valid here, so the 10 blocks before the change play
            // normally.
            auto h = wavetable (tables, 0, 1, 1.0f);
            h->run (10);
            const double phase = WavetableOscillator::TestSeam::phase (*h->as<WavetableOscillator>());
            ASSERT_GT (peak (h->output (1)), 0.0);   // cycles were marked
            // which chooses whether the first or the second table number becomes invalid. -0.5 is
            // expected to silence as well, even though truncating it toward zero would give 0.
            h->setValue (which, bad);
            // The captures are cleared so that only the blocks after the change are checked.
            h->clearCaptured();
            h->run (10);
            EXPECT_EQ (peak (h->output (0)), 0.0) << bad;
            EXPECT_EQ (peak (h->output (1)), 0.0) << bad;
            EXPECT_EQ (WavetableOscillator::TestSeam::phase (*h->as<WavetableOscillator>()), phase) << bad;

            // Back to a valid number, it continues where it stood.
            h->setValue (which, 0.0f);
            h->run (1);
            // A single block at a valid number is enough to move the phase again.
            EXPECT_NE (WavetableOscillator::TestSeam::phase (*h->as<WavetableOscillator>()), phase) << bad;
        }
    }

    // No list at all: silence too.
    Tables none;
    auto h = wavetable (none, 0, 0, 1.0f);
    h->run (5);
    EXPECT_EQ (peak (h->output (0)), 0.0);
}

TEST (WavetableOscillator, SyncResetsThePhaseAtAnyNonZeroSwitch)
{
    Tables tables;
    tables.owned.push_back (harmonicTable ({ 1.0, 0.5, 0.33, 0.25, 0.2 }));
    const int64_t period = 512;
    // 0.5 is included to show that any non-zero sync switch turns sync on, not only 1.
    for (float syncOn : { 1.0f, 0.5f })
    {
        auto h = wavetable (tables, 0, 0, 1.0f, syncOn);
        // The free-running frequency is 2.7 cycles per sync period. Without resets the output
        // would not repeat every 512 samples.
        h->connectControl (1).hold (fmFor (2.7 * rate / period));
        const auto sync = syncTrain (64 * 300, period, 100, 0.37f);
        h->connectAudio (2).play (sync);
        h->run (300);
        const auto& out = h->output (0);
        double worst = 0.0;
        // The last four periods are each compared with the one that follows; they match only if
        // every sync pulse resets the phase.
        for (size_t i = out.size() - 4 * period; i < out.size() - period; ++i)
            worst = std::max (worst, static_cast<double> (std::fabs (out[i] - out[i + period])));
        EXPECT_LT (worst, 1e-5) << syncOn;
        for (size_t i = 0; i < sync.size(); ++i)
        {
            if (sync[i] != 0.0f)
            {
                // At every sync sample, output 1 is expected to carry the sync input's value.
                ASSERT_EQ (h->output (1)[i], sync[i]) << i;
            }
        }
    }

    // With the switch at 0 the sync input is ignored.
    auto free = wavetable (tables, 0, 0, 1.0f);
    // off connects a sync train with the switch at 0, while free has nothing connected; their
    // outputs must match sample for sample.
    auto off = wavetable (tables, 0, 0, 1.0f, 0.0f);
    off->connectAudio (2).play (syncTrain (64 * 50, 100, 3, 0.5f));
    free->run (50);
    off->run (50);
    EXPECT_EQ (maxDifference (free->output (0), off->output (0)), 0.0);
}

TEST (WavetableOscillator, FrequencyIsLimitedToItsTopThresholdAndZero)
{
    Tables tables;
    tables.owned.push_back (sineTable());

    // +100 semitones: the increment stops at one half, a cycle every 2 samples.
    auto high = wavetable (tables, 0, 0, 1.0f);
    // The +100 on audio input 0 is held high enough to drive the frequency to its ceiling.
    high->connectAudio (0).hold (100.0f);
    high->run (20);
    int64_t events = 0;
    // Events are counted from block 10 on (640 samples). At one cycle every two samples that makes
    // 320 events.
    for (size_t i = 64 * 10; i < high->output (1).size(); ++i)
        events += high->output (1)[i] != 0.0f ? 1 : 0;
    EXPECT_EQ (events, 64 * 10 / 2);

    // Linear FM below -1 would run the phase backwards: it stands still.
    auto low = wavetable (tables, 0, 0, 1.0f);
    // The -5 on linear FM would multiply the frequency by a negative factor.
    low->connectControl (1).hold (-5.0f);
    low->run (10);
    const double phase = WavetableOscillator::TestSeam::phase (*low->as<WavetableOscillator>());
    low->run (10);
    // The phase is expected to stay where it stood, and the output must contain no NaN or
    // infinity.
    EXPECT_EQ (WavetableOscillator::TestSeam::phase (*low->as<WavetableOscillator>()), phase);
    EXPECT_TRUE (allFinite (low->output (0)));
}
} // namespace wavetable_oscillator_test
