// The lane kernels behind the single, dual and mouth filters' group renderers:
// on every instruction set it was compiled for, eight voices regrouped every
// block (joining, leaving, changing lanes) must give each voice exactly the
// bits its own process() gives, in every response, arrangement and pass
// count, at the resonance limits and with hostile inputs.

#include "dsp/Filters.h"
#include "dsp/LadderLanes.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/Robustness.h"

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

namespace ladder_lanes_test
{
using namespace dspkit;

namespace
{
constexpr double rate = 96000.0;
constexpr int32_t voices = 8;
constexpr int32_t numBlocks = 24;

enum class Arrangement
{
    single,
    series,
    parallel,
    mixed,   // dual filters, alternately series and parallel
    mouth    // mouth filters: the formant section kernel
};

struct LaneCase
{
    const char* name;
    Arrangement arrangement;
    bool economy;
};

const LaneCase laneCases[] = {
    { "single_two_pass", Arrangement::single, false },
    { "single_one_pass", Arrangement::single, true },
    { "series_two_pass", Arrangement::series, false },
    { "series_one_pass", Arrangement::series, true },
    { "parallel_two_pass", Arrangement::parallel, false },
    { "parallel_one_pass", Arrangement::parallel, true },
    { "series_and_parallel_two_pass", Arrangement::mixed, false },
    { "mouth_filter", Arrangement::mouth, false },
    { "mouth_filter_one_pass", Arrangement::mouth, true },
};

void PrintTo (const LaneCase& c, std::ostream* os) { *os << c.name; }

// Per voice: every response row, resonances at both limits and beyond them,
// cutoffs from the bottom to above the ceiling, and inputs from silence to
// 1e10 with NaN and infinities among them.
constexpr float cutoffs[voices] = { 5.0f, 90.0f, 700.0f, 2500.0f, 6000.0f, 11000.0f, 16000.0f, 30000.0f };
constexpr float resonances[voices] = { 0.0001f, 4.1f, 2.0f, 100.0f, -3.0f, 3.9f, 0.0f, 4.1f };
constexpr float levels[voices] = { 0.0f, 0.5f, 300.0f, 30000.0f, 1.0e10f, 2000.0f, 8000.0f, 1.0f };

float hostileSample (int32_t voice, int64_t sample, float noise)
{
    if (voice == 2 && sample % 53 == 7)
        return std::numeric_limits<float>::quiet_NaN();
    if (voice == 5 && sample % 71 == 3)
        return sample % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return noise * levels[voice];
}

std::unique_ptr<ModuleHarness> makeVoice (const LaneCase& c, int32_t voice)
{
    const bool mouth = c.arrangement == Arrangement::mouth;
    const bool dual = ! mouth && c.arrangement != Arrangement::single;
    auto h = std::make_unique<ModuleHarness> (mouth ? ModuleType::MouthFilter : (dual ? ModuleType::DualFilter : ModuleType::SingleFilter), rate);
    if (c.economy)
        h->setEconomy (true);
    if (mouth)
    {
        // Every vowel row among the voices' three shapes, the fader across
        // both halves and beyond, the mix from dry to wet.
        h->setValue (0, static_cast<float> (voice) / 7.0f);
        h->setValue (1, static_cast<float> (voice % MouthFilter::vowelRows));
        h->setValue (2, static_cast<float> ((voice + 3) % MouthFilter::vowelRows));
        h->setValue (3, static_cast<float> ((voice + 7) % MouthFilter::vowelRows));
        h->setValue (4, 0.15f * static_cast<float> (voice) - 0.05f);
        h->setValue (5, 1.0f - 0.1f * static_cast<float> (voice));
    }
    else if (dual)
    {
        const bool parallel = c.arrangement == Arrangement::parallel || (c.arrangement == Arrangement::mixed && voice % 2 == 1);
        h->setValue (0, cutoffs[voice]);
        h->setValue (1, resonances[voice]);
        h->setValue (2, static_cast<float> (voice % ladder::modeCount));
        h->setValue (3, cutoffs[(voice + 3) % voices]);
        h->setValue (4, resonances[(voice + 5) % voices]);
        h->setValue (5, static_cast<float> ((voice + 2) % ladder::modeCount));
        h->setValue (6, parallel ? 1.0f : 0.0f);
    }
    else
    {
        h->setValue (0, cutoffs[voice]);
        h->setValue (1, resonances[voice]);
        h->setValue (2, static_cast<float> (voice % ladder::modeCount));
    }
    h->applyConfig();
    h->activate();

    const auto noise = std::make_shared<std::vector<float>> (whiteNoise (numBlocks * 64, static_cast<uint32_t> (voice + 11)));
    h->connectAudio (0).play ([voice, noise] (int64_t sample)
                              { return hostileSample (voice, sample, (*noise)[static_cast<size_t> (sample) % noise->size()]); });
    // A slow cutoff sweep and a resonance modulation, so the block values move.
    h->connectAudio (1).play ([voice] (int64_t sample)
                              { return static_cast<float> (30.0 * std::sin (0.0005 * static_cast<double> (sample) + voice)); });
    h->connectControl (mouth ? 2 : (dual ? 3 : 2)).playPerBlock ([voice] (int64_t block) { return 0.3f * static_cast<float> ((block + voice) % 5) - 0.6f; });
    return h;
}

// Runs the case on the current target: eight voices alone and eight
// regrouped at random every block, and compares every output sample's bits.
void expectLanesMatchAlone (const LaneCase& c, uint32_t seed)
{
    lanecontract::Harnesses alone, together;
    lanecontract::runRegrouped ([&c] (int32_t v) { return makeVoice (c, v); }, { seed, numBlocks }, alone, together);
    if (::testing::Test::HasFatalFailure())
        return;
    // Only the silent voice may stay silent: a comparison of zeros proves nothing.
    EXPECT_GE (lanecontract::soundingVoices (alone), voices - 1);
}

class LadderLanesTest : public lanecontract::ForcedTargets<::testing::TestWithParam<LaneCase>> {};
} // namespace

TEST_P (LadderLanesTest, EveryTargetGivesTheBitsOfProcessingAlone)
{
    lanecontract::onEveryTarget ([this] { expectLanesMatchAlone (GetParam(), 7u); });
}

INSTANTIATE_TEST_SUITE_P (Filters, LadderLanesTest, ::testing::ValuesIn (laneCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The fallback target (one lane, compiled for plain x86-64, so SSE2) runs
// on any processor, and the narrowest vector target (two doubles in an SSE
// register) is what an old processor picks; each forced alone must still
// give the scalar bits.
TEST (LadderLanes, TheFallbackAndNarrowestTargetsMatch)
{
    const auto targets = simd::runnableTargets();
    ASSERT_FALSE (targets.empty());
    std::vector<std::string> forced;
    for (const auto target : targets)
    {
        const std::string name = simd::targetName (target);
        if (name != "SCALAR" && name != "EMU128" && name != "SSSE3")
            continue;
        SCOPED_TRACE (name);
        forced.push_back (name);
        simd::forceTarget (target);
        EXPECT_EQ (simd::currentTarget(), target);
        expectLanesMatchAlone (laneCases[0], 3u);
        expectLanesMatchAlone (laneCases[6], 4u);
    }
    simd::forceTarget (0);
    EXPECT_TRUE (std::find (forced.begin(), forced.end(), "SSSE3") != forced.end()) << "the SSE target was not compiled";
    EXPECT_EQ (forced.size(), 2u) << "the fallback target was not compiled";
}

namespace
{
bool sameBits (double a, double b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;
    return std::memcmp (&a, &b, sizeof a) == 0;
}

bool sameState (const ladder::Ladder& a, const ladder::Ladder& b)
{
    return sameBits (a.g, b.g) && sameBits (a.h, b.h) && sameBits (a.y1, b.y1) && sameBits (a.y2, b.y2) && sameBits (a.y3, b.y3)
           && sameBits (a.y4, b.y4);
}

// The scalar loops of SingleFilter and DualFilter for one lane.
float scalarSample (ladder::LaneChain chain, bool twoPass, ladder::Ladder& f1, ladder::Ladder& f2, double s, double d1, double rt1,
                    const ladder::Mode& m1, double d2, double rt2, const ladder::Mode& m2)
{
    switch (chain)
    {
        case ladder::LaneChain::single:
            if (twoPass)
            {
                const double o1 = f1.pass (s, d1, rt1, m1);
                const double o2 = f1.pass (s, d1, rt1, m1);
                return toFiniteFloat ((o1 + o2) / 2.0);
            }
            return toFiniteFloat (f1.pass (s, d1, rt1, m1));
        case ladder::LaneChain::series:
            if (twoPass)
            {
                const double a = f2.pass (f1.pass (s, d1, rt1, m1), d2, rt2, m2);
                const double b = f2.pass (f1.pass (s, d1, rt1, m1), d2, rt2, m2);
                return toFiniteFloat ((a + b) / 2.0);
            }
            return toFiniteFloat (f2.pass (f1.pass (s, d1, rt1, m1), d2, rt2, m2));
        case ladder::LaneChain::parallel:
            if (twoPass)
            {
                const double y1a = f1.pass (s, d1, rt1, m1);
                const double y2a = f2.pass (s, d2, rt2, m2);
                const double y1b = f1.pass (s, d1, rt1, m1);
                const double y2b = f2.pass (s, d2, rt2, m2);
                return toFiniteFloat (((y1a + y2a) / 2.0 + (y1b + y2b) / 2.0) / 2.0);
            }
            return toFiniteFloat ((f1.pass (s, d1, rt1, m1) + f2.pass (s, d2, rt2, m2)) / 2.0);
    }
    return 0.0f;
}

// Raw kernel inputs, unscrubbed: the kernel must treat NaN, infinities and
// huge values exactly as Ladder::pass does.
float rawInput (int32_t lane, int64_t sample, std::mt19937& random)
{
    const float noise = static_cast<float> (random() % 20001) / 10000.0f - 1.0f;
    switch (lane)
    {
        case 0: return 0.0f;
        case 1: return sample % 37 == 5 ? std::numeric_limits<float>::quiet_NaN() : noise * 0.5f;
        case 2: return sample % 41 == 9 ? std::numeric_limits<float>::infinity() : noise * 20000.0f;
        case 3: return sample % 43 == 1 ? -std::numeric_limits<float>::infinity() : noise * 3.0e4f;
        case 4: return noise * 1.0e10f;
        case 5: return noise * 1.0e-38f;
        case 6: return noise * 1.0e30f;
        default: return noise * 4000.0f;
    }
}

struct KernelCase
{
    const char* name;
    ladder::LaneChain chain;
    bool twoPass;
};

const KernelCase kernelCases[] = {
    { "single_two_pass", ladder::LaneChain::single, true },     { "single_one_pass", ladder::LaneChain::single, false },
    { "series_two_pass", ladder::LaneChain::series, true },     { "series_one_pass", ladder::LaneChain::series, false },
    { "parallel_two_pass", ladder::LaneChain::parallel, true }, { "parallel_one_pass", ladder::LaneChain::parallel, false },
};

void PrintTo (const KernelCase& c, std::ostream* os) { *os << c.name; }

class LadderLanesKernelTest : public lanecontract::ForcedTargets<::testing::TestWithParam<KernelCase>> {};
} // namespace

// The kernel against Ladder::pass for 1..8 lanes, comparing every output and
// every state value bit for bit after each block (a last-bit difference in
// the state hides in the float output for a long while).
TEST_P (LadderLanesKernelTest, EveryLaneCountMatchesTheScalarLadderBitForBit)
{
    const auto& c = GetParam();
    const double coefficientCutoffs[] = { 0.0, 6.0, 440.0, 3000.0, 9000.0, static_cast<double> (ladder::maxCutoff) };
    const float resonanceLimits[] = { ladder::minResonance, ladder::maxResonance, 0.0f, 2.5f };

    for (const auto target : simd::runnableTargets())
    {
        simd::forceTarget (target);
        for (int32_t lanes = 1; lanes <= ladder::maxLanes; ++lanes)
        {
            SCOPED_TRACE (std::string (simd::targetName (target)) + ", " + std::to_string (lanes) + " lanes");
            std::mt19937 random (static_cast<uint32_t> (lanes));
            ladder::Ladder f1[ladder::maxLanes], f2[ladder::maxLanes];
            ladder::LadderLanes first, second;
            for (int32_t k = 0; k < lanes; ++k)
            {
                f1[k].g = ladder::coefficient (coefficientCutoffs[k % 6], 1.0 / rate, 0);
                f2[k].g = ladder::coefficient (coefficientCutoffs[(k + 2) % 6], 1.0 / rate, 0);
                first.load (k, f1[k]);
                second.load (k, f2[k]);
            }

            for (int32_t b = 0; b < 12; ++b)
            {
                ladder::LaneBlock firstBlock, secondBlock;
                ladder::Mode m1[ladder::maxLanes], m2[ladder::maxLanes];
                double d1[ladder::maxLanes], d2[ladder::maxLanes], rt1[ladder::maxLanes], rt2[ladder::maxLanes];
                for (int32_t k = 0; k < lanes; ++k)
                {
                    m1[k] = ladder::Mode::ofRow ((k + b) % ladder::modeCount);
                    m2[k] = ladder::Mode::ofRow ((k + b + 3) % ladder::modeCount);
                    d1[k] = ladder::coefficient (coefficientCutoffs[(k + b) % 6], 1.0 / rate, c.twoPass ? 0 : 1);
                    d2[k] = ladder::coefficient (coefficientCutoffs[(k + b + 1) % 6], 1.0 / rate, c.twoPass ? 0 : 1);
                    const double t = static_cast<double> (ladder::compensation (coefficientCutoffs[(k + b) % 6]));
                    rt1[k] = static_cast<double> (resonanceLimits[(k + b) % 4]) * t;
                    rt2[k] = static_cast<double> (resonanceLimits[(k + b + 1) % 4]) * t;
                    firstBlock.set (k, d1[k], rt1[k], m1[k]);
                    secondBlock.set (k, d2[k], rt2[k], m2[k]);
                }

                constexpr int32_t n = ModuleBase::maxBlockLength;
                std::vector<float> in (static_cast<size_t> (n * ladder::maxLanes), 0.0f), out (in.size(), -1.0f);
                for (int32_t i = 0; i < n; ++i)
                    for (int32_t k = 0; k < lanes; ++k)
                        in[static_cast<size_t> (i * ladder::maxLanes + k)] = rawInput ((k + b) % ladder::maxLanes, b * n + i, random);

                ladder::renderLanes (c.chain, c.twoPass, first, firstBlock, second, secondBlock, in.data(), out.data(), n, lanes);

                for (int32_t k = 0; k < lanes; ++k)
                {
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const size_t at = static_cast<size_t> (i * ladder::maxLanes + k);
                        const float expected = scalarSample (c.chain, c.twoPass, f1[k], f2[k], static_cast<double> (in[at]), d1[k], rt1[k], m1[k],
                                                             d2[k], rt2[k], m2[k]);
                        ASSERT_TRUE (sameBits (expected, out[at])) << "block " << b << ", lane " << k << ", sample " << i << ": " << expected
                                                                   << " scalar, " << out[at] << " in lanes";
                    }
                    ladder::Ladder l1, l2;
                    first.store (k, l1);
                    second.store (k, l2);
                    ASSERT_TRUE (sameState (l1, f1[k])) << "block " << b << ", lane " << k << ": first ladder's state differs";
                    if (c.chain != ladder::LaneChain::single)
                    {
                        ASSERT_TRUE (sameState (l2, f2[k])) << "block " << b << ", lane " << k << ": second ladder's state differs";
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Chains, LadderLanesKernelTest, ::testing::ValuesIn (kernelCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
std::unique_ptr<ModuleHarness> makeHostileVoice (int32_t type, const RobustnessSetting& setting, int32_t voice)
{
    auto h = std::make_unique<ModuleHarness> (type, rate);
    h->setDefaults();
    lanecontract::applySetting (*h, setting);
    h->applyConfig();
    h->activate();
    h->connectAudio (0).play ([voice] (int64_t sample)
                              { return hostileSample (voice, sample, static_cast<float> (std::sin (0.05 * static_cast<double> (sample * (voice + 1))))); });
    h->connectAudio (1).play ([voice] (int64_t sample) { return static_cast<float> (40.0 * std::sin (0.001 * static_cast<double> (sample) + voice)); });
    return h;
}

class LaneRobustnessTest : public lanecontract::ForcedTargets<::testing::TestWithParam<int32_t>> {};
} // namespace

// The robustness kit's table of extreme settings (every parameter alone and
// all at once at +-1e9, NaN and +-inf, both ends of the range) with hostile
// audio: the lane path gives the bits of the module alone on every target.
TEST_P (LaneRobustnessTest, ExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    const int32_t type = GetParam();
    for (const auto target : simd::runnableTargets())
    {
        simd::forceTarget (target);
        for (const auto& setting : extremeSettings (type))
        {
            SCOPED_TRACE (std::string (simd::targetName (target)) + ", " + setting.name);
            lanecontract::runTurnedSplits ([type, &setting] (int32_t v) { return makeHostileVoice (type, setting, v); }, 6, 1);
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Filters, LaneRobustnessTest,
                          ::testing::Values (ModuleType::SingleFilter, ModuleType::DualFilter, ModuleType::MouthFilter),
                          [] (const auto& info)
                          {
                              return std::string (info.param == ModuleType::SingleFilter ? "SingleFilter"
                                                  : info.param == ModuleType::DualFilter ? "DualFilter"
                                                                                          : "MouthFilter");
                          });

TEST (LadderLanes, AGroupOfEightAllocatesNothing)
{
    for (const auto& c : { laneCases[0], laneCases[6] })
    {
        SCOPED_TRACE (c.name);
        lanecontract::expectAGroupOfEightAllocatesNothing ([&c] (int32_t v) { return makeVoice (c, v); }, false);
    }
}
} // namespace ladder_lanes_test
