// The analog oscillator's group renderer: oscillators of several voices,
// regrouped at random every block, give each voice the audio and sync bits of
// its own process(), whatever the mix of waveforms, sync, block lengths and
// hostile inputs in the group.

#include "dsp/AnalogOscillator.h"
#include "dsp/ModuleGroups.h"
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
#include <random>
#include <string>
#include <vector>

namespace analog_oscillator_group_test
{
using namespace dspkit;
using namespace lanecontract;   // the typed suite's names, for its instantiation

namespace
{
constexpr double rate = 96000.0;

// Sawtooths mostly (the shared loop), with one of each other waveform among
// them (they render alone).
constexpr float waveOfVoice[voices] = { 2.0f, 2.0f, 2.0f, 1.0f, 2.0f, 3.0f, 2.0f, 5.0f };

struct AnalogOscillatorKernel
{
    static constexpr const char* name = "AnalogOscillator";
    static constexpr int32_t moduleType = ModuleType::AnalogOscillator;
    // 30 blocks of 64 samples pass the ring's wrap (every 256 samples)
    // several times; voice 1 is switched on again mid-run. Both outputs,
    // audio and sync, are compared.
    static constexpr Regrouping regrouping { 7u, 30, 11, 1, 2 };
    static constexpr int32_t soundingVoices = voices;

    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::AnalogOscillator, rate);
        h->setDefaults();
        if (setting != nullptr)
        {
            applySetting (*h, *setting);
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
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P (AnalogOscillatorGroup, LaneKernelContract, AnalogOscillatorKernel, KernelName);
} // namespace analog_oscillator_group_test
