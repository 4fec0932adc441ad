// The large buffers of the effects (echo lines, reverb and chorus lines,
// bucket chains, the feedback ring) exist only while their module is switched
// on: made and zeroed before the engine lock is taken, handed over inside it,
// freed after; the render never allocates for them.

#include "tests/engine/EngineTestSupport.h"

#include "dsp/Delays.h"
#include "dsp/ModulationEffects.h"
#include "dsp/NoiseFeedback.h"
#include "dsp/Reverb.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleStorage.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace effect_memory_test
{
using enginetest::Engine;

namespace
{
constexpr std::size_t echoBytes = 2 * static_cast<std::size_t> (EchoLines::length) * sizeof (double);
constexpr std::size_t reverbBytes = (2 * static_cast<std::size_t> (ZEKReverb::Reverb::earlyLength)
                                     + ZEKReverb::Reverb::numLines * static_cast<std::size_t> (ZEKReverb::Reverb::lineLength))
                                    * sizeof (float);
constexpr std::size_t feedbackBytes = static_cast<std::size_t> (Feedback::ringLength) * sizeof (double);

constexpr int feedbackId = 42;
constexpr int firstEffectId = 58;

// The bytes each module id holds, summed over the voices of its kind.
std::map<int, std::size_t> heldBuffers (const Engine& e)
{
    std::map<int, std::size_t> held;
    for (int id = 0; id < firstEffectId + 34; ++id)
    {
        const int voices = id < 44 ? e->getNumNoteVoices() : 1;
        for (int v = 0; v < voices; ++v)
            if (auto* owner = dynamic_cast<SwitchedStorage*> (e.module (id, v)))
                if (const auto bytes = owner->getStorageBytes(); bytes > 0)
                    held[id] += bytes;
    }
    return held;
}

std::string describe (const std::map<int, std::size_t>& held)
{
    std::string text;
    for (const auto& [id, bytes] : held)
        text += "module " + std::to_string (id) + ": " + std::to_string (bytes) + " bytes; ";
    return text.empty() ? "none" : text;
}

// A sawtooth through the single filter, envelope 1 on the VCA, every insert
// and master slot bypassed, every other slot off.
void plainVoice (const Engine& e)
{
    e.applyDefaults();
    e.setting (ZEKSynthesizer::voicePolyphony, 4.0f);
    e.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    e.setting (ZEKSynthesizer::masterVolume, 0.8f);
    for (int id : { 11, 29, 2, 28, 40, 68, 79, 90 })
        e.setActive (id, true);
    e->addConnection (e.id (2), 0, e.id (41), 1, 0, 1.0f);
    e.parameter (2, "Release", 0.0f);
}
} // namespace

//==============================================================================
// A sound holds the buffers of the effects it uses and no others, whatever
// was switched before.
TEST (EffectMemory, OnlyModulesSwitchedOnHoldTheirBuffers)
{
    Engine engine;
    engine.applyDefaults();
    EXPECT_TRUE (heldBuffers (engine).empty()) << describe (heldBuffers (engine));

    struct Step
    {
        const char* what;
        std::vector<std::pair<int, bool>> switches;
        std::map<int, std::size_t> held;
    };
    const Step steps[] = {
        { "an echo in the first set", { { 61, true }, { 68, false } }, { { 61, echoBytes } } },
        { "the slot changes it for the ping-pong echo", { { 61, false }, { 63, true } }, { { 63, echoBytes } } },
        { "a reverb in the second set", { { 71, true }, { 79, false } }, { { 63, echoBytes }, { 71, reverbBytes } } },
        { "the ping-pong echo switched on again", { { 63, true } }, { { 63, echoBytes }, { 71, reverbBytes } } },
        { "the feedback source in every note voice", { { feedbackId, true } },
          { { 63, echoBytes }, { 71, reverbBytes }, { feedbackId, 32 * feedbackBytes } } },
        { "everything off", { { 63, false }, { 71, false }, { feedbackId, false } }, {} },
    };
    for (const auto& step : steps)
    {
        for (const auto& [id, on] : step.switches)
            engine.setActive (id, on);
        EXPECT_EQ (heldBuffers (engine), step.held) << step.what << ": " << describe (heldBuffers (engine));
    }
}

//==============================================================================
struct Effect
{
    const char* name;
    int id;
    std::vector<std::pair<const char*, float>> parameters;
};

void PrintTo (const Effect& effect, std::ostream* os)
{
    *os << effect.name;
}

class SwitchedEffect : public ::testing::TestWithParam<Effect> {};

// Played into, switched off and on again between two slices: the effect
// starts from silence, as if it had never been on, and the render around the
// switches allocates nothing. The delays are long and the device runs at
// 96 kHz, so that once the write position starts again from the beginning
// the reads go on into what the first run wrote there: a line kept, or not
// zeroed, is heard.
TEST_P (SwitchedEffect, OffAndOnAgainStartsFromSilenceAndTheRenderAllocatesNothing)
{
    const auto& effect = GetParam();
    constexpr int rate = 96000;
    Engine engine (2.0 * rate);
    plainVoice (engine);
    engine.setActive (effect.id, true);
    engine.setActive (68, false);   // the first set's bypass
    for (const auto& [name, value] : effect.parameters)
        engine.parameter (effect.id, name, value);

    // Output buffers made before any render, so that the count sees the
    // render's allocations alone.
    const AudioThreadMarker audioThread;
    std::size_t allocations = 0;
    enginetest::Stereo out;
    out.left.resize (2 * rate);
    out.right.resize (2 * rate);
    auto render = [&] (int samples)
    {
        testsupport::ScopedAllocationCount count;
        for (int done = 0; done < samples; done += 32)
        {
            float* channels[2] = { out.left.data() + done, out.right.data() + done };
            engine->render (channels, 32);
        }
        allocations += count.count();
        enginetest::Stereo part;
        part.left.assign (out.left.begin(), out.left.begin() + samples);
        part.right.assign (out.right.begin(), out.right.begin() + samples);
        return part;
    };

    for (int note : { 48, 55, 60, 64 })
        engine->noteOn (1, note, 0.9f);
    const auto played = render (rate * 6 / 5);
    ASSERT_GT (enginetest::peak (played.left), 0.01f) << "silence";
    for (int note : { 48, 55, 60, 64 })
        engine->noteOff (1, note, true);
    render (rate / 20);   // the notes end; the effect holds what they played

    engine.setActive (effect.id, false);
    const auto switchedOff = render (rate / 10);
    engine.setActive (effect.id, true);
    const auto after = render (rate);

    // The slice rendered before a switch comes out after it.
    EXPECT_LT (enginetest::peak (switchedOff.left, 32), 1e-12f);
    EXPECT_LT (enginetest::peak (after.left), 1e-12f);
    EXPECT_LT (enginetest::peak (after.right), 1e-12f);
    EXPECT_EQ (allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (
    MasterEffects, SwitchedEffect,
    ::testing::Values (Effect { "Echo", 61, { { "EchoTime", 1.0f }, { "Feedback", 0.9f } } },
                       Effect { "DoubleEcho", 62, { { "Time1", 1.0f }, { "Time2", 0.95f }, { "Feedback", 0.9f } } },
                       Effect { "PingPongEcho", 63, { { "HostSync", 0.0f }, { "PongTime", 1.0f }, { "Ping_Time", 1.0f },
                                                      { "Feedback", 0.9f } } },
                       Effect { "Reverb", 60, { { "Size", 1.0f } } },
                       Effect { "Chorus", 64, { { "DelayTime", 0.5f } } },
                       Effect { "BucketDelay", 66, { { "DelayTime", 0.3f }, { "Feedback", 0.8f } } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace effect_memory_test
