// The analog oscillator's group renderer: oscillators of several voices,
// regrouped at random every block, give each voice the audio and sync bits of
// its own process(), whatever the mix of waveforms, sync, block lengths and
// hostile inputs in the group, on every instruction set the lane kernel was
// compiled for.

#include "dsp/AnalogOscillator.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/support/AllocationCounter.h"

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

namespace analog_oscillator_group_test
{
using namespace dspkit;

namespace
{
constexpr int32_t voices = moduleGroupSize;
constexpr double rate = 96000.0;

// The voices' waveforms (1 sine, 2 sawtooth, 3 pulse, 5 triangle) and how
// busy their edges are: each waveform of a group renders as the lanes of one
// kernel, except alone (the sine, voice 6's shorter blocks).
struct WaveCase
{
    const char* name;
    float waves[voices];
    float coarseStep;      // semitones between voices' coarse tunes
    int32_t syncPeriod;    // samples between sync events, plus the voice
};

const WaveCase waveCases[] = {
    { "MostlySawtooths", { 2.0f, 2.0f, 2.0f, 1.0f, 2.0f, 3.0f, 2.0f, 5.0f }, 5.0f, 37 },
    { "Pulses", { 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 2.0f, 3.0f, 3.0f }, 5.0f, 37 },
    { "Triangles", { 5.0f, 5.0f, 5.0f, 1.0f, 5.0f, 5.0f, 5.0f, 5.0f }, 5.0f, 37 },
    { "AllKindsPaired", { 2.0f, 3.0f, 5.0f, 2.0f, 3.0f, 5.0f, 3.0f, 5.0f }, 4.0f, 23 },
    // High and synced every few samples: several edges per sample, more than
    // a block's worth of corrections waiting for the ring.
    { "DenseEdges", { 3.0f, 5.0f, 3.0f, 5.0f, 2.0f, 3.0f, 5.0f, 2.0f }, 9.0f, 2 },
};

void PrintTo (const WaveCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<ModuleHarness> makeVoice (const WaveCase& c, int32_t voice, const RobustnessSetting* setting = nullptr)
{
    auto h = std::make_unique<ModuleHarness> (ModuleType::AnalogOscillator, rate);
    h->setDefaults();
    if (setting != nullptr)
    {
        for (const auto& [index, value] : setting->normalised)
            h->setParameter (index, value);
        for (const auto& [index, value] : setting->plain)
        {
            h->setValue (index, value);
            h->setNormalisedValue (index, value);
        }
    }
    else
    {
        h->setValue (AnalogOscillator::waveType, c.waves[voice]);
        h->setValue (AnalogOscillator::coarseTune, static_cast<float> (voice) * c.coarseStep - 12.0f);
        h->setValue (AnalogOscillator::fineTune, 0.1f * static_cast<float> (voice));
        h->setValue (AnalogOscillator::subOn, voice == 4 ? 1.0f : 0.0f);
        h->setValue (AnalogOscillator::pulseWidth, 0.1f + 0.1f * static_cast<float> (voice));
        h->setValue (AnalogOscillator::syncOn, voice % 2 == 0 ? 1.0f : 0.0f);
    }
    h->setEconomy (voice == 6);   // 32-sample blocks: renders alone
    h->applyConfig();
    h->activate();

    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e10f };
    const int32_t period = c.syncPeriod + voice;
    for (int32_t input = 0; input < h->numInputs(); ++input)
        h->connect (input, { h->isInputAudio (input), 1.0f, 1, 0 })
            .play ([voice, input, hostile, period] (int64_t sample)
                   {
                       if ((voice == 2 || voice == 5) && (sample / 64) % 5 == input)
                           return hostile[static_cast<size_t> ((sample / 64 + voice) % 4)];
                       if (input == 3)   // a sync train
                           return sample % period == 0 ? 0.25f + 0.05f * static_cast<float> (voice) : 0.0f;
                       // Pitch, linear frequency and a width swept through its limits.
                       const double depth = input == 0 ? 12.0 : (input == 2 ? 1.5 : 0.2);
                       return static_cast<float> (depth * std::sin (0.0003 * static_cast<double> (sample) + voice + input));
                   });
    return h;
}

void expectGroupsMatchAlone (const WaveCase& c, const RobustnessSetting* setting, uint32_t seed, int32_t numBlocks)
{
    std::vector<std::unique_ptr<ModuleHarness>> alone, together;
    std::vector<ModuleHarness*> order;
    for (int32_t v = 0; v < voices; ++v)
    {
        alone.push_back (makeVoice (c, v, setting));
        together.push_back (makeVoice (c, v, setting));
        order.push_back (together.back().get());
    }
    const auto group = findModuleGroupProcess (&together[0]->module());
    ASSERT_NE (group, nullptr);

    std::mt19937 random (seed);
    for (int32_t b = 0; b < numBlocks; ++b)
    {
        if (b == 11)
        {
            alone[1]->activate();   // switched on again mid-run
            together[1]->activate();
        }
        for (auto& h : alone)
            h->process();
        std::shuffle (order.begin(), order.end(), random);
        int32_t first = 0;
        while (first < voices)
        {
            const int32_t size = b == 0 ? voices : std::min (voices - first, 1 + static_cast<int32_t> (random() % voices));
            ModuleHarness::processGroup (order.data() + first, size, group);
            first += size;
        }
    }

    int32_t sounding = 0;
    for (int32_t v = 0; v < voices; ++v)
    {
        for (int32_t port : { 0, 1 })
        {
            const auto& expected = alone[static_cast<size_t> (v)]->output (port);
            const auto& actual = together[static_cast<size_t> (v)]->output (port);
            ASSERT_EQ (expected.size(), actual.size());
            ASSERT_EQ (0, std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)))
                << "voice " << v << ", output " << port;
        }
        const auto& audio = alone[static_cast<size_t> (v)]->output (0);
        sounding += std::any_of (audio.begin(), audio.end(), [] (float x) { return x != 0.0f; }) ? 1 : 0;
    }
    if (setting == nullptr)
    {
        EXPECT_EQ (sounding, voices);
    }
}
} // namespace

class AnalogOscillatorLanes : public ::testing::TestWithParam<WaveCase>
{
protected:
    void TearDown() override { simd::forceTarget (0); }
};

TEST_P (AnalogOscillatorLanes, RegroupedVoicesGiveTheBitsOfProcessingAlone)
{
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        // 30 blocks of 64 samples pass the ring's wrap (every 256 samples) several times.
        expectGroupsMatchAlone (GetParam(), nullptr, 7u, 30);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P (Waves, AnalogOscillatorLanes, ::testing::ValuesIn (waveCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The robustness kit's extreme settings through the group path.
TEST (AnalogOscillatorGroupRobustness, ExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    for (const auto target : simd::runnableTargets())
    {
        simd::forceTarget (target);
        for (const auto& setting : extremeSettings (ModuleType::AnalogOscillator))
        {
            SCOPED_TRACE (std::string (simd::targetName (target)) + ", " + setting.name);
            expectGroupsMatchAlone (waveCases[0], &setting, 3u, 8);
        }
    }
    simd::forceTarget (0);
}

TEST (AnalogOscillatorGroup, AGroupOfEightAllocatesNothing)
{
    std::vector<std::unique_ptr<ModuleHarness>> harnesses;
    std::vector<ModuleBase*> modules;
    for (int32_t v = 0; v < voices; ++v)
    {
        harnesses.push_back (makeVoice (waveCases[3], v));
        modules.push_back (&harnesses.back()->module());
    }
    const auto group = findModuleGroupProcess (modules[0]);
    ASSERT_NE (group, nullptr);
    group (modules.data(), voices);

    testsupport::ScopedAllocationCount allocations;
    for (int32_t b = 0; b < 8; ++b)
    {
        group (modules.data(), voices);
        modules[3]->process();
    }
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace analog_oscillator_group_test
