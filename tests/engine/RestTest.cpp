// The render at rest: once no voice plays and the effects' tails have ended,
// a slice runs only the arpeggiator and the program voice and writes zeros.
// Measured on the output: a note after a long silence renders as in a fresh
// engine and starts on the same sample as in an engine that renders
// everything, tails are heard until they are inaudible, an edit made at rest
// is smoothed on silence before the next note, and the rest allocates nothing.

#include "tests/engine/EngineTestSupport.h"

#include "engine/BusTable.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rest_test
{
using enginetest::Engine;
using enginetest::Stereo;

namespace
{
constexpr int deviceRate = static_cast<int> (enginetest::deviceRate);

// Module ids.
constexpr int envelope1 = 2;
constexpr int saw = 11;   // oscillator slot 1's analog oscillator
constexpr int mixer = 19;
constexpr int insertBypass[2] = { 28, 40 };
constexpr int singleFilter = 29;
constexpr int filterBypass = 31;
constexpr int vca = 41;
constexpr int lfo1 = 46;
constexpr int masterFirst[3] = { 59, 70, 81 };   // phaser, reverb, echo, ... in each set
constexpr int masterBypass[3] = { 68, 79, 90 };
constexpr int reverb = 1, echo = 2, numMasterKinds = 9;

// Every slot but oscillator 1 and the single filter off, envelope 1 on the
// VCA; reverb in effect slot 1 and a long echo in slot 2. No detune, so
// that every note voice plays a note alike.
void reverbAndEcho (const Engine& e)
{
    e.applyDefaults();
    e.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    e.setting (ZEKSynthesizer::globalDetuneSetting, 0.0f, 0.0f);
    e.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    e.setting (ZEKSynthesizer::masterVolume, 0.8f);
    e.setting (ZEKSynthesizer::presetBpm, 120.0f);

    for (int id = 2; id <= 18; ++id)   // envelopes and oscillators
        e.setActive (id, false);
    for (int id = 20; id <= 42; ++id)   // inserts, filters, feedback
        e.setActive (id, false);
    for (int id = 46; id <= 56; ++id)   // LFOs, sequencers, noise
        e.setActive (id, false);
    for (int b : insertBypass)
        e.setActive (b, true);
    e.setActive (vca, true);

    e.setActive (saw, true);
    e.parameter (saw, "WaveType", 0.25f);
    e.parameter (mixer, "Ch1Level", 0.7f);
    e.setActive (singleFilter, true);
    e.setActive (filterBypass, false);
    e.parameter (singleFilter, "Freq", 0.6f);
    e.setActive (envelope1, true);
    e.parameter (envelope1, "Release", 0.2f);
    ASSERT_NE (e->addConnection (e.id (envelope1), 0, e.id (vca), 1, 0, 1.0f), nullptr);

    for (int set = 0; set < 3; ++set)
    {
        for (int k = 0; k < numMasterKinds; ++k)
            e.setActive (masterFirst[set] + k, false);
        e.setActive (masterBypass[set], true);
    }
    e.setActive (masterBypass[0], false);
    e.setActive (masterFirst[0] + reverb, true);
    e.parameter (masterFirst[0] + reverb, "InputMix", 0.5f);
    e.parameter (masterFirst[0] + reverb, "Size", 0.9f);
    e.setActive (masterBypass[1], false);
    e.setActive (masterFirst[1] + echo, true);
    e.parameter (masterFirst[1] + echo, "InputMix", 0.5f);
    e.parameter (masterFirst[1] + echo, "EchoTime", 0.8f);
    e.parameter (masterFirst[1] + echo, "Feedback", 0.6f);
}

// Renders `count` samples in 32-sample calls and appends them to `out`.
void renderInto (const Engine& e, Stereo& out, int count)
{
    const auto part = e.render (count);
    out.left.insert (out.left.end(), part.left.begin(), part.left.end());
    out.right.insert (out.right.end(), part.right.begin(), part.right.end());
}

// Renders silence until the engine rests (at most `limitSeconds`); the
// samples rendered.
int64_t renderUntilResting (const Engine& e, int limitSeconds)
{
    int64_t rendered = 0;
    while (e->getNumRestingSlices() == 0 && rendered < int64_t { limitSeconds } * deviceRate)
    {
        e.render (3200);
        rendered += 3200;
    }
    return rendered;
}

// Index of the first sample whose magnitude is above zero; -1 when none.
int64_t onset (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return static_cast<int64_t> (i);
    return -1;
}

// Plays a 0.3 s note.
void playAndRelease (const Engine& e)
{
    e.render (32);
    e->noteOn (1, 57, 0.9f);
    e.render (deviceRate * 3 / 10);
    e->noteOff (1, 57, true);
}

// Switches the reverb and the echo off and on: fresh instances.
void freshEffects (const Engine& e)
{
    for (int id : { masterFirst[0] + reverb, masterFirst[1] + echo })
    {
        e.setActive (id, false);
        e.setActive (id, true);
    }
}

//==============================================================================
struct Arrival
{
    const char* name;
    int offset;   // samples after a slice boundary at which the note arrives
};

const Arrival arrivals[] = {
    { "OnASliceBoundary", 0 },
    { "ThirteenSamplesIn", 13 },
    { "OnTheLastSampleOfASlice", 31 },
};

class NoteAfterRest : public ::testing::TestWithParam<Arrival>
{
};

// Renders up to the arrival (counted from the engine's first sample), plays
// the note and renders two seconds.
Stereo noteAt (const Engine& e, int64_t renderedSoFar, int offset)
{
    const auto toBoundary = (32 - renderedSoFar % 32) % 32;
    e.render (static_cast<int> (toBoundary) + offset);
    e->noteOn (1, 60, 0.8f);
    Stereo out;
    renderInto (e, out, 2 * deviceRate);
    return out;
}
} // namespace

TEST_P (NoteAfterRest, RendersAsInAFreshEngineFromTheSameSample)
{
    const auto offset = GetParam().offset;

    // Both engines play the same note first: a note voice keeps its
    // oscillator phase and filter state from note to note. Then one lets the
    // reverb and echo tails run out into the rest and rests on; the other
    // switches its effects off and on at once, as fresh instances.
    constexpr int64_t played = 32 + deviceRate * 3 / 10 + deviceRate;
    Engine tails;
    reverbAndEcho (tails);
    playAndRelease (tails);
    tails.render (deviceRate);   // the note's release
    const auto toRest = renderUntilResting (tails, 60);
    ASSERT_GT (tails->getNumRestingSlices(), 0u) << "never at rest";
    EXPECT_GE (toRest, tails->getRestSpanSamples()) << "at rest before the tails could have ended";
    tails.render (deviceRate * 5);
    const auto afterRest = noteAt (tails, played + toRest + deviceRate * 5, offset);

    Engine fresh;
    reverbAndEcho (fresh);
    playAndRelease (fresh);
    fresh.render (deviceRate);
    freshEffects (fresh);
    const auto freshToRest = renderUntilResting (fresh, 60);
    ASSERT_GT (fresh->getNumRestingSlices(), 0u);
    const auto fromFresh = noteAt (fresh, played + freshToRest, offset);

    ASSERT_GT (enginetest::peak (afterRest.left), 0.05f) << "the note is not heard";
    ASSERT_EQ (afterRest.size(), fromFresh.size());
    for (size_t i = 0; i < afterRest.size(); ++i)
    {
        ASSERT_EQ (afterRest.left[i], fromFresh.left[i]) << "sample " << i;
        ASSERT_EQ (afterRest.right[i], fromFresh.right[i]) << "sample " << i;
    }

    // An engine that renders every slice (its effects are still settling)
    // starts the note on the same sample.
    Engine sounding;
    reverbAndEcho (sounding);
    sounding.render (deviceRate);
    ASSERT_EQ (sounding->getNumRestingSlices(), 0u);
    const auto whole = noteAt (sounding, deviceRate, offset);
    EXPECT_EQ (onset (afterRest.left), onset (whole.left));
    EXPECT_GT (onset (afterRest.left), 0);
}

INSTANTIATE_TEST_SUITE_P (Arrivals, NoteAfterRest, ::testing::ValuesIn (arrivals), testsupport::RowName());

//==============================================================================
TEST (Rest, TailsAreHeardUntilTheyAreInaudible)
{
    Engine e;
    reverbAndEcho (e);
    e.render (32);
    e->noteOn (1, 57, 0.9f);
    e.render (deviceRate / 20);   // a short note: the echoes stand apart
    e->noteOff (1, 57, true);

    // Rendered call by call, so the first resting slice is seen where it is.
    Stereo tail;
    int64_t restStart = -1;
    for (int64_t done = 0; done < int64_t { 60 } * deviceRate && restStart < 0; done += 32)
    {
        renderInto (e, tail, 32);
        if (e->getNumRestingSlices() > 0)
            restStart = done;
    }
    ASSERT_GE (restStart, 0) << "never at rest";

    // The echoes go on for seconds, well above the rest level.
    EXPECT_GT (enginetest::peak (tail.left, 2 * deviceRate, 3 * deviceRate), 1.0e-3f);
    EXPECT_GT (enginetest::peak (tail.left, 4 * deviceRate, 5 * deviceRate), 10.0f * OrvaneSynthesizer::restLevel);

    // Nothing cut: the output fell below -120 dBFS long before the rest and
    // stayed there, and the rest is exact silence.
    int64_t lastAudible = -1;
    for (int64_t i = 0; i < restStart; ++i)
        if (std::abs (tail.left[static_cast<size_t> (i)]) >= OrvaneSynthesizer::restLevel
            || std::abs (tail.right[static_cast<size_t> (i)]) >= OrvaneSynthesizer::restLevel)
            lastAudible = i;
    EXPECT_GT (lastAudible, 5 * deviceRate);
    EXPECT_GE (restStart - lastAudible, e->getRestSpanSamples());

    const auto resting = e.render (deviceRate);
    EXPECT_EQ (enginetest::peak (resting.left), 0.0f);
    EXPECT_EQ (enginetest::peak (resting.right), 0.0f);
    EXPECT_GE (e->getNumRestingSlices(), static_cast<uint64_t> (deviceRate / 32));
}

TEST (Rest, TheProgramVoiceGoesOnAtRest)
{
    Engine e;
    reverbAndEcho (e);
    e.setActive (lfo1, true);
    e.parameter (lfo1, "Rate1", 0.6f);
    renderUntilResting (e, 20);
    ASSERT_GT (e->getNumRestingSlices(), 0u);

    // The LFO's phase (0..256) runs on while every slice rests.
    const auto restingBefore = e->getNumRestingSlices();
    float lowest = 1.0e9f, highest = -1.0e9f;
    for (int k = 0; k < 200; ++k)
    {
        e.render (320);
        const float phase = e->getPublishedValue (BusChannel::programLfoPhase (1), 1);
        lowest = std::min (lowest, phase);
        highest = std::max (highest, phase);
    }
    EXPECT_EQ (e->getNumRestingSlices() - restingBefore, 200u * 10u);
    EXPECT_GT (highest - lowest, 100.0f);
}

TEST (Rest, AnEditAtRestIsSmoothedOnSilenceBeforeTheNextRest)
{
    Engine e;
    reverbAndEcho (e);
    renderUntilResting (e, 20);
    ASSERT_GT (e->getNumRestingSlices(), 0u);

    e.parameter (masterFirst[0] + reverb, "InputMix", 0.9f);
    const auto before = e->getNumRestingSlices();
    e.render (static_cast<int> (OrvaneSynthesizer::settleSeconds * deviceRate) - 3200);
    EXPECT_EQ (e->getNumRestingSlices(), before) << "rested before the edit settled";
    e.render (6400);
    EXPECT_GT (e->getNumRestingSlices(), before);
}

TEST (Rest, GoingToRestAndLeavingItAllocatesNothing)
{
    Engine e;
    reverbAndEcho (e);
    playAndRelease (e);

    // Rendered as the audio thread does, into buffers of its own.
    float left[256] {}, right[256] {};
    float* channels[2] = { left, right };
    const AudioThreadMarker audioThread;
    const testsupport::ScopedAllocationCount allocations;
    int64_t toRest = 0;
    for (; e->getNumRestingSlices() == 0 && toRest < int64_t { 60 } * deviceRate; toRest += 256)
        e->render (channels, 256);
    const auto resting = e->getNumRestingSlices();
    e->noteOn (1, 60, 0.8f);
    float peak = 0.0f;
    for (int k = 0; k < 20; ++k)
    {
        e->render (channels, 256);
        peak = std::max (peak, std::abs (left[0]));
    }
    const auto count = allocations.count();

    EXPECT_GT (resting, 0u);
    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (count, 0u);
}
} // namespace rest_test
