// Note voices render in groups that share one connection layout and one set
// of switches. A voice whose wiring or switches differ from the others' must
// leave their group, and a voice that differs only in an amount stays in it;
// either way every voice renders what it renders alone.

#include "tests/engine/EngineTestSupport.h"

#include "framework/EngineLock.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace voice_groups_test
{
using enginetest::Engine;

namespace
{
constexpr int numVoices = 8;
constexpr int envelope1 = 2, envelope2 = 3;
constexpr int analog1 = 11, analog2 = 12;
constexpr int singleFilter = 29, filterBypass = 31, vca = 41;

// Two sawtooths through the single filter, both envelopes on, the first on
// the VCA and the second on the second oscillator's pitch.
void twoSawtooths (const Engine& engine)
{
    engine.applyDefaults();
    engine.setting (ZEKSynthesizer::voicePolyphony, static_cast<float> (numVoices));
    engine.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 0.8f);
    for (int id : { analog1, analog2, envelope1, envelope2, singleFilter })
        engine.setActive (id, true);
    engine.setActive (filterBypass, false);
    for (int bypass : { 28, 40, 68, 79, 90 })   // the insert and master slots
        engine.setActive (bypass, true);
    engine.parameter (analog1, "WaveType", 0.25f);
    engine.parameter (analog2, "WaveType", 0.25f);
    engine->addConnection (engine.id (envelope1), 0, engine.id (vca), 1, 0, 1.0f);
    engine->addConnection (engine.id (envelope2), 0, engine.id (analog2), 0, 0, 0.3f);
}

// What makes one note voice differ from the others, made in that voice only.
struct Difference
{
    const char* name;
    int voice;
    bool leavesTheGroup;
    std::function<void (const Engine&, OrvaneSynthesizerVoice&)> make;
};

void PrintTo (const Difference& difference, std::ostream* out) { *out << difference.name; }

// The second envelope also on the filter's cutoff: a connection the others
// do not have.
void extraConnection (const Engine& engine, OrvaneSynthesizerVoice& voice)
{
    const EngineLock::ScopedLockType lock (engine->getEngineLock());
    const auto id = voice.addConnection (engine.id (envelope2), 0, engine.id (singleFilter), 1);
    ASSERT_GE (id, 0);
    voice.setConnectionAmount (id, 0.8f);
}

// The second oscillator switched off.
void oscillatorOff (const Engine& engine, OrvaneSynthesizerVoice& voice)
{
    const EngineLock::ScopedLockType lock (engine->getEngineLock());
    voice.setModuleActive (engine.id (analog2), 0);
}

// Its pitch connection at another amount: the same wiring.
void otherAmount (const Engine& engine, OrvaneSynthesizerVoice& voice)
{
    const auto& records = engine->getConnectionRecords();
    ASSERT_EQ (records.size(), 2);
    voice.setConnectionAmount (records[1]->connectionId, 0.9f);
}

const Difference differences[] = {
    { "ExtraConnection", 3, true, extraConnection },
    { "OscillatorSwitchedOff", 5, true, oscillatorOff },
    { "OtherAmount", 6, false, otherAmount },
};

struct Render
{
    std::vector<float> out;
    std::vector<std::set<int>> groups;   // the voices of each group of the last slice
};

// Eight notes into the eight voices, the difference made once they sound,
// then two seconds of slices with a release halfway.
Render play (int maxGroupSize, const Difference* difference)
{
    Engine engine = Engine::withFactoryWavetables();
    twoSawtooths (engine);
    engine->setMaxVoiceGroupSize (maxGroupSize);

    for (int k = 0; k < numVoices; ++k)
        engine->noteOn (1, 40 + 3 * k, 0.5f + 0.05f * static_cast<float> (k));
    Render result;
    const auto start = engine.render (64);
    result.out = start.left;

    if (difference != nullptr)
    {
        auto* voice = engine.voice (difference->voice);
        EXPECT_GE (voice->note, 0) << "voice " << difference->voice << " does not play";
        difference->make (engine, *voice);
    }

    for (int slice = 0; slice < 3000; ++slice)
    {
        if (slice == 1500)
            for (int k = 0; k < numVoices; k += 2)
                engine->noteOff (1, 40 + 3 * k, true);
        const auto part = engine.render (32);
        result.out.insert (result.out.end(), part.left.begin(), part.left.end());
        result.out.insert (result.out.end(), part.right.begin(), part.right.end());
        if (slice == 100)
            for (int g = 0; g < OrvaneSynthesizer::TestSeam::numVoiceGroups (*engine); ++g)
            {
                std::set<int> members;
                for (int m = 0; m < OrvaneSynthesizer::TestSeam::voiceGroupSize (*engine, g); ++m)
                    members.insert (OrvaneSynthesizer::TestSeam::voiceGroupMember (*engine, g, m));
                result.groups.push_back (members);
            }
    }
    return result;
}

class VoiceGroups : public ::testing::TestWithParam<Difference> {};
} // namespace

TEST_P (VoiceGroups, AVoiceThatDiffersRendersAsItWouldAlone)
{
    const auto& difference = GetParam();
    const auto grouped = play (numVoices, &difference);
    const auto alone = play (1, &difference);
    const auto same = play (numVoices, nullptr);

    // The groups: one for all but the voice that differs, or one for all.
    std::set<int> all;
    for (int v = 0; v < numVoices; ++v)
        all.insert (v);
    std::vector<std::set<int>> expected;
    if (difference.leavesTheGroup)
    {
        all.erase (difference.voice);
        expected = { all, { difference.voice } };
    }
    else
    {
        expected = { all };
    }
    std::sort (expected.begin(), expected.end());
    auto groups = grouped.groups;
    std::sort (groups.begin(), groups.end());
    EXPECT_EQ (groups, expected);
    EXPECT_EQ (alone.groups.size(), static_cast<std::size_t> (numVoices));

    // The difference is heard, and grouping changes no bit of it.
    ASSERT_EQ (grouped.out.size(), alone.out.size());
    EXPECT_GT (enginetest::peak (grouped.out), 1.0e-3f);
    EXPECT_NE (grouped.out, same.out) << "the difference changes nothing: the test proves nothing";
    for (std::size_t i = 0; i < grouped.out.size(); ++i)
        if (std::memcmp (&grouped.out[i], &alone.out[i], sizeof (float)) != 0)
            FAIL() << "first difference at value " << i << ": " << grouped.out[i] << " grouped, " << alone.out[i] << " alone";
}

INSTANTIATE_TEST_SUITE_P (Differences, VoiceGroups, ::testing::ValuesIn (differences),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace voice_groups_test
