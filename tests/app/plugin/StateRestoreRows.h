#pragma once

// A host project's state restored into a new instance whose library is not
// the one the state was saved with: its preset's file or bank gone, another
// preset's file gone, the bank read-only, another machine's library, a copied
// file carrying the preset's UID. The state holds the whole sound, so the
// instance plays it in every row, under the state's name; whether the
// preset is a library one or a new, never saved one depends on the row; the
// library's files stay as they were. The VST3 and LV2 host tests run the
// same rows through their hosts.

#include "tests/app/plugin/HostSounds.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"
#include "tests/support/SameRender.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace staterestore
{
using testsounds::Sound;

enum class Change
{
    none,
    itsFileRemoved,          // while the instance runs: its record is stale
    itsBankRemoved,          // before the instance starts
    anotherFileRemoved,      // while the instance runs
    itsBankReadOnly,         // while the instance starts and restores
    anotherLibrary,          // another machine: "Pad One" of its own, another UID
    aCopyCarriesItsUid       // "Keys Four" was made from a copy of Pad One's file
};

struct Row
{
    const char* name;
    Change change;
    bool restoresAsNew;   // a new, never saved preset named after the state
};

inline void PrintTo (const Row& row, std::ostream* out) { *out << row.name; }

inline const std::vector<Row>& rows()
{
    static const std::vector<Row> all {
        { "its_record_present", Change::none, false },
        { "its_file_removed", Change::itsFileRemoved, true },
        { "its_bank_removed", Change::itsBankRemoved, true },
        { "another_presets_file_removed", Change::anotherFileRemoved, false },
        { "its_bank_read_only", Change::itsBankReadOnly, false },
        { "state_from_another_library", Change::anotherLibrary, true },
        { "a_copied_file_carries_its_uid", Change::aCopyCarriesItsUid, false },
    };
    return all;
}

constexpr const char* savedName = "Pad One";
constexpr const char* otherName = "Keys Four";   // sorts first: a new instance starts with it
constexpr double rate = 48000.0;

inline juce::File presetsFolder() { return hostsounds::productFolder().getChildFile ("Presets"); }
inline juce::File padFile() { return presetsFolder().getChildFile ("Pads/Pad One.op2"); }
inline juce::File keysFile() { return presetsFolder().getChildFile ("Keys/Keys Four.op2"); }

// Writes a library preset of `sound` under `name`, with `uid` when given.
inline bool writePreset (const juce::File& file, const juce::String& name, Sound sound, const juce::String& uid = {})
{
    auto preset = juce::parseXML (juce::File (ORVANE_BLANK_PRESET_XML));
    if (preset == nullptr)
        return false;
    testsounds::shape (*preset, sound);
    testsounds::nameAsLibraryPreset (*preset, name);
    if (uid.isNotEmpty())
        preset->getChildByName ("info")->setAttribute ("UID", uid);
    file.getParentDirectory().createDirectory();
    const auto stored = testsounds::storedForm (*preset);
    return file.replaceWithData (stored.getData(), stored.getSize());
}

inline juce::String uidOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    auto document = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    auto* info = document != nullptr ? document->getChildByName ("info") : nullptr;
    return info != nullptr ? info->getStringAttribute ("UID") : juce::String();
}

// The processor state inside a host's state, wherever the host keeps it: as
// base-64 text ("<size>.<characters>") in the VST3 component's XML or in the
// LV2 state's Turtle.
inline std::unique_ptr<juce::XmlElement> processorStateIn (const juce::MemoryBlock& hostState)
{
    // Bytes, not a juce::String: the VST3 state's own header holds zeros.
    const std::string text (static_cast<const char*> (hostState.getData()), hostState.getSize());
    const std::string base64 ("+.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const auto isBase64 = [&base64] (char c) { return c != 0 && base64.find (c) != std::string::npos; };
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (! std::isdigit ((unsigned char) text[i]) || (i > 0 && isBase64 (text[i - 1])))
            continue;
        size_t end = i;
        while (end < text.size() && isBase64 (text[end]))
            ++end;
        juce::MemoryBlock block;
        if (block.fromBase64Encoding (juce::String (text.substr (i, end - i))))
            if (auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                state != nullptr && state->hasTagName ("stateinfo"))
                return state;
        i = end;
    }
    return {};
}

using Instantiate = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

// One row: an instance saves its project with "Pad One" (the light sound);
// the library then changes (Pad One's file saved over with another sound,
// "Keys Four" added, and the row's change); a new instance restores the
// project's state and plays.
inline void restoreThroughHost (const Row& row, const Instantiate& instantiate,
                                const std::function<void()>& settle)
{
    const auto& score = hostsounds::scores()[2];
    presetsFolder().deleteRecursively();
    const auto wavetables = hostsounds::installWavetables();
    ASSERT_TRUE (wavetables.has_value() && writePreset (padFile(), savedName, Sound::light));
    const auto padUid = uidOf (padFile());

    juce::MemoryBlock project;
    std::vector<float> saved;
    {
        auto a = instantiate();
        ASSERT_NE (a, nullptr);
        a->getStateInformation (project);
        saved = hostsounds::play (*a, score, rate);
    }

    // Since the save: Pad One saved over with another sound, Keys Four added.
    ASSERT_TRUE (writePreset (padFile(), savedName, Sound::heavy, padUid));
    ASSERT_TRUE (writePreset (keysFile(), otherName, Sound::everyOscillator,
                              row.change == Change::aCopyCarriesItsUid ? padUid : juce::String()));
    bool changed = true;
    std::optional<testsupport::ReadOnlyFolder> readOnly;
    switch (row.change)
    {
        case Change::itsBankRemoved: changed = padFile().getParentDirectory().deleteRecursively(); break;
        case Change::anotherLibrary: changed = writePreset (padFile(), savedName, Sound::heavy, juce::Uuid().toString()); break;
        case Change::itsBankReadOnly:
            readOnly.emplace (padFile().getParentDirectory());
            if (! readOnly->isReal())
                GTEST_SKIP() << "the bank cannot be made read-only here: " << readOnly->whyNot();
            break;
        default: break;
    }
    ASSERT_TRUE (changed);

    auto b = instantiate();
    ASSERT_NE (b, nullptr);
    // While it runs: its library has read them.
    if (row.change == Change::itsFileRemoved)
        changed = padFile().deleteFile();
    if (row.change == Change::anotherFileRemoved)
        changed = keysFile().deleteFile();
    ASSERT_TRUE (changed);
    const auto library = testsupport::folderContents (presetsFolder());

    b->setStateInformation (project.getData(), (int) project.getSize());
    settle();   // what the host hands over after the restore
    const auto restored = hostsounds::play (*b, score, rate);
    juce::MemoryBlock after;
    b->getStateInformation (after);
    b.reset();
    readOnly.reset();

    testsupport::expectSameSoundingRender (saved, restored, rate);
    const auto state = processorStateIn (after);
    ASSERT_NE (state, nullptr);
    auto* preset = state->getChildByName ("Orvane_Preset");
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getChildByName ("info")->getStringAttribute ("name"), savedName);
    EXPECT_EQ (state->getIntAttribute ("currentprogramunsaved"), row.restoresAsNew ? 1 : 0);
    EXPECT_TRUE (testsupport::folderContents (presetsFolder()) == library) << "the library's files changed";
    presetsFolder().deleteRecursively();
    wavetables->deleteRecursively();
}
} // namespace staterestore
