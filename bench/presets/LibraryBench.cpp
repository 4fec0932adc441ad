// The preset library on real folders: scanning 1,000 preset files in 10
// banks, loading a preset end to end in the audio processor (read, bracket,
// apply, voices prepared), and rebuilding the filtered list of 5,000 records
// with two tag filters and a search text.

#include "app/OrvaneAudioProcessor.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"
#include "presets/OrvanePresetManager.h"
#include "presets/PresetLibraryInstaller.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A preset document: the blank preset's sound with its own info.
juce::MemoryBlock presetBlob (const juce::String& name, const juce::StringArray& tags, bool fullSound, float attack)
{
    juce::XmlElement document ("Orvane_Preset");
    auto* info = document.createNewChildElement ("info");
    info->setAttribute ("name", name);
    // A fresh Uuid on each call, so blobs written with the same name still carry different UIDs.
    info->setAttribute ("UID", juce::Uuid().toString());
    info->setAttribute ("version", "2.0");
    // hashCode may be negative and % keeps its sign, so authors range from Bench -6 to Bench 6.
    info->setAttribute ("Author", "Bench " + juce::String (name.hashCode() % 7));
    info->setAttribute ("Note", "");
    for (const auto& tag : tags)
        info->createNewChildElement ("characteristics")->setAttribute ("filter", tag);

    // Without the full sound the document holds only its info element; the filter bench writes
    // 5,000 of these small files.
    if (fullSound)
    {
        const auto blank = OrvanePresetManager::createBlankPresetDocument();
        for (auto* child : blank->getChildIterator())
        {
            if (child->hasTagName ("info"))
                continue;
            auto* copy = new juce::XmlElement (*child);
            // Only AdsrEnvelope modules take the attack. Preset 237 of the scan bench gets (237 %
            // 100) / 100 = 0.37, so neighbouring presets differ in sound.
            if (copy->hasTagName ("module") && copy->getStringAttribute ("name") == "AdsrEnvelope")
                copy->setAttribute ("Attack", attack);
            // addChildElement takes ownership of the copy, so it is freed with the document.
            document.addChildElement (copy);
        }
    }

    juce::MemoryBlock block;
    writeXmlBlob (document, block);
    return block;
}

void writeFile (const juce::File& file, const juce::MemoryBlock& block)
{
    // createDirectory also makes missing parents, so a bank folder appears with its first preset.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (block.getData(), block.getSize());
}

struct LibraryRoot
{
    // TemporaryFile only picks a unique path; the directory is made here, and its whole tree is
    // removed on destruction.
    LibraryRoot() { root.getFile().createDirectory(); }
    ~LibraryRoot() { root.getFile().deleteRecursively(); }

    juce::File presets() const { return root.getFile().getChildFile ("Presets"); }

    juce::TemporaryFile root { "orvane-library-bench" };
};

void scanThousandPresets (benchmark::State& state)
{
    LibraryRoot root;
    juce::int64 bytes = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto block = presetBlob ("Preset " + juce::String (i), { "pad" }, true, (float) (i % 100) / 100.0f);
        // i % 10 spreads the presets over Bank 0 to Bank 9, a hundred each; preset 237 lands in
        // Bank 7.
        writeFile (root.presets().getChildFile ("Bank " + juce::String (i % 10)).getChildFile ("Preset " + juce::String (i) + ".op2"), block);
        bytes += (juce::int64) block.getSize();
    }

    ZEKFolders folders (root.root.getFile());
    OrvanePresetManager library (nullptr, &folders);
    for (auto _ : state)
    {
        // Each iteration clears and rescans all 1,000 files. A wrong count marks the run as
        // failed, but the loop goes on.
        library.clearAndRescan();
        if (library.getPresets().size() != 1000)
            state.SkipWithError ("the scan did not list every preset");
    }
    state.counters["records"] = (double) library.getPresets().size();
    state.counters["bytes_per_scan"] = (double) bytes;
}

void loadPresetEndToEnd (benchmark::State& state)
{
    LibraryRoot root;
    writeFile (root.presets().getChildFile ("User/A.op2"), presetBlob ("A", {}, true, 0.1f));
    writeFile (root.presets().getChildFile ("User/B.op2"), presetBlob ("B", {}, true, 0.6f));

    ZEKFolders folders (root.root.getFile());
    // Order matters for teardown: the library is installed before createPluginFilter, and the
    // factory is set back to null only after processor.reset(), so the processor is gone first.
    installPresetLibrary (&folders);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // The reference dynamic_cast throws std::bad_cast if the processor is not an
    // OrvaneAudioProcessor, stopping the bench rather than running on.
    auto* library = dynamic_cast<OrvanePresetManager*> (dynamic_cast<OrvaneAudioProcessor&> (*processor).getPresetManager());

    int next = 1;
    for (auto _ : state)
    {
        if (library->loadPreset (next) != 4)
            state.SkipWithError ("the preset did not load");
        // next alternates 1, 0, 1, …, so each load switches to the other of the two records
        // instead of reloading the current one.
        next ^= 1;
    }

    processor.reset();
    OrvaneAudioProcessor::setPresetLibraryFactory (nullptr);
}

void filterFiveThousandRecords (benchmark::State& state)
{
    LibraryRoot root;
    // Record i gets tagSets[i % 5]; only sets 0 and 3 carry both pad and 1980.
    const juce::StringArray tagSets[] = { { "pad", "1980" }, { "pad" }, { "lead", "1990" }, { "bass", "1980", "fx" }, {} };
    for (int i = 0; i < 5000; ++i)
        writeFile (root.presets().getChildFile ("Bank " + juce::String (i % 20)).getChildFile ("Sound " + juce::String (i) + ".op2"),
                   presetBlob ("Sound " + juce::String (i), tagSets[i % 5], false, 0.0f));

    ZEKFolders folders (root.root.getFile());
    OrvanePresetManager library (nullptr, &folders);
    library.scanPresetFolders();

    juce::String pad ("pad"), year ("1980");
    library.addTagFilter (pad);
    library.addTagFilter (year);
    library.setSearchText ("sound 1", false);

    // Scanning, both tag filters and the search text are set before the loop, so only the rebuild
    // of the filtered list is timed.
    for (auto _ : state)
        library.updateFilteredList();

    state.counters["records"] = (double) library.getPresets().size();
    state.counters["passing"] = (double) library.getNumFilteredPresets();
}
} // namespace

BENCHMARK (scanThousandPresets)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPresetEndToEnd)->Unit (benchmark::kMillisecond);
BENCHMARK (filterFiveThousandRecords)->Unit (benchmark::kMicrosecond);
