#pragma once

#include "tests/support/OutputCapture.h"

#include "presets/PresetLibraryInstaller.h"
#include "tests/presets/PresetTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OrvaneAudioProcessor;

// Real preset folders for the library's tests: files written into a fresh
// application root before the library starts, and ways to look at what the
// library did to them.
namespace librarytest
{
using presettest::Library;

// What a preset file says about itself. The sound is the blank preset's
// with the first envelope's attack set to `attack`, which tells sounds apart.
struct Preset
{
    juce::String version { "2.0" };
    juce::String uid;              // empty: a UID derived from the file name
    bool writeUid = true;
    juce::StringArray tags;
    juce::String author, note;
    juce::String infoName;         // the name written in "info" (not read back)
    bool writeInfo = true;
    float attack = 0.25f;
    bool fullSound = false;        // the whole blank preset, or only the envelope
    juce::String extra;            // more children ("map" elements)
};

// A UID text derived from a name: the same name gives the same UID.
juce::String uidFor (const juce::String& name);

juce::String documentText (const Preset& preset, const juce::String& nameForUid);

// Writes <root>/Presets/<bank>/<fileName> (the extension included).
juce::File writePreset (const juce::File& root, const juce::String& bank, const juce::String& fileName,
                        const Preset& preset = {});

// The first envelope's attack (parameter 3), which documentText sets.
constexpr int attackParameter = 3;

// A started library (scan, snapshots, slot models, first preset) over a
// root whose files are written first. The store delivers queued and the MIDI
// processor is real, as in the audio processor.
struct Started
{
    explicit Started (const juce::File& root, const juce::File& wavetables = {});

    OrvanePresetManager* operator->() noexcept { return &*library; }
    OrvanePresetManager& operator*() noexcept { return *library; }

    // Names of the records in list order, of the filtered ones, the current name.
    juce::StringArray names();
    juce::StringArray filteredNames();
    juce::String currentName();
    float attack() { return library.value (attackParameter); }
    int indexOf (const juce::String& bank, const juce::String& name);

    Library library;
};

presettest::ProcessorOptions startedOptions (const juce::File& root, const juce::File& wavetables = {});

// Records every code with the current record's name at that moment.
struct CodeLog : PresetManagerListener
{
    explicit CodeLog (ZEKPresetManagerInterface& library) : manager (library) { manager.addListener (this); }
    ~CodeLog() override { manager.removeListener (this); }

    void presetManagerChanged (int code, int) override;

    std::vector<int> codes() const;
    void clear() { calls.clear(); }

    struct Call
    {
        int code;
        juce::String current;
        bool currentIsNew;
    };
    ZEKPresetManagerInterface& manager;
    std::vector<Call> calls;
    std::function<void (int code)> onCode;
};

// The switches a load turns and must turn back: the store's delivery, host
// notification and the library's listening.
struct Switches
{
    bool synchronous, suppressed, listening;
    bool operator== (const Switches& o) const
    {
        return synchronous == o.synchronous && suppressed == o.suppressed && listening == o.listening;
    }
};
Switches switchesOf (Library& library);

// Every file below a folder with its size and content hash, for "nothing
// changed here" (relative paths).
juce::StringArray treeOf (const juce::File& folder);

using testsupport::StderrCapture;
using testsupport::StdoutCapture;

// Fails every write of the atomic writer while it lives.
struct FailingWrites
{
    FailingWrites();
    ~FailingWrites();
};

//==============================================================================
// The audio processor with the real library over an application root of its
// own: installPresetLibrary with the root's folders, then createPluginFilter.
struct ProcessorDeleter
{
    void operator() (OrvaneAudioProcessor* p) const;
};
using Processor = std::unique_ptr<OrvaneAudioProcessor, ProcessorDeleter>;

class RealProcessor
{
public:
    explicit RealProcessor (const juce::File& root);
    ~RealProcessor();

    OrvaneAudioProcessor& operator*() noexcept { return *processor; }
    OrvaneAudioProcessor* operator->() noexcept { return processor.get(); }
    OrvanePresetManager& library();

    // Runs blocks of 64 samples with the events (each at sample 0 of its own block).
    void play (const std::vector<juce::MidiMessage>& events);

    // Deletes the processor and makes a new one over the same root.
    void restart();

    ZEKFolders folders;
    Processor processor;
};

// Delivers everything queued: the message queue and the real-time route.
void deliverQueued();
} // namespace librarytest
