// The analog oscillator's group renderer: oscillators of several voices,
// regrouped at random every block, give each voice the audio and sync bits of
// its own process(), whatever the mix of waveforms, sync, block lengths and
// hostile inputs in the group, on every instruction set the lane kernel was
// compiled for.

#include "dsp/AnalogOscillator.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/ModuleHarness.h"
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
        lanecontract::applySetting (*h, *setting);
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

// Voice 1 is switched on again mid-run; the audio and sync outputs compared.
void expectGroupsMatchAlone (const WaveCase& c, const RobustnessSetting* setting, uint32_t seed, int32_t numBlocks)
{
    lanecontract::Harnesses alone, together;
    lanecontract::runRegrouped ([&] (int32_t voice) { return makeVoice (c, voice, setting); },
                                { seed, numBlocks, 11, 1, 2 }, alone, together);
    if (! ::testing::Test::HasFatalFailure() && setting == nullptr)
    {
        EXPECT_EQ (lanecontract::soundingVoices (alone), voices);
    }
}
} // namespace

class AnalogOscillatorLanes : public lanecontract::ForcedTargets<::testing::TestWithParam<WaveCase>>
{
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
    lanecontract::expectAGroupOfEightAllocatesNothing ([] (int32_t voice) { return makeVoice (waveCases[3], voice); }, true);
}
} // namespace analog_oscillator_group_test
