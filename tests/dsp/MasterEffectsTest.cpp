// What every master effect shares: every device rate with every frequency,
// resonance and feedback at its limit, the robustness runner, and no
// allocation while processing.

#include "dsp/Delays.h"
#include "dsp/Distortions.h"
#include "dsp/ModulationEffects.h"
#include "dsp/Reverb.h"
#include "tests/dsp/MasterEffectFixture.h"
#include "tests/dsp/kit/Robustness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace master_effects_test
{
using namespace dspkit;

namespace
{
// One row of the bounded-output test: the parameters listed in atNormalisedOne are pushed to
// normalised 1, the plain pairs go through setValue before applyConfig, and the control pairs are
// held on those inputs after activation; name only labels failure messages.
struct Limits
{
    const char* name;
    int32_t type;
    std::vector<int32_t> atNormalisedOne;             // cut and stage frequencies, sizes
    std::vector<std::pair<int32_t, float>> plain;     // resonance, feedback, depth, times
    std::vector<std::pair<int32_t, float>> controls;  // inputs held at a value
};

// Every frequency at its maximum with +192 semitones on its modulation, and
// the loops as strong as the module allows.
const std::vector<Limits>& limitTable()
{
    // A function-local static, built on the first call and then shared by every rate the test
    // loops over.
    static const std::vector<Limits> table = {
        { "TubeDistortion", ModuleType::TubeDistortion, { 3, 4 }, { { 1, 10.0f }, { 2, 10.0f } }, { { 4, 192.0f }, { 5, 192.0f } } },
        { "Echo", ModuleType::Echo, { 1, 2 }, { { 3, 0.003f }, { 4, 1.0f }, { 5, 0.0f } }, { { 5, 192.0f }, { 6, 192.0f }, { 3, 1.0f } } },
        { "DoubleEcho", ModuleType::DoubleEcho, { 4, 5 }, { { 1, 0.003f }, { 2, 0.002f }, { 3, 1.0f }, { 6, 0.0f } },
          { { 5, 192.0f }, { 6, 192.0f }, { 4, 1.0f } } },
        { "PingPongEcho", ModuleType::PingPongEcho, { 4, 5 }, { { 1, 0.003f }, { 2, 0.002f }, { 3, 1.0f }, { 6, 0.0f } },
          { { 5, 192.0f }, { 6, 192.0f }, { 4, 1.0f } } },
        { "BucketDelay", ModuleType::BucketDelay, {}, { { 1, 0.01f }, { 2, 1.0f } }, { { 3, 1.0f } } },
        { "Reverb", ModuleType::Reverb, { 3, 4, 5, 7, 8 }, { { 2, 1.0f } }, { { 6, 1.0f } } },
        { "Chorus", ModuleType::Chorus, {}, { { 2, 1.0f }, { 5, 0.98f }, { 6, 0.00125f } }, { { 2, 192.0f }, { 3, 1.0f } } },
        { "Phaser", ModuleType::Phaser, { 3 }, { { 2, 1.0f }, { 4, 1.0f } }, { { 4, 192.0f }, { 5, 1.0f }, { 6, 192.0f } } },
    };
    return table;
}

// Which settings of the standard table forget their past within the
// module's memory time: the loops below this strength.
struct Memory
{
    // Passed to the robustness runner as memorySeconds, the time a setting has to be forgotten in.
    int32_t type;
    double seconds;
    int32_t loopParameter;   // -1: no loop parameter
    // Compared with the absolute value, so a strongly negative loop value also counts as unbounded
    // memory.
    float finiteBelow;       // plain values of it up to this count as finite memory
};

// One row per master effect; ValuesIn turns each row into one instance of every MasterEffect test
// below.
const Memory memories[] = {
    { ModuleType::TubeDistortion, 1.0, -1, 0.0f },
    { ModuleType::Echo, 26.0, 4, 0.5f },
    { ModuleType::DoubleEcho, 14.0, 3, 0.5f },
    { ModuleType::PingPongEcho, 14.0, 3, 0.5f },
    { ModuleType::BucketDelay, 14.0, 2, 0.5f },
    { ModuleType::Reverb, 16.0, 3, 0.6f },
    { ModuleType::Chorus, 12.0, 5, 0.5f },
    { ModuleType::Phaser, 1.0, -1, 0.0f },
};

// Starts from the standard extreme settings and, for modules with a loop parameter, sets
// finiteMemory on each from the loop value the setting leaves behind. Example: for Reverb
// (parameter 3, limit 0.6) a plain 0.9 gives false, while a NaN counts as 0 and gives true.
std::vector<RobustnessSetting> settingsFor (const Memory& m)
{
    auto settings = extremeSettings (m.type);
    if (m.loopParameter < 0)
        return settings;

    // The probe is never activated: it only supplies the default and the normalised-to-plain
    // conversion, at the same 48 kHz and 32-sample blocks the runner uses.
    ModuleHarness probe (m.type, 48000.0, 32);
    probe.setDefaults();
    // A setting that never touches the loop parameter keeps this default, so its finiteMemory
    // follows the catalogue default.
    const float byDefault = probe.config().getValue (m.loopParameter);
    for (auto& s : settings)
    {
        float value = byDefault;
        for (const auto& [index, normalised] : s.normalised)
            if (index == m.loopParameter)
                value = probe.plainOf (index, normalised);
        // Plain entries are read after normalised ones, so a plain value wins; within each list
        // the last match wins.
        for (const auto& [index, plain] : s.plain)
            if (index == m.loopParameter)
                value = std::isfinite (plain) ? plain : 0.0f;   // a value that is not finite counts as 0
        // Overwrites whatever extremeSettings put in finiteMemory for every setting.
        s.finiteMemory = std::abs (value) <= m.finiteBelow;
    }
    return settings;
}

// Found by gtest through argument-dependent lookup, so a failing instance prints its type name and
// memory time.
void PrintTo (const Memory& m, std::ostream* os)
{
    *os << ModuleTypeNames.text (m.type) << ", memory " << m.seconds << " s";
}

class MasterEffect : public ::testing::TestWithParam<Memory>
{
};

// Gives each instance its name suffix; gtest requires these names to be unique and made only of
// letters, digits and underscores.
std::string kindName (const ::testing::TestParamInfo<Memory>& info)
{
    return ModuleTypeNames.text (info.param.type);
}
} // namespace

// Each row of the limit table runs at each of the eight device rates on a fresh harness, with one
// second of noise. Both outputs must stay finite and below 100 in magnitude.
TEST (MasterEffects, EveryRateWithEveryFrequencyAndLoopAtItsLimitStaysBounded)
{
    for (const auto& l : limitTable())
        for (double rate : mfx::deviceRates)
        {
            ModuleHarness h (l.type, rate, 32);
            h.setDefaults();
            for (int32_t index : l.atNormalisedOne)
                h.setParameter (index, 1.0f);
            for (const auto& [index, value] : l.plain)
                h.setValue (index, value);
            h.applyConfig();
            h.activate();
            for (const auto& [input, value] : l.controls)
                h.connectControl (input).hold (value);
            // One second at each rate: for example 22050 samples, which play rounds up to 690
            // blocks of 32.
            const auto samples = static_cast<int64_t> (rate);
            // Different seeds keep the two channels uncorrelated.
            mfx::play (h, whiteNoise (samples, 21), whiteNoise (samples, 22), samples);

            for (int32_t o = 0; o < 2; ++o)
            {
                EXPECT_TRUE (allFinite (h.output (o))) << l.name << " at " << rate;
                EXPECT_LT (peak (h.output (o)), 100.0) << l.name << " at " << rate << " output " << o;
            }
        }
}

TEST_P (MasterEffect, SurvivesHostileValuesAndReturnsToNormal)
{
    const auto& m = GetParam();
    RobustnessOptions o;
    o.sampleRate = 48000.0;
    o.blockLength = 32;
    o.memorySeconds = m.seconds;
    // report.ok() covers every setting; the summary says which one failed.
    const auto report = runRobustness (m.type, settingsFor (m), o);
    EXPECT_TRUE (report.ok()) << report.summary();
}

// Sines feed both audio inputs and each further input gets a slowly varying control. Counting
// starts only after this setup, so only allocations during the 10000 blocks are counted.
TEST_P (MasterEffect, ProcessAllocatesNothing)
{
    const auto& m = GetParam();
    ModuleHarness h (m.type, 48000.0, 32);
    h.setDefaults();
    h.applyConfig();
    h.activate();
    h.connectAudio (0).play (sineFunction (220.0, 48000.0, 0.5));
    h.connectAudio (1).play (sineFunction (330.0, 48000.0, 0.5));
    for (int32_t i = 2; i < h.numInputs(); ++i)
        h.connectControl (i, 0.5f).playPerBlock ([i] (int64_t block) { return std::sin (0.01 * static_cast<double> (block * i)); });
    h.countAllocations (true);
    h.setCapture (false);
    h.run (10000);
    EXPECT_EQ (h.allocationsInProcess(), 0u);
}

// 48000 noise samples last exactly 1500 blocks of 32, so the inputs are silent by the time the
// module is switched off and on again. Anything above 1e-12 in the following 300 blocks must come
// from state that activation left in place.
TEST_P (MasterEffect, SwitchedOffAndOnItStartsFromSilence)
{
    const auto& m = GetParam();
    ModuleHarness h (m.type, 48000.0, 32);
    h.setDefaults();
    h.setValue (0, 1.0f);   // "InputMix" 1: the wet path only
    h.applyConfig();
    h.activate();
    auto& left = h.connectAudio (0);
    auto& right = h.connectAudio (1);
    left.play (whiteNoise (48000, 1));
    right.play (whiteNoise (48000, 2));
    h.run (1500);
    // Off and then on again; the test passes only if this sequence clears delay lines and other
    // state.
    h.activate (0);
    h.activate (1);
    h.clearCaptured();
    h.run (300);
    // Inputs are silent now: whatever remains would come from old state.
    EXPECT_LT (peak (h.output (0)), 1e-12) << kindName ({ m, 0 });
    EXPECT_LT (peak (h.output (1)), 1e-12) << kindName ({ m, 0 });
}

// Instances are named by kindName, one per row of memories.
INSTANTIATE_TEST_SUITE_P (AllKinds, MasterEffect, ::testing::ValuesIn (memories), kindName);
} // namespace master_effects_test
