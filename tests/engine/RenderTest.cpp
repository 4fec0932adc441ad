#include "tests/engine/EngineTestSupport.h"

#include "engine/Arpeggiator.h"
#include "framework/ModuleBase.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace render_test
{
using enginetest::Engine;

// These tests drive the render through the voices' output pointer tables: a
// voice publishes whatever its table points at, so a test buffer stands in
// for what the modules would have produced and the render's own arithmetic
// (rings, latency, gain, decimation, meters, fade) is seen exactly.
namespace
{
struct Block
{
    std::array<float, 128> samples {};
    explicit Block (float value = 0.0f) { samples.fill (value); }
    float* data() { return samples.data(); }
};

// The effect voice outputs `left` and `right` every slice.
void feedEffectOutput (Engine& engine, Block& left, Block& right)
{
    engine.effectVoice()->setOutputPointer (left.data(), 0);
    engine.effectVoice()->setOutputPointer (right.data(), 1);
}

// The effect voice outputs the decimated note mix on both sides.
void effectPlaysNoteMix (Engine& engine)
{
    auto* mix = const_cast<float*> (OrvaneSynthesizer::TestSeam::decimatedNoteMix (*engine));
    engine.effectVoice()->setOutputPointer (mix, 0);
    engine.effectVoice()->setOutputPointer (mix, 1);
}

// Note voice v plays `audio` and publishes `values` (ten floats) as its
// channels 2..11; non-zero stages keep it from freeing itself.
void feedNoteVoice (Engine& engine, int v, Block& audio, float* values)
{
    auto* voice = engine.voice (v);
    voice->setOutputPointer (audio.data(), 0);
    voice->setOutputPointer (audio.data(), 1);
    for (int k = 0; k < 10; ++k)
        voice->setOutputPointer (values + k, 2 + k);
}

void warmUpGain (Engine& engine)
{
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    engine.render (24000);   // gain settled just below 1
}
} // namespace

TEST (Render, FirstSliceIsSilentAndANoteIsHeardOneSliceLater)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 4.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);

    Block audio (0.5f);
    float values[10] = { 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 };
    feedNoteVoice (engine, 0, audio, values);
    effectPlaysNoteMix (engine);

    engine->noteOn (1, 60, 1.0f);
    const auto first = engine.render (32);
    EXPECT_EQ (enginetest::peak (first.left), 0.0f);
    EXPECT_EQ (enginetest::peak (first.right), 0.0f);
    EXPECT_EQ (engine->getNumSlices(), 1u);

    const auto second = engine.render (32);
    EXPECT_GT (second.left[0], 0.0f);
    // Gain path of the first slice: one step per call, then one per sample.
    float g = static_cast<float> (0.0 - 0.002 * (0.0f - 1.0f));
    for (int s = 0; s < 32; ++s)
    {
        g = static_cast<float> (static_cast<double> (g) - 0.002 * static_cast<double> (g - 1.0f));
        EXPECT_FLOAT_EQ (second.left[static_cast<std::size_t> (s)], g * 0.5f) << s;
    }
}

TEST (Render, SevenSampleCallsRenderSlicesOnTimeAndStayContinuous)
{
    Engine engine;
    Block ramp;
    for (int i = 0; i < 128; ++i)
        ramp.samples[static_cast<std::size_t> (i)] = static_cast<float> (i % 32 + 1) / 32.0f;
    feedEffectOutput (engine, ramp, ramp);
    warmUpGain (engine);

    // Back to a slice boundary: the counter is a multiple of 32 after 24000.
    const auto slicesBefore = engine->getNumSlices();
    std::vector<int> slicesAt;
    std::vector<float> out;
    for (int call = 1; call <= 19; ++call)
    {
        const auto before = engine->getNumSlices();
        const auto part = engine.render (7, 7);
        if (engine->getNumSlices() != before)
            slicesAt.push_back (call);
        out.insert (out.end(), part.left.begin(), part.left.end());
    }

    EXPECT_EQ (slicesAt, (std::vector<int> { 5, 10, 14, 19 }));
    EXPECT_EQ (engine->getNumSlices() - slicesBefore, 4u);

    // The ramp runs on sample after sample across the calls (the settled
    // gain stays a few float steps below 1).
    for (std::size_t i = 1; i < out.size(); ++i)
    {
        const float expected = out[i - 1] > 0.99f ? 1.0f / 32.0f : out[i - 1] + 1.0f / 32.0f;
        EXPECT_NEAR (out[i], expected, 1e-4f) << i;
    }
}

TEST (Render, AnyCallLengthGivesTheSameStream)
{
    Engine a, b;
    Block ramp;
    for (int i = 0; i < 128; ++i)
        ramp.samples[static_cast<std::size_t> (i)] = static_cast<float> (i % 32) / 32.0f;
    for (auto* e : { &a, &b })
    {
        feedEffectOutput (*e, ramp, ramp);
        warmUpGain (*e);
    }

    const auto big = a.render (50000, 50000);
    const auto small = b.render (50000, 32);
    ASSERT_EQ (big.size(), small.size());
    for (std::size_t i = 0; i < big.size(); ++i)
        ASSERT_NEAR (big.left[i], small.left[i], 1e-6f) << i;
}

TEST (Render, MasterVolumeRiseHasNoStep)
{
    Engine engine;
    Block one (1.0f);
    feedEffectOutput (engine, one, one);

    engine.setting (ZEKSynthesizer::masterVolume, 0.0f);
    const auto silent = engine.render (4800);
    EXPECT_EQ (enginetest::peak (silent.left), 0.0f);

    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    const auto rise = engine.render (4800);

    // 0.2 % of the remaining distance per sample, plus one step per call.
    EXPECT_LE (enginetest::largestStep (rise.left), 0.0041f);
    for (std::size_t i = 1; i < rise.size(); ++i)
        ASSERT_GE (rise.left[i], rise.left[i - 1]) << i;
    EXPECT_NEAR (rise.left.back(), 1.0f - std::pow (0.998f, 4800.0f + 150.0f), 0.01f);
    EXPECT_GT (rise.left.back(), 0.99f);
}

TEST (Render, AVolumeThatIsNotANumberSilencesUntilASoundValueReturns)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        Engine engine;
        Block one (1.0f);
        feedEffectOutput (engine, one, one);
        warmUpGain (engine);

        engine.setting (ZEKSynthesizer::masterVolume, bad);
        const auto during = engine.render (9600);
        for (std::size_t i = 0; i < during.size(); ++i)
            ASSERT_TRUE (std::isfinite (during.left[i]) && std::isfinite (during.right[i])) << i;
        EXPECT_LT (std::abs (during.left.back()), 1e-4f);

        float left = 0.0f, right = 0.0f;
        engine->getLevelMeters (&left, &right);
        EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));

        engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
        const auto after = engine.render (24000);
        EXPECT_GT (after.left.back(), 0.99f);
    }
}

TEST (Render, SilentMeterLevel)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    engine.render (320);

    float left = 1.0f, right = 1.0f;
    engine->getLevelMeters (&left, &right);
    EXPECT_NEAR (left, -0.246909298f, 1e-6f);
    EXPECT_NEAR (right, -0.246909298f, 1e-6f);
}

TEST (Render, MeterFollowsTheFirstEffectSampleTimesTheVolume)
{
    Engine engine;
    Block left (-0.5f), right (0.25f);
    feedEffectOutput (engine, left, right);
    engine.setting (ZEKSynthesizer::masterVolume, 0.8f);
    engine.render (32 * 8);   // eight calls fill the history

    float l = 0.0f, r = 0.0f;
    engine->getLevelMeters (&l, &r);
    EXPECT_NEAR (l, (20.0f * std::log10 (0.4f + 0.00001f) + 80.0f) * 0.0123454649f, 1e-5f);
    EXPECT_NEAR (r, (20.0f * std::log10 (0.2f + 0.00001f) + 80.0f) * 0.0123454649f, 1e-5f);
}

TEST (Render, NaNInOneNoteSampleGivesHalfTheOther)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 4.0f);

    Block audio (0.2f);
    audio.samples[10] = std::numeric_limits<float>::quiet_NaN();
    audio.samples[11] = 0.6f;
    audio.samples[21] = std::numeric_limits<float>::quiet_NaN();
    float values[10] = { 1, 1, 1, 1, 1 };
    feedNoteVoice (engine, 0, audio, values);

    engine->noteOn (1, 60, 1.0f);
    engine.render (32);

    const float* mix = OrvaneSynthesizer::TestSeam::decimatedNoteMix (*engine);
    for (int k = 0; k < 32; ++k)
    {
        const float expected = k == 5 ? 0.3f : (k == 10 ? 0.1f : 0.2f);
        EXPECT_FLOAT_EQ (mix[k], expected) << k;
    }
}

TEST (Render, NaNFromTheEffectVoiceIsPassedOn)
{
    // Only the note mix is cleaned; the effect voice's output goes out as it is.
    Engine engine;
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    Block left (0.25f), right (0.25f);
    left.samples[3] = std::numeric_limits<float>::quiet_NaN();
    feedEffectOutput (engine, left, right);

    const auto out = engine.render (64);
    for (std::size_t i = 32; i < 64; ++i)
    {
        EXPECT_EQ (std::isnan (out.left[i]), i == 35) << i;
        EXPECT_FALSE (std::isnan (out.right[i])) << i;
    }
}

TEST (Render, PresetTempoIsPushedOnlyWhenItChanges)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::presetBpm, 140.0f);
    engine.render (32);

    EXPECT_EQ (engine->getEngineTempo(), 140.0);
    EXPECT_EQ (engine->getArpeggiator()->getTempo(), 140.0f);
    for (int id : { 7, 46, 60 })
        EXPECT_EQ (engine.module (id, 31)->tempo, 140.0) << id;

    // Unchanged: no push (a marker written into a module stays).
    engine.module (7, 0)->tempo = 1.0;
    engine.render (32);
    EXPECT_EQ (engine.module (7, 0)->tempo, 1.0);

    // Below 5 BPM: 5 is pushed again on every call.
    engine.setting (ZEKSynthesizer::presetBpm, 3.0f);
    for (int call = 0; call < 3; ++call)
    {
        engine.module (7, 0)->tempo = 1.0;
        engine.render (32);
        EXPECT_EQ (engine.module (7, 0)->tempo, 5.0) << call;
        EXPECT_EQ (engine->getEngineTempo(), 5.0);
    }

    // A host driving the tempo: the render leaves it alone unless standalone.
    engine.setting (ZEKSynthesizer::presetBpm, 90.0f);
    engine.setting (ZEKSynthesizer::externHostSync, 1.0f);
    engine.render (32);
    EXPECT_EQ (engine->getEngineTempo(), 5.0);
    engine->setUsePresetTempo (true);
    engine.render (32);
    EXPECT_EQ (engine->getEngineTempo(), 90.0);
}

TEST (Render, PublishesEveryNoteVoicesValues)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);

    Block audio (0.0f);
    float values[8][10];
    for (int v = 0; v < 8; ++v)
    {
        for (int k = 0; k < 10; ++k)
            values[v][k] = static_cast<float> (100 * v + k + 1);
        feedNoteVoice (engine, v, audio, values[v]);
        engine->noteOn (1, 60 + v, 1.0f);
    }
    engine.render (32);

    for (int v : { 0, 3, 7 })
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (engine->getPublishedValue (33 + 10 * v + k, 0), values[v][k]) << v << " " << k;

    // A free voice shows the values of the voice rendered before it.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (engine->getPublishedValue (33 + 10 * 20 + k, 0), values[7][k]);
}

TEST (Render, PublishesTheProgramBusAndTheEffectOutput)
{
    Engine engine;
    Block noise (0.75f), left (0.125f), right (-0.25f);
    float channels[25];
    auto* program = engine.programVoice();
    program->setOutputPointer (noise.data(), 0);
    for (int k = 2; k <= 24; ++k)
    {
        channels[k] = static_cast<float> (k) * 0.5f;
        program->setOutputPointer (channels + k, k);
    }
    feedEffectOutput (engine, left, right);
    engine.render (32);

    EXPECT_EQ (engine->getPublishedValue (0, 1), 0.75f);
    EXPECT_EQ (engine->getPublishedValue (1, 1), 0.0f);   // block 1 is never written
    for (int k = 2; k <= 24; ++k)
        EXPECT_EQ (engine->getPublishedValue (k, 1), channels[k]) << k;
    for (int k = 25; k <= 32; ++k)
        EXPECT_EQ (engine->getPublishedValue (k, 1), 0.0f) << k;

    EXPECT_EQ (engine->getPublishedValue (0, 2), 0.125f);
    EXPECT_EQ (engine->getPublishedValue (1, 2), -0.25f);
    EXPECT_EQ (engine->getPublishedValue (2, 2), 0.0f);
}

TEST (Render, FadeRampsThePendingSamplesAndRisesAgain)
{
    // With slices of 32 the whole pending slice is ramped; with calls of 7 the
    // pending part is shorter and the ramp goes on into the new slice: either
    // way the output falls linearly over at least a slice, then rises again.
    for (int callSize : { 32, 7 })
    {
        SCOPED_TRACE (callSize);
        Engine engine;
        Block one (1.0f);
        feedEffectOutput (engine, one, one);
        warmUpGain (engine);
        engine.render (5 * callSize, callSize);

        engine->fadeOutput();
        const auto out = engine.render (6000, callSize);

        // Up to the next slice boundary nothing changes; from there on the
        // output falls by 1/32 per sample (the new slice's gain, rising from
        // 0, adds at most a few hundredths).
        std::size_t start = 0;
        while (start < out.size() && out.left[start] > 0.999f && out.left[start + 1] > 0.999f)
            ++start;
        ASSERT_LT (start, 32u);
        for (std::size_t k = 0; k < 32; ++k)
        {
            const float ramp = 1.0f - static_cast<float> (k) / 32.0f;
            EXPECT_GE (out.left[start + k], ramp - 0.001f) << k;
            EXPECT_LE (out.left[start + k], ramp + 0.07f) << k;
            if (k > 0)
            {
                EXPECT_LT (out.left[start + k], out.left[start + k - 1]) << k;
            }
        }

        EXPECT_LE (enginetest::largestStep (out.left), 1.0f / 32.0f + 0.003f);
        EXPECT_LT (out.left[start + 32], 0.07f);
        EXPECT_GT (out.left.back(), 0.99f);
    }
}
} // namespace render_test
