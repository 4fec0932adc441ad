// The preset browser over a real library on disk: one character typed into
// the page's search field with 5,000 presets in 50 banks (refilter, preset
// list refresh, bank list resync), the bank list's content update with 500
// banks (one row component each), and building the preset pop-up with 20
// banks and 5,000 presets, which every click on the preset name does.

#include "tests/support/gui/QuietEditor.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/OrvanePresetBrowserCallout.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "presets/OrvanePresetManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Only the preset library matters to the browser.
class LibraryOnlyEditor final : public QuietEditor
{
public:
    explicit LibraryOnlyEditor (OrvanePresetManager& l) : library (l) {}

    float getParameter (int) override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return &library; }
    OrvanePresetManager* getPresetLibrary() override { return &library; }
    ZEKGUIConnectionManager* getConnectionManager() override { return nullptr; }

private:
    OrvanePresetManager& library;
};

// Preset files with their info only (the browser never reads the sound).
struct LibraryOnDisk
{
    LibraryOnDisk (int banks, int presets)
    {
        root.getFile().createDirectory();
        const juce::StringArray tagSets[] { { "pad" }, { "bass", "1980" }, { "lead", "fx" }, {} };
        for (int i = 0; i < presets; ++i)
        {
            juce::XmlElement document ("Orvane_Preset");
            auto* info = document.createNewChildElement ("info");
            const auto name = "Preset " + juce::String (i);
            info->setAttribute ("name", name);
            info->setAttribute ("UID", juce::Uuid().toString());
            info->setAttribute ("version", "2.0");
            info->setAttribute ("Author", "Bench " + juce::String (i % 7));
            for (const auto& tag : tagSets[i % 4])
                info->createNewChildElement ("characteristics")->setAttribute ("filter", tag);
            juce::MemoryBlock block;
            writeXmlBlob (document, block);
            auto file = root.getFile().getChildFile ("Presets/Bank " + juce::String (i % banks).paddedLeft ('0', 3) + "/" + name + ".op2");
            file.getParentDirectory().createDirectory();
            file.replaceWithData (block.getData(), block.getSize());
        }
        for (int b = 0; b < banks; ++b)
            root.getFile().getChildFile ("Presets/Bank " + juce::String (b).paddedLeft ('0', 3)).createDirectory();
        library.clearAndRescan();
        library.updateFilteredList();
    }

    ~LibraryOnDisk() { root.getFile().deleteRecursively(); }

    juce::TemporaryFile root { "orvane-browser-bench" };
    ZEKFolders folders { root.getFile() };
    OrvanePresetManager library { nullptr, &folders };
    LibraryOnlyEditor editor { library };
};

void typeOneCharacterIntoThePage (benchmark::State& state)
{
    LibraryOnDisk disk (50, 5000);
    OrvanePresetBrowser page (&disk.editor);
    page.setBounds (0, 0, 1055, 202);
    auto& field = page.getSearchField();
    // Every edit goes the field's way: its text, then its change callback.
    const juce::String texts[] { "preset 1", "preset 12" };
    int i = 0;
    for (auto _ : state)
    {
        field.getEditor().setText (texts[i ^= 1], false);
        field.textEditorTextChanged (field.getEditor());
    }
    state.counters["filtered"] = (double) disk.library.getNumFilteredPresets();
}

void bankListUpdateContent (benchmark::State& state)
{
    LibraryOnDisk disk (500, 0);
    PresetFolderListBoxModel model (&disk.library);
    auto makeList = [&]
    {
        // Built while hidden: no row components yet.
        auto list = std::make_unique<FolderListBox> ("banks", &model, &disk.library);
        list->setBounds (0, 0, 247, 162);
        list->setVisible (true);
        return list;
    };

    const bool firstUpdate = state.range (0) != 0;
    auto steady = makeList();
    steady->setRowHeight (20);
    for (auto _ : state)
    {
        if (firstUpdate)
        {
            state.PauseTiming();
            auto list = makeList();
            state.ResumeTiming();
            list->updateContent();
            benchmark::DoNotOptimize (list->getViewport().getNumRowComponents());
            state.PauseTiming();
            list.reset();
            state.ResumeTiming();
        }
        else
        {
            steady->updateContent();
            benchmark::DoNotOptimize (steady->getViewport().getNumRowComponents());
        }
    }
    state.counters["rows"] = (double) steady->getViewport().getNumRowComponents();
}

void buildPopUp (benchmark::State& state)
{
    LibraryOnDisk disk (20, 5000);
    for (auto _ : state)
    {
        auto callout = std::make_unique<OrvanePresetBrowserCallout> (&disk.editor);
        callout->setSize (351, 510);
        benchmark::DoNotOptimize (callout.get());
        state.PauseTiming();
        callout.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (typeOneCharacterIntoThePage)->Unit (benchmark::kMicrosecond);
// 1: the first update, which makes the 500 row components; 0: an update of existing rows.
BENCHMARK (bankListUpdateContent)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildPopUp)->Unit (benchmark::kMicrosecond);
