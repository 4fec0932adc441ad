// What every lane kernel owes the voices that share it: eight voices of a
// module, regrouped at random every block, give each voice the bits of its
// own process() on every instruction set the kernel was compiled for, with
// hostile inputs and the robustness kit's extreme settings; and a group of
// eight allocates nothing. The run helpers serve kernels whose tests keep a
// table of cases of their own; the typed suite below is the whole contract
// for a kernel described by a small traits struct.

#pragma once

#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lanecontract
{
constexpr int32_t voices = moduleGroupSize;

// A fixture that gives the dispatch its own choice of target back after
// each test.
template <typename Base = ::testing::Test>
class ForcedTargets : public Base
{
protected:
    void TearDown() override { simd::forceTarget (0); }
};

// Runs the body with each target this processor runs forced in turn; stops
// at the first fatal failure.
template <typename Body>
void onEveryTarget (Body&& body)
{
    const auto targets = simd::runnableTargets();
    ASSERT_FALSE (targets.empty());
    for (const auto target : targets)
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        ASSERT_EQ (simd::currentTarget(), target);
        body();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

using VoiceMaker = std::function<std::unique_ptr<dspkit::ModuleHarness> (int32_t voice)>;
using Harnesses = std::vector<std::unique_ptr<dspkit::ModuleHarness>>;

inline void applySetting (dspkit::ModuleHarness& h, const dspkit::RobustnessSetting& setting)
{
    for (const auto& [index, value] : setting.normalised)
        h.setParameter (index, value);
    for (const auto& [index, value] : setting.plain)
    {
        h.setValue (index, value);
        h.setNormalisedValue (index, value);
    }
}

// Every sample of the outputs [0, outputs) of each voice alone and in groups
// (outputs below 0: all of them), bit for bit; the first differing sample is
// named.
inline void expectSameOutputs (const Harnesses& alone, const Harnesses& together, int32_t outputs)
{
    for (size_t v = 0; v < alone.size(); ++v)
        for (int32_t port = 0; port < (outputs < 0 ? alone[v]->numOutputs() : outputs); ++port)
        {
            const auto& expected = alone[v]->output (port);
            const auto& actual = together[v]->output (port);
            ASSERT_EQ (expected.size(), actual.size()) << "voice " << v << ", output " << port;
            if (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)) == 0)
                continue;
            size_t i = 0;
            while (std::memcmp (&expected[i], &actual[i], sizeof (float)) == 0)
                ++i;
            FAIL() << "voice " << v << ", output " << port << ", sample " << i << ": " << expected[i] << " alone, " << actual[i]
                   << " in lanes";
        }
}

// How many voices' first output is not all zeros: a comparison of zeros
// proves nothing.
inline int32_t soundingVoices (const Harnesses& alone)
{
    return static_cast<int32_t> (std::count_if (alone.begin(), alone.end(),
                                                 [] (const auto& h)
                                                 {
                                                     const auto& out = h->output (0);
                                                     return std::any_of (out.begin(), out.end(), [] (float x) { return x != 0.0f; });
                                                 }));
}

struct Regrouping
{
    uint32_t seed = 0;
    int32_t numBlocks = 0;
    int32_t rejoinBlock = -1;   // at this block one voice is switched on again: it joins with a fresh state
    int32_t rejoinVoice = 0;
    int32_t outputs = 1;        // how many outputs are compared; allOutputs: every one
};

constexpr int32_t allOutputs = -1;

// Called for every voice, alone and in groups alike, before each block.
using BlockStep = std::function<void (dspkit::ModuleHarness&, int32_t voice, int32_t block)>;

// Runs eight voices alone and eight regrouped at random every block on the
// current target, and compares their outputs.
inline void runRegrouped (const VoiceMaker& makeVoice, const Regrouping& run, Harnesses& alone, Harnesses& together,
                          const BlockStep& beforeBlock = {})
{
    std::vector<dspkit::ModuleHarness*> order;
    for (int32_t v = 0; v < voices; ++v)
    {
        alone.push_back (makeVoice (v));
        together.push_back (makeVoice (v));
        order.push_back (together.back().get());
    }
    const auto group = findModuleGroupProcess (&together[0]->module());
    ASSERT_NE (group, nullptr);

    std::mt19937 random (run.seed);
    for (int32_t b = 0; b < run.numBlocks; ++b)
    {
        if (b == run.rejoinBlock)
        {
            alone[static_cast<size_t> (run.rejoinVoice)]->activate();
            together[static_cast<size_t> (run.rejoinVoice)]->activate();
        }
        if (beforeBlock)
            for (int32_t v = 0; v < voices; ++v)
            {
                beforeBlock (*alone[static_cast<size_t> (v)], v, b);
                beforeBlock (*together[static_cast<size_t> (v)], v, b);
            }
        for (auto& h : alone)
            h->process();

        // A new order and new group sizes every block: voices change groups
        // and lanes, and groups of every size from 1 to 8 occur.
        std::shuffle (order.begin(), order.end(), random);
        int32_t first = 0;
        while (first < voices)
        {
            const int32_t size = b == 0 ? voices : std::min (voices - first, 1 + static_cast<int32_t> (random() % voices));
            dspkit::ModuleHarness::processGroup (order.data() + first, size, group);
            first += size;
        }
    }
    expectSameOutputs (alone, together, run.outputs);
}

// Runs eight voices alone and in groups for numBlocks blocks, whole groups
// and groups split in two alternately, the members turned by three each
// block, and compares their outputs.
inline void runTurnedSplits (const VoiceMaker& makeVoice, int32_t numBlocks, int32_t outputs)
{
    Harnesses alone, together;
    std::vector<dspkit::ModuleHarness*> members;
    for (int32_t v = 0; v < voices; ++v)
    {
        alone.push_back (makeVoice (v));
        together.push_back (makeVoice (v));
        members.push_back (together.back().get());
    }
    const auto group = findModuleGroupProcess (&together[0]->module());
    ASSERT_NE (group, nullptr);
    for (int32_t b = 0; b < numBlocks; ++b)
    {
        for (auto& h : alone)
            h->process();
        std::rotate (members.begin(), members.begin() + 3, members.end());
        const int32_t split = b % 2 == 0 ? voices : 5;
        dspkit::ModuleHarness::processGroup (members.data(), split, group);
        if (split < voices)
            dspkit::ModuleHarness::processGroup (members.data() + split, voices - split, group);
    }
    expectSameOutputs (alone, together, outputs);
}

// Eight blocks of a group of eight after its first call (where the dispatch
// picks its target), with one member also processed alone between blocks
// when processOneAlone is set, allocate nothing.
inline void expectAGroupOfEightAllocatesNothing (const VoiceMaker& makeVoice, bool processOneAlone)
{
    Harnesses harnesses;
    std::vector<ModuleBase*> modules;
    for (int32_t v = 0; v < voices; ++v)
    {
        harnesses.push_back (makeVoice (v));
        modules.push_back (&harnesses.back()->module());
    }
    const auto group = findModuleGroupProcess (modules[0]);
    ASSERT_NE (group, nullptr);
    group (modules.data(), voices);

    testsupport::ScopedAllocationCount allocations;
    for (int32_t b = 0; b < 8; ++b)
    {
        group (modules.data(), voices);
        if (processOneAlone)
            modules[3]->process();
    }
    EXPECT_EQ (allocations.count(), 0u);
}

// The contract as a typed suite. A kernel's traits give:
//   static constexpr const char* name;
//   static constexpr int32_t moduleType;
//   static constexpr Regrouping regrouping;    // the run of RegroupedVoicesGiveTheBitsOfProcessingAlone
//   static constexpr int32_t soundingVoices;   // at least this many of its voices make sound
//   static std::unique_ptr<dspkit::ModuleHarness> makeVoice (int32_t voice, const dspkit::RobustnessSetting* setting);
// (setting null: the voice's own settings and inputs; else the setting, with the same inputs).
template <typename Kernel>
class LaneKernelContract : public ForcedTargets<>
{
protected:
    static VoiceMaker voiceMaker (const dspkit::RobustnessSetting* setting = nullptr)
    {
        return [setting] (int32_t voice) { return Kernel::makeVoice (voice, setting); };
    }
};

TYPED_TEST_SUITE_P (LaneKernelContract);

TYPED_TEST_P (LaneKernelContract, RegroupedVoicesGiveTheBitsOfProcessingAlone)
{
    onEveryTarget (
        [this]
        {
            Harnesses alone, together;
            runRegrouped (this->voiceMaker(), TypeParam::regrouping, alone, together);
            if (! this->HasFatalFailure())
            {
                EXPECT_GE (soundingVoices (alone), TypeParam::soundingVoices);
            }
        });
}

// The robustness kit's extreme settings through the lane path.
TYPED_TEST_P (LaneKernelContract, ExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    for (const auto target : simd::runnableTargets())
    {
        simd::forceTarget (target);
        for (const auto& setting : dspkit::extremeSettings (TypeParam::moduleType))
        {
            SCOPED_TRACE (std::string (simd::targetName (target)) + ", " + setting.name);
            Harnesses alone, together;
            runRegrouped (this->voiceMaker (&setting), { 3u, 8, -1, 0, TypeParam::regrouping.outputs }, alone, together);
            if (this->HasFatalFailure())
                return;
        }
    }
}

TYPED_TEST_P (LaneKernelContract, AGroupOfEightAllocatesNothing)
{
    expectAGroupOfEightAllocatesNothing (this->voiceMaker(), true);
}

REGISTER_TYPED_TEST_SUITE_P (LaneKernelContract, RegroupedVoicesGiveTheBitsOfProcessingAlone,
                             ExtremeSettingsGiveTheBitsOfProcessingAlone, AGroupOfEightAllocatesNothing);

// Names an instantiation after its kernel.
struct KernelName
{
    template <typename Kernel>
    static std::string GetName (int) { return Kernel::name; }
};
} // namespace lanecontract
