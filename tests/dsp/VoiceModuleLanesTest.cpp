// The group renderers of the note voice's plain modules (mixer, VCA,
// feedback source) through the lane-kernel contract: regrouped every block,
// with NaN, infinities and huge values at their inputs and the robustness
// kit's extreme settings, each voice gets the bits of its own process().

#include "dsp/ModuleGroups.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace voice_module_lanes_test
{
using namespace dspkit;
using namespace lanecontract;   // the typed suite's names, for its instantiations

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A sine per voice and input, with a hostile value now and then on the
// voices that get them.
float voiceSignal (int32_t voice, int32_t input, int64_t sample)
{
    const float hostile[] = { nan, inf, -inf, 1.0e10f, 3.0e38f };
    if ((voice == 2 || voice == 6) && (sample / 32) % 7 == input % 7)
        return hostile[static_cast<size_t> ((sample / 32 + voice) % 5)];
    return static_cast<float> (0.8 * std::sin (0.002 * static_cast<double> (sample) * (1 + voice + input) + voice));
}

// One value per block: mostly small, now and then hostile.
float voiceControl (int32_t voice, int32_t input, int64_t block)
{
    const float values[] = { 0.0f, 0.5f, -0.9f, 2.0f, nan, -3.0f, inf, 1.0e30f, -inf, 0.25f, -1.0f };
    const auto pick = static_cast<size_t> (block * 3 + voice + input);
    return voice % 3 == 1 ? values[pick % 4] : values[pick % std::size (values)];
}

//==============================================================================
// Six sources with their own levels and modulations; voice 7 renders shorter
// blocks (it leaves the shared loop), voice 5 has two connections on a source
// and one whose source is off, voice 3 leaves a source unconnected.
struct MixerKernel
{
    static constexpr const char* name = "Mixer";
    static constexpr int32_t moduleType = ModuleType::Mixer;
    static constexpr Regrouping regrouping { 21u, 50, 17, 4 };   // voice 4 starts again from its reset gains
    static constexpr int32_t soundingVoices = 8;

    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::Mixer, 96000.0);
        h->setDefaults();
        if (voice == 7)
            h->setBlockLength (32);
        if (setting != nullptr)
        {
            applySetting (*h, *setting);
        }
        else
        {
            for (int32_t s = 0; s < 6; ++s)
                h->setValue (s, 0.1f * static_cast<float> ((voice + s) % 9) - (s == 4 ? 0.3f : 0.0f));
        }
        h->applyConfig();
        h->activate();
        for (int32_t s = 0; s < 6; ++s)
        {
            if (voice == 3 && s == 2)
                continue;
            h->connectAudio (s, 0.5f + 0.25f * static_cast<float> (s)).play ([voice, s] (int64_t i) { return voiceSignal (voice, s, i); });
            h->connectControl (6 + s).playPerBlock ([voice, s] (int64_t b) { return voiceControl (voice, s, b); });
        }
        if (voice == 5)
        {
            h->connectAudio (1, -0.75f).play ([] (int64_t i) { return voiceSignal (1, 9, i); });
            h->connect (3, { true, 1.0f, 0, 0 }).hold (0.5f);
        }
        return h;
    }
};

//==============================================================================
// The level from envelopes (alone, two of them, or times a plain control),
// from a plain control without envelopes, or from nothing; voice 4 has an
// envelope on its signal input (its first sample changes); levels above the
// limit, negative and hostile ones; voice 7 renders shorter blocks.
struct VcaKernel
{
    static constexpr const char* name = "Vca";
    static constexpr int32_t moduleType = ModuleType::Vca;
    static constexpr Regrouping regrouping { 22u, 50, 13, 3 };   // voice 3 ramps from 0 again
    static constexpr int32_t soundingVoices = 7;                  // voice 6's level is negative

    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::Vca, 96000.0);
        h->setDefaults();
        if (voice == 7)
            h->setBlockLength (32);
        if (setting != nullptr)
            applySetting (*h, *setting);
        else
            h->setValue (0, voice == 6 ? -0.5f : 0.3f * static_cast<float> (voice));
        h->applyConfig();
        h->activate();
        h->connectAudio (0).play ([voice] (int64_t i) { return voiceSignal (voice, 0, i); });
        if (voice == 4)
            h->connect (0, { false, 0.5f, 1, ModuleType::LoopingEnvelope }).playPerBlock ([] (int64_t b) { return 0.1f * static_cast<float> (b % 11); });

        const auto envelope = [voice] (int64_t b) { return voiceControl (voice, 1, b) * 0.5f + 0.5f; };
        switch (voice % 4)
        {
            case 0:
                h->connect (1, { false, 1.0f, 1, ModuleType::AdsrEnvelope }).playPerBlock (envelope);
                break;
            case 1:
                h->connect (1, { false, 0.7f, 1, ModuleType::AdsrEnvelope }).playPerBlock (envelope);
                h->connect (1, { false, 0.4f, 1, ModuleType::BounceEnvelope }).playPerBlock ([] (int64_t b) { return 1.0f - 0.05f * static_cast<float> (b % 20); });
                break;
            case 2:
                h->connect (1, { false, 1.0f, 1, ModuleType::AdsrEnvelope }).playPerBlock (envelope);
                h->connectControl (1, 0.5f).playPerBlock ([voice] (int64_t b) { return voiceControl (voice, 2, b); });
                break;
            default:
                if (voice == 3)
                    h->connectControl (1).playPerBlock ([voice] (int64_t b) { return voiceControl (voice, 3, b); });
                break;
        }
        return h;
    }
};

//==============================================================================
// Loops of many lengths: low tunes (long trails, the vector read), high ones
// whose trail is shorter than a vector (the sample-by-sample read), a zero
// tune (the longest trail), a zero level (the line only written), a pitch
// input with hostile values; voice 7 renders shorter blocks.
struct FeedbackKernel
{
    static constexpr const char* name = "Feedback";
    static constexpr int32_t moduleType = ModuleType::Feedback;
    static constexpr Regrouping regrouping { 23u, 60, 19, 2 };   // voice 2 starts from a silent line
    static constexpr int32_t soundingVoices = 6;                  // voice 5's level is 0, voice 4's trail is longer than the run

    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::Feedback, 96000.0);
        h->setDefaults();
        if (voice == 7)
            h->setBlockLength (32);
        if (setting != nullptr)
        {
            applySetting (*h, *setting);
        }
        else
        {
            const float tunes[] = { 1.0f, 0.5f, 64.0f, 120.0f, 0.0f, 2.0f, -3.0f, 8.0f };
            h->setValue (0, tunes[voice]);
            h->setValue (1, voice == 5 ? 0.0f : 0.15f * static_cast<float> (voice + 1));
        }
        h->applyConfig();
        h->activate();
        h->connectAudio (2).play ([voice] (int64_t i) { return voiceSignal (voice, 2, i); });
        if (voice % 2 == 0)
            h->connectControl (0).playPerBlock ([voice] (int64_t b) { return 4.0f * voiceControl (voice, 0, b); });
        return h;
    }
};
} // namespace

using VoiceModuleKernels = ::testing::Types<MixerKernel, VcaKernel, FeedbackKernel>;
INSTANTIATE_TYPED_TEST_SUITE_P (VoiceModuleLanes, LaneKernelContract, VoiceModuleKernels, KernelName);
} // namespace voice_module_lanes_test
