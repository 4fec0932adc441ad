// The built Orvane2.lv2 in JUCE's own LV2 hosting, inside the test process.
// An LV2 host knows a parameter's value only from what it wrote and from the
// plug-in's patch:Set messages: whatever changes the sound without the host
// (a restored state, the sound a new instance starts with, a preset the
// plug-in loads) must reach the host's own view of the parameters.

#include "tests/app/plugin/HostSounds.h"
#include "tests/app/plugin/LearnOverlayProbe.h"
#include "tests/app/plugin/StateRestoreRows.h"
#include "tests/support/RowName.h"
#include "tests/support/SameRender.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr int numParameters = 650;
constexpr int testToneIndex = 649;     // a switch of the moment, not kept with the sound
constexpr int masterVolume = 566;
constexpr int presetTempo = 637;

// A fixed pump: the host calls that follow wait for nothing in particular.
void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// JUCE's LV2 hosting with the bundle of the build loaded.
class Lv2Host
{
public:
    Lv2Host()
    {
        const juce::File bundle (ORVANE_LV2_BUNDLE);
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, ORVANE_LV2_URI);
        if (types.size() == 1)
            description = *types[0];
    }

    bool found() const { return description.fileOrIdentifier == ORVANE_LV2_URI; }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int maxBlock = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, maxBlock, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay (rate, maxBlock);
        return instance;
    }

private:
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
};

// The host's parameters by the plug-in's parameter index: the host lists
// them in an order of its own, a bypass switch among them, each with the id
// "des:" and its property's URI. Null where the host has none.
std::vector<juce::AudioProcessorParameter*> byIndex (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> result ((size_t) numParameters, nullptr);
        const juce::String prefix = "des:" + juce::String (ORVANE_LV2_URI) + ":p";
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto id = hosted->getParameterID();
            const auto digits = id.substring (prefix.length());
            if (id.startsWith (prefix) && digits.isNotEmpty() && digits.containsOnly ("0123456789"))
            {
                const int index = digits.getIntValue();
                if (juce::isPositiveAndBelow (index, numParameters))
                    result[(size_t) index] = parameter;
            }
        }
    return result;
}

// One block through the plug-in: what the host wrote goes in, what the
// plug-in tells comes out into the host's parameters.
void runBlock (juce::AudioPluginInstance& plugin, const juce::MidiBuffer& events = {}, int size = 256)
{
    juce::AudioBuffer<float> buffer (2, size);
    buffer.clear();
    juce::MidiBuffer midi (events);
    plugin.processBlock (buffer, midi);
}

// Runs blocks (and the message loop) until the condition holds, for up to 5 s.
bool runUntil (juce::AudioPluginInstance& plugin, const std::function<bool()>& condition)
{
    for (int i = 0; i < 250; ++i)
    {
        runBlock (plugin);
        if (condition())
            return true;
        pumpFor (20);
    }
    return condition();
}

// A library preset: the blank sound with the given master volume and tempo.
struct LibraryPreset
{
    LibraryPreset (const juce::String& name, double volume, double bpm)
    {
        auto preset = juce::parseXML (juce::File (ORVANE_BLANK_PRESET_XML));
        if (preset == nullptr)
            return;
        for (auto* module : preset->getChildWithTagNameIterator ("module"))
            if (module->getStringAttribute ("name") == "SynthesizerModule")
            {
                module->setAttribute ("MasterVolume", volume);
                module->setAttribute ("PresetBpm", bpm);
            }
        testsounds::nameAsLibraryPreset (*preset, name);
        file = hostsounds::productFolder().getChildFile ("Presets/User/" + name + ".op2");
        file.getParentDirectory().createDirectory();
        const auto stored = testsounds::storedForm (*preset);
        ok = file.replaceWithData (stored.getData(), stored.getSize());
    }

    ~LibraryPreset() { file.deleteFile(); }

    juce::File file;
    bool ok = false;
};

class Lv2InJuceHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (host.found()) << "the bundle was not found at " << ORVANE_LV2_BUNDLE; }

    Lv2Host host;
};
} // namespace

//==============================================================================
// Values turned through the host on one instance, kept in its state and
// restored into a fresh one: the fresh instance's host shows every one of
// them, not the values it started with.
TEST_F (Lv2InJuceHost, ARestoredStateShowsEveryValueInTheHost)
{
    auto a = host.instantiate();
    ASSERT_NE (a, nullptr);
    const auto parametersA = byIndex (*a);
    ASSERT_EQ (std::count (parametersA.begin(), parametersA.end(), nullptr), 0);

    std::vector<float> values ((size_t) numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        values[(size_t) i] = parametersA[(size_t) i]->getValue() < 0.5f ? 0.75f : 0.25f;
        parametersA[(size_t) i]->setValueNotifyingHost (values[(size_t) i]);
    }
    runBlock (*a);
    runBlock (*a);
    juce::MemoryBlock state;
    a->getStateInformation (state);
    a.reset();

    auto b = host.instantiate();
    ASSERT_NE (b, nullptr);
    const auto parametersB = byIndex (*b);
    ASSERT_EQ (std::count (parametersB.begin(), parametersB.end(), nullptr), 0);
    b->setStateInformation (state.getData(), (int) state.getSize());
    const auto shown = [&] (int i) { return parametersB[(size_t) i]->getValue(); };
    EXPECT_TRUE (runUntil (*b, [&] { return std::abs (shown (masterVolume) - values[masterVolume]) < 1.0e-4f; }));

    int same = 0;
    for (int i = 0; i < numParameters; ++i)
        if (i != testToneIndex)
        {
            EXPECT_NEAR (shown (i), values[(size_t) i], 1.0e-4f) << "index " << i << " " << parametersB[(size_t) i]->getName (64);
            same += std::abs (shown (i) - values[(size_t) i]) <= 1.0e-4f;
        }
    EXPECT_EQ (same, numParameters - 1);
}

// A new instance starts with its library's first preset: its host shows that
// sound's values, not the ones the bundle's description gives.
TEST_F (Lv2InJuceHost, ANewInstanceShowsTheSoundItStartedWith)
{
    const LibraryPreset preset ("Loud and slow", 0.8, 100.0);
    ASSERT_TRUE (preset.ok);

    auto plugin = host.instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = byIndex (*plugin);
    auto* volume = parameters[masterVolume];
    auto* tempo = parameters[presetTempo];
    ASSERT_TRUE (volume != nullptr && tempo != nullptr);
    EXPECT_TRUE (runUntil (*plugin, [&] { return std::abs (volume->getValue() - 0.8f) < 1.0e-4f; }));
    EXPECT_NEAR (volume->getValue(), 0.8f, 1.0e-4f);
    EXPECT_NEAR (tempo->getValue(), 100.0f / 320.0f, 1.0e-4f);
}

// A program change makes the plug-in load another preset of its library:
// the host shows the new sound's values.
TEST_F (Lv2InJuceHost, APresetTheInstanceLoadsReachesTheHost)
{
    const LibraryPreset first ("A first", 0.8, 100.0);
    const LibraryPreset second ("B second", 0.2, 200.0);
    ASSERT_TRUE (first.ok && second.ok);

    auto plugin = host.instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = byIndex (*plugin);
    auto* volume = parameters[masterVolume];
    auto* tempo = parameters[presetTempo];
    ASSERT_TRUE (volume != nullptr && tempo != nullptr);
    ASSERT_TRUE (runUntil (*plugin, [&] { return std::abs (volume->getValue() - 0.8f) < 1.0e-4f; }));

    juce::MidiBuffer programChange;
    programChange.addEvent (juce::MidiMessage::programChange (1, 1), 0);
    runBlock (*plugin, programChange);
    EXPECT_TRUE (runUntil (*plugin, [&] { return std::abs (volume->getValue() - 0.2f) < 1.0e-4f; }))
        << "the host still shows " << volume->getValue();
    EXPECT_NEAR (tempo->getValue(), 200.0f / 320.0f, 1.0e-4f);
}

//==============================================================================
// A new instance plays exactly like a new instance given the first one's
// state, from the first note on.
namespace
{
class Lv2InJuceHostFreshInstance : public Lv2InJuceHost, public ::testing::WithParamInterface<hostsounds::FreshCase> {};
} // namespace

TEST_P (Lv2InJuceHostFreshInstance, PlaysBitForBitLikeAnInstanceGivenItsState)
{
    const auto [sound, scoreIndex, rate] = GetParam();
    const auto& score = hostsounds::scores()[(size_t) scoreIndex];
    const hostsounds::LibrarySound library (sound);
    ASSERT_TRUE (library.isReady());

    juce::MemoryBlock state;
    std::vector<float> fresh, restored;
    {
        auto a = host.instantiate (rate);
        ASSERT_NE (a, nullptr);
        a->getStateInformation (state);
        fresh = hostsounds::play (*a, score, rate);
    }
    {
        auto b = host.instantiate (rate);
        ASSERT_NE (b, nullptr);
        b->setStateInformation (state.getData(), (int) state.getSize());
        pumpFor (20);
        restored = hostsounds::play (*b, score, rate);
    }

    testsupport::expectSameSoundingRender (fresh, restored, rate);
}

// Every sound at both rates, the scores taken in turn: the VST3 host's table
// has every combination, this one the LV2 wrapper's own path for each.
INSTANTIATE_TEST_SUITE_P (Table, Lv2InJuceHostFreshInstance, ::testing::ValuesIn (hostsounds::freshCases (false)),
                          hostsounds::freshCaseName);

// In learn mode the filter knob's overlay shows the controller mapped to it,
// however the instance got the mapping: learned in the open editor, from the
// shared mapping file or from the preset it started with.
class Lv2InJuceHostLearnOverlay : public Lv2InJuceHost, public ::testing::WithParamInterface<learnoverlay::Case> {};

TEST_P (Lv2InJuceHostLearnOverlay, TheFilterKnobShowsItsController)
{
    const learnoverlay::Setting setting (GetParam().source);
    ASSERT_TRUE (setting.isReady());
    auto plugin = host.instantiate();
    ASSERT_NE (plugin, nullptr);
    learnoverlay::expectControllerShown (*plugin, GetParam().source);
}

INSTANTIATE_TEST_SUITE_P (Sources, Lv2InJuceHostLearnOverlay, ::testing::ValuesIn (learnoverlay::cases()),
                          testsupport::RowName());

//==============================================================================
// A project's state restores its sound whatever became of its preset.
namespace
{
class Lv2InJuceHostProjectState : public Lv2InJuceHost, public ::testing::WithParamInterface<staterestore::Row> {};
} // namespace

TEST_P (Lv2InJuceHostProjectState, PlaysTheSavedSoundUnderItsNameAndLeavesTheLibrary)
{
    staterestore::restoreThroughHost (GetParam(), [this] { return host.instantiate (staterestore::rate); },
                                      [] { pumpFor (20); });
}

INSTANTIATE_TEST_SUITE_P (Rows, Lv2InJuceHostProjectState, ::testing::ValuesIn (staterestore::rows()),
                          testsupport::RowName());
