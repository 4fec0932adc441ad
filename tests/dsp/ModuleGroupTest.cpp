// The group renderers of the filters: the same module of several voices
// rendered in one call must give every voice exactly the samples its own
// process() gives, whatever the mix of settings, levels, arrangements and
// block lengths in the group.

#include "dsp/Filters.h"
#include "dsp/ModuleGroups.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace module_group_test
{
using namespace dspkit;

namespace
{
// Every harness in the group cases, alone or grouped, runs at this one rate, so the lone and
// grouped copies of a member are built identically.
constexpr double rate = 96000.0;
// The noise on input 0 is numBlocks x 64 = 2560 samples long, and both copies of a member render
// this many blocks.
constexpr int32_t numBlocks = 40;
// Each case lists exactly this many members, and the group test grows the group from one member up
// to this size.
constexpr int32_t groupMembers = moduleGroupSize;

// One voice in a group: its settings, its input level and whether it runs in economy mode.
struct Member
{
    // Pairs of parameter index and plain value. makeHarness applies them in order through
    // setValue, before applyConfig.
    std::vector<std::pair<int32_t, float>> values;
    // The level passed to whiteNoise for input 0. The cases range it from 0.05 to 30000.
    float amplitude = 1.0f;
    bool economy = false;   // half rate and 32-sample blocks: the loop it cannot share
};

struct GroupCase
{
    const char* name;
    // Every case's type must have a group renderer, or the test stops at its ASSERT_NE.
    int32_t moduleType;
    bool modulateInputOne;   // a slow sweep on input 1 (cutoff or frequency modulation)
    // Member k becomes lane k of the group and also the k-th lone harness.
    Member members[groupMembers];
};

// Levels from quiet to far into the ladders' saturation; every member differs
// in every value so that a lane reading another lane's block would show.
const GroupCase groupCases[] = {
    { "SingleFilter", ModuleType::SingleFilter, true,
      { { { { 0, 300.0f }, { 1, 0.5f }, { 2, 0.0f } }, 0.5f },
        { { { 0, 1200.0f }, { 1, 2.0f }, { 2, 1.0f } }, 300.0f },
        { { { 0, 5000.0f }, { 1, 3.5f }, { 2, 3.0f } }, 8000.0f },
        { { { 0, 11000.0f }, { 1, 4.1f }, { 2, 5.0f } }, 30000.0f } } },
    { "SingleFilterWithOneEconomyMember", ModuleType::SingleFilter, true,
      { { { { 0, 700.0f }, { 1, 3.9f }, { 2, 3.0f } }, 2000.0f },
        { { { 0, 2500.0f }, { 1, 1.0f }, { 2, 2.0f } }, 20000.0f, true },
        { { { 0, 90.0f }, { 1, 4.0f }, { 2, 4.0f } }, 50.0f },
        { { { 0, 16000.0f }, { 1, 0.0f }, { 2, 3.0f } }, 1.0f } } },
    { "DualFilterSeriesAndParallel", ModuleType::DualFilter, true,
      { { { { 0, 400.0f }, { 1, 3.0f }, { 2, 3.0f }, { 3, 2000.0f }, { 4, 1.0f }, { 5, 0.0f }, { 6, 0.0f } }, 1000.0f },
        { { { 0, 900.0f }, { 1, 4.1f }, { 2, 1.0f }, { 3, 300.0f }, { 4, 3.5f }, { 5, 3.0f }, { 6, 1.0f } }, 25000.0f },
        { { { 0, 6000.0f }, { 1, 0.2f }, { 2, 5.0f }, { 3, 8000.0f }, { 4, 2.0f }, { 5, 4.0f }, { 6, 1.0f } }, 3.0f },
        { { { 0, 12000.0f }, { 1, 1.5f }, { 2, 2.0f }, { 3, 150.0f }, { 4, 4.0f }, { 5, 3.0f }, { 6, 0.0f } }, 12000.0f, true } } },
    { "MouthFilter", ModuleType::MouthFilter, false,
      { { { { 0, 1.0f }, { 1, 0.0f }, { 2, 4.0f }, { 3, 8.0f }, { 4, 0.2f }, { 5, 1.0f } }, 0.8f },
        { { { 0, 0.6f }, { 1, 2.0f }, { 2, 3.0f }, { 3, 5.0f }, { 4, 0.7f }, { 5, 0.5f } }, 5000.0f },
        { { { 0, 0.3f }, { 1, 7.0f }, { 2, 1.0f }, { 3, 6.0f }, { 4, 0.95f }, { 5, 0.9f } }, 30000.0f },
        { { { 0, 1.0f }, { 1, 5.0f }, { 2, 5.0f }, { 3, 2.0f }, { 4, 0.5f }, { 5, 0.2f } }, 200.0f } } },
    { "PhaserFilter", ModuleType::PhaserFilter, true,
      { { { { 0, 0.5f }, { 1, 200.0f }, { 2, 0.9f }, { 4, 1.0f } }, 0.7f },
        { { { 0, 1.0f }, { 1, 1500.0f }, { 2, 0.3f }, { 4, 0.6f } }, 4.0f },
        { { { 0, 0.8f }, { 1, 7000.0f }, { 2, 1.0f }, { 4, 0.9f } }, 0.05f },
        { { { 0, 0.2f }, { 1, 15000.0f }, { 2, 0.6f }, { 4, 0.4f } }, 40.0f } } },
};

// Lets gtest name a failing case by its name rather than by its bytes.
void PrintTo (const GroupCase& c, std::ostream* os) { *os << c.name; }

// Builds member index of case c. It is called twice per member, so the lone and the grouped copy
// start from the same settings, inputs and state.
std::unique_ptr<ModuleHarness> makeHarness (const GroupCase& c, int32_t index)
{
    const auto& member = c.members[index];
    auto h = std::make_unique<ModuleHarness> (c.moduleType, rate);
    // Economy is set before applyConfig and activate, like the values that follow, so the
    // configuration sees it.
    if (member.economy)
        h->setEconomy (true);
    for (const auto& [parameter, value] : member.values)
        h->setValue (parameter, value);
    h->applyConfig();
    h->activate();
    // Seed index + 1 gives each member its own deterministic noise, so a lane reading another
    // lane's input would differ.
    h->connectAudio (0).play (whiteNoise (numBlocks * 64, static_cast<uint32_t> (index + 1), member.amplitude));
    // Input 1 is 24 x sin(0.0004 x sample + index). The phase is offset per member, so member 2
    // starts at 24 x sin(2), about 21.8.
    if (c.modulateInputOne)
        h->connectAudio (1).play ([index] (int64_t sample)
                                  { return static_cast<float> (24.0 * std::sin (0.0004 * static_cast<double> (sample) + index)); });
    return h;
}

class ModuleGroupTest : public ::testing::TestWithParam<GroupCase>
{
};
} // namespace

TEST_P (ModuleGroupTest, EveryGroupSizeMatchesProcessingAlone)
{
    const auto& c = GetParam();
    // This harness only serves to look up the renderer for the module type. The same renderer
    // pointer is used for every group size.
    ModuleHarness probe (c.moduleType, rate);
    const auto group = findModuleGroupProcess (&probe.module());
    ASSERT_NE (group, nullptr);

    // Groups of 1 to groupMembers members, so partial groups that fill only the first count lanes
    // are covered too.
    for (int32_t count = 1; count <= groupMembers; ++count)
    {
        // alone and together own their harnesses. members only borrows raw pointers into together,
        // for processGroup.
        std::vector<std::unique_ptr<ModuleHarness>> alone, together;
        std::vector<ModuleHarness*> members;
        for (int32_t k = 0; k < count; ++k)
        {
            alone.push_back (makeHarness (c, k));
            together.push_back (makeHarness (c, k));
            members.push_back (together.back().get());
        }

        // Each block, every lone harness renders itself, then the grouped copies render in one
        // call. Both sides advance one block in step.
        for (int32_t b = 0; b < numBlocks; ++b)
        {
            for (auto& h : alone)
                h->process();
            ModuleHarness::processGroup (members.data(), count, group);
        }

        for (int32_t k = 0; k < count; ++k)
        {
            // output(0) holds everything captured across all blocks, so the whole run is compared.
            const auto& expected = alone[static_cast<size_t> (k)]->output (0);
            const auto& actual = together[static_cast<size_t> (k)]->output (0);
            ASSERT_EQ (expected.size(), actual.size()) << c.name << " group of " << count << ", member " << k;
            double peak = 0.0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // Exact float equality with no tolerance: the group must give the same samples as
                // process().
                ASSERT_EQ (expected[i], actual[i]) << c.name << " group of " << count << ", member " << k << ", sample " << i;
                peak = std::max (peak, static_cast<double> (std::abs (expected[i])));
            }
            // Without this check, two silent outputs would pass the equality trivially.
            EXPECT_GT (peak, 0.0) << c.name << ": member " << k << " rendered silence";
        }
    }
}

// Each instantiated test is named after its case.
INSTANTIATE_TEST_SUITE_P (Filters, ModuleGroupTest, ::testing::ValuesIn (groupCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ModuleGroups, TheVoiceChainKindsHaveAGroupRendererAndTheBusesAndNoiseNone)
{
    for (int32_t type : { ModuleType::SingleFilter, ModuleType::DualFilter, ModuleType::MouthFilter, ModuleType::PhaserFilter,
                          ModuleType::WavetableOscillator, ModuleType::VPSOscillator, ModuleType::AnalogOscillator,
                          ModuleType::AdsrEnvelope, ModuleType::KeyboardFollow, ModuleType::Mixer, ModuleType::Vca,
                          ModuleType::Feedback })
    {
        ModuleHarness h (type, rate);
        // Each listed voice-chain type must give a renderer.
        EXPECT_NE (findModuleGroupProcess (&h.module()), nullptr) << type;
    }
    for (int32_t type : { ModuleType::InputBus, ModuleType::OutputBus, ModuleType::Noise })
    {
        ModuleHarness h (type, rate);
        EXPECT_EQ (findModuleGroupProcess (&h.module()), nullptr) << type;
    }
    // A null module gives no renderer rather than failing.
    EXPECT_EQ (findModuleGroupProcess (nullptr), nullptr);
}
} // namespace module_group_test
