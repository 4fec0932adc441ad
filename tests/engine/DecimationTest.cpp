#include "tests/engine/EngineTestSupport.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace decimation_test
{
using enginetest::Engine;

// A note voice plays a sine written sample by sample into the block its
// output table points at, one 64-sample engine block per 32-sample call, and
// the effect voice passes the decimated note mix straight out.
namespace
{
class SineVoice
{
public:
    SineVoice (Engine& e, double frequency, float amplitude) : engine (e), f (frequency), a (amplitude)
    {
        engine.setting (ZEKSynthesizer::voicePolyphony, 4.0f);
        engine.setting (ZEKSynthesizer::masterVolume, 1.0f);

        auto* voice = engine.voice (0);
        voice->setOutputPointer (block.data(), 0);
        voice->setOutputPointer (block.data(), 1);
        for (int k = 2; k <= 18; ++k)
            voice->setOutputPointer (&stage, k);

        auto* mix = const_cast<float*> (OrvaneSynthesizer::TestSeam::decimatedNoteMix (*engine));
        engine.effectVoice()->setOutputPointer (mix, 0);
        engine.effectVoice()->setOutputPointer (mix, 1);

        engine->noteOn (1, 60, 1.0f);
    }

    // Renders `numSamples` device samples (a multiple of 32).
    enginetest::Stereo render (int numSamples)
    {
        enginetest::Stereo out;
        for (int done = 0; done < numSamples; done += 32)
        {
            for (int i = 0; i < 64; ++i)
                block[static_cast<std::size_t> (i)] = a * static_cast<float> (std::sin (phase + 2.0 * juce::MathConstants<double>::pi * f * i / enginetest::engineRate));
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * f * 64.0 / enginetest::engineRate,
                               2.0 * juce::MathConstants<double>::pi);

            const auto part = engine.render (32);
            out.left.insert (out.left.end(), part.left.begin(), part.left.end());
            out.right.insert (out.right.end(), part.right.begin(), part.right.end());
        }
        return out;
    }

private:
    Engine& engine;
    double f;
    float a;
    double phase = 0.0;
    float stage = 1.0f;   // keeps the voice from freeing itself
    std::array<float, 128> block {};
};

double levelAt (double frequency)
{
    Engine engine;
    SineVoice voice (engine, frequency, 0.5f);
    const auto out = voice.render (48000 + 24000);
    // After the gain has settled.
    return enginetest::amplitudeAt (out.left, frequency, enginetest::deviceRate, 24000);
}
} // namespace

TEST (Decimation, PairAveragingFollowsItsCosineResponse)
{
    const double reference = levelAt (100.0);
    ASSERT_NEAR (reference, 0.5, 0.001);

    const struct { double frequency; double expected; } cases[] = {
        { 1000.0, std::cos (juce::MathConstants<double>::pi * 1000.0 / 96000.0) },
        { 4000.0, 0.99 },
        { 10000.0, std::cos (juce::MathConstants<double>::pi * 10000.0 / 96000.0) },
        { 20000.0, 0.79 },
    };

    for (const auto& c : cases)
    {
        const double ratio = levelAt (c.frequency) / reference;
        EXPECT_NEAR (ratio, std::cos (juce::MathConstants<double>::pi * c.frequency / 96000.0), 0.003) << c.frequency;
        EXPECT_NEAR (ratio, c.expected, 0.006) << c.frequency;
    }
}

// The fade ramps the pending slice linearly over 32 samples: for a note whose
// own largest step exceeds the ramp's slope (here a 2 kHz tone; a rich
// waveform more so) the fade never steps harder than the note itself.
TEST (Decimation, FadeDuringALoudNoteNeverStepsHarderThanTheNote)
{
    Engine engine;
    SineVoice voice (engine, 2000.0, 0.9f);
    const auto before = voice.render (24000);
    const float ownStep = enginetest::largestStep (before.left, 12000);
    const double ownLevel = enginetest::rms (before.left, 12000);

    engine->fadeOutput();
    const auto during = voice.render (9600);

    std::vector<float> joined (1, before.left.back());
    joined.insert (joined.end(), during.left.begin(), during.left.begin() + 1000);
    EXPECT_LT (enginetest::largestStep (joined), ownStep);

    // The pending slice falls under the ramp; the next starts near silence
    // and the level then rises to where it was.
    for (std::size_t k = 0; k < 32; ++k)
        EXPECT_LE (std::abs (during.left[k]), 0.9f * (1.0f - static_cast<float> (k) / 32.0f) + 1e-3f) << k;
    EXPECT_LT (enginetest::rms (during.left, 32, 96), 0.15 * ownLevel);
    EXPECT_NEAR (enginetest::rms (during.left, 8000), ownLevel, 0.01);
}
} // namespace decimation_test
