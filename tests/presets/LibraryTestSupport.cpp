/*
 * Helpers for the preset library's tests that write preset files into a temporary application
 * root, start a library or a real audio processor over it, and read back what happened.
 * documentText builds a single-line preset document, and writePreset parses it and stores it as an
 * XML blob under Presets/<bank>/. Started, CodeLog and switchesOf report names, notification codes
 * and flags. treeOf fingerprints a folder, and FailingWrites makes the atomic writer fail. A
 * global gtest environment moves HOME and XDG_DATA_HOME into per-process folders before any test
 * runs.
 */
#include "tests/presets/LibraryTestSupport.h"

#include "app/OrvaneAudioProcessor.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "presets/PresetFiles.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/app/StandInPresetManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace librarytest
{
namespace
{
// Each test process gets its own home and data folders before any test
// runs: the audio processor's settings and mapping files, and anything a bad
// name could reach, stay in the process's own temporary folders.
class ProcessFoldersEnvironment : public ::testing::Environment
{
public:
    // Runs once before the first test; the last setenv argument 1 replaces any value already set.
    void SetUp() override
    {
        folder = std::make_unique<testsupport::TempFolder>();
        const auto home = folder->getFile().getChildFile ("home");
        const auto data = folder->getFile().getChildFile ("data");
        home.createDirectory();
        data.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { folder.reset(); }

private:
    std::unique_ptr<testsupport::TempFolder> folder;
};

// The namespace-scope initializer registers the environment before the tests run; gtest takes
// ownership of the pointer.
[[maybe_unused]] auto* const foldersEnvironment = ::testing::AddGlobalTestEnvironment (new ProcessFoldersEnvironment());

// Each byte is xored into the hash, which is then multiplied by the fixed prime; a different start
// value gives uidFor a second hash of the same bytes.
uint64_t fnv1a (const void* data, size_t size, uint64_t hash = 14695981039346656037ull)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Fixed width of 16 digits, e.g. 31 becomes 000000000000001f.
juce::String hex64 (uint64_t value)
{
    return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16);
}

bool failEveryWrite (presetfiles::WriteStep)
{
    return true;
}
} // namespace

// Two hashes of the UTF-8 bytes with different start values, joined as 32 hex digits, so equal
// names give equal UIDs.
juce::String uidFor (const juce::String& name)
{
    const auto* text = name.toRawUTF8();
    const auto size = std::strlen (text);
    return hex64 (fnv1a (text, size)) + hex64 (fnv1a (text, size, 0x9e3779b97f4a7c15ull));
}

juce::String documentText (const Preset& preset, const juce::String& nameForUid)
{
    juce::XmlElement document ("Orvane_Preset");

    if (preset.writeInfo)
    {
        auto* info = document.createNewChildElement ("info");
        info->setAttribute ("name", preset.infoName.isNotEmpty() ? preset.infoName : nameForUid);
        if (preset.writeUid)
            info->setAttribute ("UID", preset.uid.isNotEmpty() ? preset.uid : uidFor (nameForUid));
        info->setAttribute ("version", preset.version);
        info->setAttribute ("Author", preset.author);
        info->setAttribute ("Note", preset.note);
        for (const auto& tag : preset.tags)
            info->createNewChildElement ("characteristics")->setAttribute ("filter", tag);
    }

    if (preset.fullSound)
    {
        const auto blank = OrvanePresetManager::createBlankPresetDocument();
        // Every child but the blank preset's info is deep-copied, so the written info is the only
        // one; only the AdsrEnvelope module numbered 1 takes the preset's attack.
        for (auto* child : blank->getChildIterator())
        {
            if (child->hasTagName ("info"))
                continue;
            auto* copy = new juce::XmlElement (*child);
            if (copy->hasTagName ("module") && copy->getStringAttribute ("name") == "AdsrEnvelope"
                && copy->getStringAttribute ("number") == "1")
                copy->setAttribute ("Attack", preset.attack);
            document.addChildElement (copy);
        }
    }
    else
    {
        auto* module = document.createNewChildElement ("module");
        module->setAttribute ("name", "AdsrEnvelope");
        module->setAttribute ("type", "Voice");
        module->setAttribute ("number", 1);
        module->setAttribute ("usesubpreset", 0);
        module->setAttribute ("Attack", preset.attack);
    }

    auto text = document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // extra goes in unescaped before the closing root tag, so it is parsed as further children.
    if (preset.extra.isNotEmpty())
        text = text.replace ("</Orvane_Preset>", preset.extra + "</Orvane_Preset>");
    return text;
}

juce::File writePreset (const juce::File& root, const juce::String& bank, const juce::String& fileName,
                        const Preset& preset)
{
    // Joined as text: getChildFile would take "~x" for the home folder.
    const juce::File file (root.getFullPathName() + "/Presets/" + bank + "/" + fileName);
    // The UID seed is bank/fileName, so one file name in two banks gets two UIDs.
    const auto text = documentText (preset, bank + "/" + fileName);
    // Parsing back needs extra to be well formed; on failure the test fails and an empty block is
    // written.
    const auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr) << text;
    juce::MemoryBlock block;
    if (element != nullptr)
        writeXmlBlob (*element, block);
    EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (file.replaceWithData (block.getData(), block.getSize())) << file.getFullPathName();
    return file;
}

//==============================================================================
presettest::ProcessorOptions startedOptions (const juce::File& root, const juce::File& wavetables)
{
    // synchronous false selects the store's queued delivery.
    presettest::ProcessorOptions options;
    options.midiRoot = root;
    options.wavetables = wavetables;
    options.synchronous = false;
    return options;
}

Started::Started (const juce::File& root, const juce::File& wavetables)
    : library (root, startedOptions (root, wavetables), true)
{
}

juce::StringArray Started::names()
{
    juce::StringArray list;
    for (auto* record : library->getPresets())
        list.add (record->name);
    return list;
}

juce::StringArray Started::filteredNames()
{
    juce::StringArray list;
    for (int i = 0; i < library->getNumFilteredPresets(); ++i)
        list.add (library->getFilteredPreset (i)->name);
    return list;
}

juce::String Started::currentName()
{
    auto* current = library->getCurrentPreset();
    return current != nullptr ? current->name : juce::String ("<none>");
}

// First match on both bank and name in list order, -1 when none, e.g. a name present only in
// another bank.
int Started::indexOf (const juce::String& bank, const juce::String& name)
{
    const auto& presets = library->getPresets();
    for (int i = 0; i < presets.size(); ++i)
        if (presets[i]->bank == bank && presets[i]->name == name)
            return i;
    return -1;
}

//==============================================================================
void CodeLog::presetManagerChanged (int code, int)
{
    // Read inside the notification, so each Call shows the current record at the moment that code
    // was sent; onCode then finds this call already recorded.
    auto* current = manager.getCurrentPreset();
    calls.push_back ({ code, current != nullptr ? current->name : juce::String ("<none>"), manager.isCurrentPresetNew() });
    if (onCode)
        onCode (code);
}

std::vector<int> CodeLog::codes() const
{
    std::vector<int> list;
    for (const auto& call : calls)
        list.push_back (call.code);
    return list;
}

Switches switchesOf (Library& library)
{
    // Read in the order of Switches, so a snapshot taken before a load and one taken after compare
    // with ==.
    return { library.store().isSynchronous(), library.processor.suppressed, library->isListening() };
}

// Recursive, not following symbolic links; a directory line is its relative path, and a file line
// adds its byte size and content hash, e.g. Presets/A/x.xml 120 then 16 hex digits.
juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        juce::String line = file.getRelativePathFrom (folder);
        if (! entry.isDirectory())
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            line << " " << (int) data.getSize() << " " << hex64 (fnv1a (data.getData(), data.getSize()));
        }
        lines.add (line);
    }
    // Case-sensitive sort, so the result does not depend on the iterator's order.
    lines.sort (false);
    return lines;
}

//==============================================================================
FailingWrites::FailingWrites()
{
    presetfiles::setWriteFailureHook (failEveryWrite);
}

FailingWrites::~FailingWrites()
{
    presetfiles::setWriteFailureHook (nullptr);
}

//==============================================================================
void ProcessorDeleter::operator() (OrvaneAudioProcessor* p) const
{
    // The open editor is deleted before the processor it belongs to.
    if (p == nullptr)
        return;
    if (auto* editor = p->getActiveEditor())
        delete editor;
    delete p;
}

RealProcessor::RealProcessor (const juce::File& root) : folders (root)
{
    restart();
}

RealProcessor::~RealProcessor()
{
    processor.reset();
    StandInPresetManager::install();
}

void RealProcessor::restart()
{
    // The old processor goes before the library is installed again, and the library is installed
    // before createPluginFilter so the new processor is built over it.
    processor.reset();
    installPresetLibrary (&folders);
    processor.reset (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
    EXPECT_NE (processor, nullptr);
}

OrvanePresetManager& RealProcessor::library()
{
    auto* library = dynamic_cast<OrvanePresetManager*> (processor->getPresetManager());
    EXPECT_NE (library, nullptr);
    return *library;
}

void RealProcessor::play (const std::vector<juce::MidiMessage>& events)
{
    processor->prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    for (const auto& event : events)
    {
        juce::MidiBuffer midi;
        midi.addEvent (event, 0);
        processor->processBlock (buffer, midi);
    }
    // One more empty block ends the run, so three events make four blocks.
    juce::MidiBuffer none;
    processor->processBlock (buffer, none);
}

void deliverQueued()
{
    // Messages are drained again after the real-time route, so anything posted while it delivers
    // is handled before return.
    testsupport::drainMessages();
    ZEKMessageBroadcaster::drainRealtimeQueue();
    testsupport::drainMessages();
}
} // namespace librarytest
