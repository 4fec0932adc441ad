// The analog oscillator's group renderer: oscillators of several voices,
// regrouped at random every block, give each voice the audio and sync bits of
// its own process(), whatever the mix of waveforms, sync, block lengths and
// hostile inputs in the group.

#include "dsp/AnalogOscillator.h"
#include "dsp/ModuleGroups.h"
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

// Sawtooths mostly (the shared loop), with one of each other waveform among
// them (they render alone).
constexpr float waveOfVoice[voices] = { 2.0f, 2.0f, 2.0f, 1.0f, 2.0f, 3.0f, 2.0f, 5.0f };

std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting = nullptr)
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
        h->setValue (AnalogOscillator::waveType, waveOfVoice[voice]);
        h->setValue (AnalogOscillator::coarseTune, static_cast<float> (voice * 5 - 12));
        h->setValue (AnalogOscillator::fineTune, 0.1f * static_cast<float> (voice));
        h->setValue (AnalogOscillator::subOn, voice == 4 ? 1.0f : 0.0f);
        h->setValue (AnalogOscillator::syncOn, voice % 2 == 0 ? 1.0f : 0.0f);
    }
    h->setEconomy (voice == 6);   // 32-sample blocks: renders alone
    h->applyConfig();
    h->activate();

    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e10f };
    for (int32_t input = 0; input < h->numInputs(); ++input)
        h->connect (input, { h->isInputAudio (input), 1.0f, 1, 0 })
            .play ([voice, input, hostile] (int64_t sample)
                   {
                       if ((voice == 2 || voice == 5) && (sample / 64) % 5 == input)
                           return hostile[static_cast<size_t> ((sample / 64 + voice) % 4)];
                       if (input == 3)   // a sync train: an event every 37 + voice samples
                           return sample % (37 + voice) == 0 ? 0.25f + 0.05f * static_cast<float> (voice) : 0.0f;
                       return static_cast<float> ((input == 0 ? 12.0 : 0.2) * std::sin (0.0003 * static_cast<double> (sample) + voice + input));
                   });
    return h;
}

void expectGroupsMatchAlone (const RobustnessSetting* setting, uint32_t seed, int32_t numBlocks)
{
    std::vector<std::unique_ptr<ModuleHarness>> alone, together;
    std::vector<ModuleHarness*> order;
    for (int32_t v = 0; v < voices; ++v)
    {
        alone.push_back (makeVoice (v, setting));
        together.push_back (makeVoice (v, setting));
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

TEST (AnalogOscillatorGroup, RegroupedVoicesGiveTheBitsOfProcessingAlone)
{
    // 30 blocks of 64 samples pass the ring's wrap (every 256 samples) several times.
    expectGroupsMatchAlone (nullptr, 7u, 30);
}

// The robustness kit's extreme settings through the group path.
TEST (AnalogOscillatorGroup, ExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    for (const auto& setting : extremeSettings (ModuleType::AnalogOscillator))
    {
        SCOPED_TRACE (setting.name);
        expectGroupsMatchAlone (&setting, 3u, 8);
    }
}

TEST (AnalogOscillatorGroup, AGroupOfEightAllocatesNothing)
{
    std::vector<std::unique_ptr<ModuleHarness>> harnesses;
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
        modules[3]->process();
    }
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace analog_oscillator_group_test
