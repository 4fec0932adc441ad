// The product editor's costs: building the whole editor and its first full
// paint with the software renderer (zoom 1 and 2), one step of the drawer's
// slide with the repaint it causes, and one save of the interface settings
// (every step of a corner drag writes one).

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "gui/editor/OrvaneAudioProcessorEditor.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/framework/ZEKBottomTabButton.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Sets the zoom text and the OpenGL-disabled setting in the model manager's settings before any
// editor is built from this processor.
std::unique_ptr<OrvaneAudioProcessor> makeProcessor (const char* zoomText)
{
    std::unique_ptr<OrvaneAudioProcessor> processor (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
    if (processor != nullptr)
    {
        processor->getModelManager()->settings.setValue (ZEK_ModelManager::zoomKey, zoomText);
        processor->getModelManager()->settings.setValue (ZEK_ModelManager::openGLDisabledKey, "1");
    }
    return processor;
}

void BM_BuildTheEditorAndPaintItOnce (benchmark::State& state)
{
    // Argument 1 selects zoom "1"; any other value selects "2".
    const char* zoomText = state.range (0) == 1 ? "1" : "2";
    auto processor = makeProcessor (zoomText);
    if (processor == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }

    for (auto _ : state)
    {
        auto editor = std::make_unique<OrvaneAudioProcessorEditor> (*processor);
        // The image matches the editor's size and uses the software renderer.
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        // The processor is told about the editor before each editor is destroyed.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }
}
BENCHMARK (BM_BuildTheEditorAndPaintItOnce)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void BM_OneDrawerSlideStep (benchmark::State& state)
{
    auto processor = makeProcessor ("1");
    if (processor == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }

    auto editor = std::make_unique<OrvaneAudioProcessorEditor> (*processor);
    auto& panel = *editor->getMainPanel();
    double now = 0.0;
    // The panel reads time from now, which each step advances by 10, so the slide moves by a fixed
    // amount per step.
    panel.clock = [&now] { return now; };
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    auto* tab = panel.getBottomBar().getTab (0);
    for (auto _ : state)
    {
        // When no slide is running, toggling the first bottom tab and clicking it, untimed, starts
        // the next one, so each timed step runs while the drawer slides.
        if (! panel.isSliding())
        {
            state.PauseTiming();
            tab->setToggleState (! tab->getToggleState(), juce::dontSendNotification);
            panel.buttonClicked (tab);
            state.ResumeTiming();
        }
        now += 10.0;
        panel.timerCallback();

        // What the step makes JUCE repaint: the module area and the drawer.
        juce::Graphics g (image);
        g.reduceClipRegion (0, 38, 1069, 612);
        editor->paintEntireComponent (g, true);
    }
    processor->editorBeingDeleted (editor.get());
}
BENCHMARK (BM_OneDrawerSlideStep)->Unit (benchmark::kMicrosecond);

void BM_OneSettingsSave (benchmark::State& state)
{
    // The temp file's path is used as a directory for the settings.
    const auto root = juce::File::createTempFile ("settings-bench");
    root.createDirectory();
    {
        // The store lives in its own scope, so it is destroyed before the directory is deleted.
        ZEK_ModelManager store (root);
        store.settings.setValue (ZEK_ModelManager::openGLDisabledKey, "1");
        int width = 1069;
        for (auto _ : state)
        {
            // width grows by one each iteration, so each save stores a new zoom; the first passes
            // 1070 / editorBaseWidth.
            store.setRealValue (ZEK_ModelManager::zoomKey, ++width / ZEK_ModelManager::editorBaseWidth);
            benchmark::DoNotOptimize (store.save());
        }
    }
    root.deleteRecursively();
}
BENCHMARK (BM_OneSettingsSave)->Unit (benchmark::kMicrosecond);
} // namespace
