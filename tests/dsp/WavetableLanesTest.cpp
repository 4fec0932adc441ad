// The wavetable oscillator's lane kernel: on every instruction set it was
// compiled for, eight voices regrouped every block (joining, leaving,
// changing lanes, partial groups) must give each voice exactly the bits of
// its own process(), audio and sync out, with every crossfade, level pair,
// sync and hostile input among them.

#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "dsp/WavetableOscillator.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace wavetable_lanes_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
constexpr int32_t voices = 8;
constexpr int32_t numBlocks = 40;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Random points on every level, so a tap read from the wrong place shows.
std::unique_ptr<WavetableEntry> noiseTable (uint32_t seed)
{
    auto entry = std::make_unique<WavetableEntry>();
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto& level : entry->levels)
        for (auto& x : level)
            x = value (random);
    return entry;
}

const std::vector<WavetableEntry*>& tables()
{
    static const auto first = harmonicTable ({ 1.0, 0.5, 0.33, 0.25 });
    static const auto second = noiseTable (5);
    static const auto third = harmonicTable ({ 0.2, 0.0, 1.0 }, 2);
    static const std::vector<WavetableEntry*> list { first.get(), second.get(), third.get() };
    return list;
}

struct LaneCase
{
    const char* name;
    double rate;
    bool economy;
    bool mixedLengths;   // voices 1 and 4 run 37-sample blocks: they render alone
};

const LaneCase laneCases[] = {
    { "rate_96k", 96000.0, false, false },
    { "rate_88k2", 88200.0, false, false },
    { "economy", 96000.0, true, false },
    { "mixed_block_lengths", 96000.0, false, true },
};

void PrintTo (const LaneCase& c, std::ostream* os) { *os << c.name; }

// A sync train: an event every `period` samples, `offset` samples into it.
float syncEvent (int64_t sample, int64_t period, float offset)
{
    return sample % period == 0 ? offset + 1.0e-20f : 0.0f;
}

// Each voice its own mix of settings and inputs: both tables alone and mixed,
// the crossfade input, frequencies from standing still through the
// extrapolated bottom pair to the clamped top, sync on and off with clean and
// hostile trains, the sub range, a missing table, and NaN, infinities and
// 1e10 at the inputs.
std::unique_ptr<ModuleHarness> makeVoice (const LaneCase& c, int32_t voice)
{
    struct Settings
    {
        float first, second, fader, sub, sync;
        float fm;   // linear FM, held
    };
    const Settings settings[voices] = {
        { 0, 1, 0.0f, 0, 0, 0.0f },
        { 1, 0, 1.0f, 0, 1, fmFor (30.0) },
        { 0, 2, 0.37f, 0, 1, fmFor (5000.0) },
        { 2, 1, 0.5f, 0, 0, fmFor (47000.0) },
        { 1, 2, 0.6f, 1, 0, 1.0e10f },
        { 7, 1, 0.5f, 0, 1, 0.0f },   // no seventh table: silence
        { 1, 1, 0.8f, 0, 1, fmFor (900.0) },
        { 2, 0, 0.2f, 0, 0, 0.0f },   // about 0 Hz until the pitch input moves it
    };
    const auto& s = settings[voice];
    auto h = make (ModuleType::WavetableOscillator, c.rate,
                   { { 0, s.first }, { 1, s.second }, { 2, s.fader }, { 3, 1.0f }, { 4, 1.0f }, { 5, s.sub }, { 6, s.sync } },
                   [] (ModuleHarness& m) { attachTables (m, tables()); });
    h->setEconomy (c.economy);
    h->setSampleRate (c.rate);
    if (c.mixedLengths && (voice == 1 || voice == 4))
        h->setBlockLength (37);

    // Pitch in semitones: a sweep per voice, with hostile values in two voices.
    h->connectAudio (0).play ([voice] (int64_t sample) -> float
                              {
                                  if (voice == 2 && sample % 193 == 64)
                                      return nan;
                                  if (voice == 4 && sample % 257 == 128)
                                      return sample % 2 == 0 ? inf : -inf;
                                  if (voice == 7)
                                      return sample < 900 ? -2000.0f : 30.0f;
                                  return static_cast<float> (12.0 * std::sin (0.0007 * static_cast<double> (sample) + voice));
                              });
    h->connectControl (1).hold (s.fm);
    h->connectAudio (2).play ([voice] (int64_t sample) -> float
                              {
                                  switch (voice)
                                  {
                                      case 1: return syncEvent (sample, 97, 0.3f);
                                      case 2:
                                          if (sample % 53 == 7)
                                              return nan;
                                          if (sample % 41 == 0)
                                              return 1.0e10f;
                                          return sample % 29 == 0 ? -inf : 0.0f;
                                      case 5: return syncEvent (sample, 50, 0.9f);
                                      case 6: return syncEvent (sample, 13, 0.5f);
                                      default: return syncEvent (sample, 31, 0.2f);   // sync off: ignored
                                  }
                              });
    if (voice == 3)
        h->connectControl (4).playPerBlock ([] (int64_t block) { return 0.25f * static_cast<float> (block % 13) - 1.5f; });
    return h;
}

// Runs the case on the current target: eight voices alone and eight
// regrouped at random every block (voice 3 switched on again mid-note: it
// joins with a fresh state), and compares every output's bits and the phases
// at the end.
void expectLanesMatchAlone (const LaneCase& c, uint32_t seed)
{
    lanecontract::Harnesses alone, together;
    lanecontract::runRegrouped ([&c] (int32_t v) { return makeVoice (c, v); }, { seed, numBlocks, 17, 3, 2 }, alone, together);
    if (::testing::Test::HasFatalFailure())
        return;
    for (int32_t v = 0; v < voices; ++v)
    {
        const double a = WavetableOscillator::TestSeam::phase (*alone[static_cast<size_t> (v)]->as<WavetableOscillator>());
        const double t = WavetableOscillator::TestSeam::phase (*together[static_cast<size_t> (v)]->as<WavetableOscillator>());
        EXPECT_EQ (0, std::memcmp (&a, &t, sizeof a)) << "voice " << v << ": phase " << a << " alone, " << t << " in lanes";
    }
    // Only the voice without a table is silent: a comparison of zeros proves nothing.
    EXPECT_EQ (lanecontract::soundingVoices (alone), voices - 1);
}

class WavetableLanesTest : public lanecontract::ForcedTargets<::testing::TestWithParam<LaneCase>> {};
} // namespace

TEST_P (WavetableLanesTest, EveryTargetGivesTheBitsOfProcessingAlone)
{
    lanecontract::onEveryTarget ([this] { expectLanesMatchAlone (GetParam(), 7u); });
}

INSTANTIATE_TEST_SUITE_P (Voices, WavetableLanesTest, ::testing::ValuesIn (laneCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
class WavetableLanesRobustness : public lanecontract::ForcedTargets<> {};

std::unique_ptr<ModuleHarness> makeHostileVoice (const RobustnessSetting& setting, int32_t voice)
{
    auto h = std::make_unique<ModuleHarness> (ModuleType::WavetableOscillator, 88200.0);
    h->setDefaults();
    attachTables (*h, tables());
    lanecontract::applySetting (*h, setting);
    h->applyConfig();
    h->activate();
    h->setSampleRate (88200.0);
    const float hostile[] = { nan, inf, -inf, 1.0e10f, -1.0e10f, 0.0f, 1.0e-30f, 0.5f };
    for (int32_t input = 0; input < h->numInputs(); ++input)
        h->connect (input, { h->isInputAudio (input), 1.0f, 1, 0 })
            .play ([voice, input, hostile] (int64_t sample)
                   {
                       const auto pick = static_cast<size_t> ((sample / 7 + voice + 3 * input) % 16);
                       return pick < 8 ? hostile[pick] : static_cast<float> (std::sin (0.01 * static_cast<double> (sample * (voice + 1))));
                   });
    return h;
}
} // namespace

// The robustness kit's table of extreme settings (every parameter alone and
// all at once at +-1e9, NaN and +-inf, both ends of the range) with hostile
// values at every input: the lane path gives the bits of the module alone.
TEST_F (WavetableLanesRobustness, ExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    for (const auto target : simd::runnableTargets())
    {
        simd::forceTarget (target);
        for (const auto& setting : extremeSettings (ModuleType::WavetableOscillator))
        {
            SCOPED_TRACE (std::string (simd::targetName (target)) + ", " + setting.name);
            lanecontract::runTurnedSplits ([&setting] (int32_t v) { return makeHostileVoice (setting, v); }, 8, 2);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST (WavetableLanes, AGroupOfEightAllocatesNothing)
{
    const LaneCase c = laneCases[0];
    lanecontract::expectAGroupOfEightAllocatesNothing ([&c] (int32_t v) { return makeVoice (c, v); }, false);
}
} // namespace wavetable_lanes_test
