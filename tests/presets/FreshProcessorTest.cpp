// A processor just made plays exactly like a processor given the first one's
// state: the sound a new instance starts with is the sound its own state
// restores, from the first note on, bit for bit, whether the state comes
// before the host prepares the processor for its rate or after.

#include "app/OrvaneAudioProcessor.h"
#include "framework/ZEKFolders.h"
#include "presets/OrvanePresetManager.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/FactoryWavetableCopy.h"
#include "tests/support/PlayScore.h"
#include "tests/support/SameRender.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fresh_processor_test
{
using namespace librarytest;
using testsounds::Sound;

namespace
{
// Each score ends 0.15 s after its last note-off.
using testsupport::Score;

const std::vector<Score>& scores()
{
    static const std::vector<Score> all {
        { "OneNote", { { 48, 0.05, 0.45 } }, 0.6 },
        { "NoteAtTheFirstSample", { { 60, 0.0, 0.4 } }, 0.55 },
        { "OverlappingNotes", { { 48, 0.02, 0.4 }, { 55, 0.1, 0.45 }, { 64, 0.2, 0.5 } }, 0.65 },
        { "SequentialNotes", { { 50, 0.0, 0.15 }, { 57, 0.15, 0.3 }, { 62, 0.3, 0.45 } }, 0.6 },
    };
    return all;
}

struct Case
{
    Sound sound;
    int score;
    double rate;
    bool restoredAfterPrepare;   // a host may hand over the state before or after it prepares
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (auto sound : { Sound::blank, Sound::light, Sound::heavy, Sound::everyOscillator })
        for (int score = 0; score < (int) scores().size(); ++score)
        {
            all.push_back ({ sound, score, 44100.0, false });
            all.push_back ({ sound, score, 96000.0, false });
            all.push_back ({ sound, score, 96000.0, true });
        }
    return all;
}

std::vector<float> play (OrvaneAudioProcessor& processor, const Score& score, double rate)
{
    processor.prepareToPlay (rate, 256);
    auto out = testsupport::play (processor, score, rate);
    processor.releaseResources();
    return out;
}

juce::String currentName (RealProcessor& processor)
{
    auto* current = processor.library().getCurrentPreset();
    return current != nullptr ? current->name : juce::String ("<none>");
}
} // namespace

class FreshProcessor : public ::testing::TestWithParam<Case>
{
public:
    // The wavetable oscillators of the sounds play the factory tables; the
    // engine reads them from the process's own application folders.
    static void SetUpTestSuite()
    {
        juce::String error;
        ASSERT_TRUE (testsupport::writeFactoryWavetables (ZEKFolders::getInstance()->wavetablesFolder, error)) << error;
    }

    static void TearDownTestSuite()
    {
        ZEKFolders::getInstance()->wavetablesFolder.deleteRecursively();
    }
};

TEST_P (FreshProcessor, PlaysBitForBitLikeAProcessorGivenItsState)
{
    const auto [sound, scoreIndex, rate, restoredAfterPrepare] = GetParam();
    const auto& score = scores()[(size_t) scoreIndex];

    // The sound is the library's only preset, so a new processor loads it;
    // the blank sound is what a processor with an empty library starts.
    testsupport::TempFolder root;
    const juce::String name (testsounds::nameOf (sound));
    if (sound != Sound::blank)
    {
        auto preset = OrvanePresetManager::createBlankPresetDocument();
        ASSERT_NE (preset, nullptr);
        testsounds::shape (*preset, sound);
        testsounds::nameAsLibraryPreset (*preset, name);
        const auto file = root.getFile().getChildFile ("Presets/User/" + name + ".op2");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        const auto stored = testsounds::storedForm (*preset);
        ASSERT_TRUE (file.replaceWithData (stored.getData(), stored.getSize()));
    }

    juce::MemoryBlock state;
    std::vector<float> fresh, restored;
    {
        RealProcessor processor (root.getFile());
        ASSERT_EQ (currentName (processor), sound == Sound::blank ? juce::String ("untitled") : name);
        processor->getStateInformation (state);
        fresh = play (*processor, score, rate);
    }
    {
        RealProcessor processor (root.getFile());
        if (restoredAfterPrepare)
            processor->prepareToPlay (rate, 256);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        restored = play (*processor, score, rate);
    }

    testsupport::expectSameSoundingRender (fresh, restored, rate);
}

INSTANTIATE_TEST_SUITE_P (Table, FreshProcessor, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          {
                              return juce::String (testsounds::nameOf (info.param.sound)).toStdString() + "_"
                                     + scores()[(size_t) info.param.score].name + "_"
                                     + std::to_string ((int) (info.param.rate / 1000.0 + 0.5)) + "kHz"
                                     + (info.param.restoredAfterPrepare ? "_RestoredAfterPrepare" : "");
                          });
} // namespace fresh_processor_test
