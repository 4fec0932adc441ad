// The drawer pages' costs that grow with what they show: rebuilding the
// controller-mapping table with 512 mappings (128 controllers x 4), painting
// the on-screen keyboard and the curve editor, and finding the note under
// every x of the keyboard.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "gui/editor/KeyboardComponent.h"
#include "gui/editor/MidiCCEditor.h"
#include "gui/editor/ZEKKFEditor.h"
#include "gui/framework/ZEKAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// An editor whose refresh and zoom hooks do nothing and whose zoom is always 1, used only to host
// the pages.
class BenchEditor : public ZEKAudioProcessorEditor
{
public:
    using ZEKAudioProcessorEditor::ZEKAudioProcessorEditor;
    void refreshAll() override {}
    void setInterfaceZoomFactor (float) override {}
    float getInterfaceZoomFactor() override { return 1.0f; }
};

std::unique_ptr<OrvaneAudioProcessor> makeProcessor()
{
    // dynamic_cast gives nullptr when the created filter is of another type; callers check for it.
    return std::unique_ptr<OrvaneAudioProcessor> (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
}

void BM_MappingTableRefreshWith512Mappings (benchmark::State& state)
{
    auto processor = makeProcessor();
    if (processor == nullptr || processor->getMidiProcessorObject() == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }

    auto& midi = *processor->getMidiProcessorObject();
    midi.setLearning (true);
    // Learns 4 targets per controller, target c * 4 + k for controller c (controller 2 gets
    // targets 8 to 11), 512 mappings in all.
    for (int c = 0; c < 128; ++c)
        for (int k = 0; k < 4; ++k)
        {
            midi.setLearnTarget (c * 4 + k);
            midi.learn (c);
        }
    midi.setLearning (false);

    {
        // The inner scope destroys the table and the editor before the processor goes out of
        // scope.
        BenchEditor editor (*processor);
        MidiCCEditor table (&editor);
        table.setBounds (0, 0, 586, 181);
        table.getTable().setBounds (3, 0, 580, 181);

        for (auto _ : state)
        {
            table.refreshMappings();
            benchmark::DoNotOptimize (table.getNumRows());
        }
        // 128 controllers times 4 targets must give exactly 512 rows.
        if (table.getNumRows() != 512)
            state.SkipWithError ("not 512 rows");
    }
}
BENCHMARK (BM_MappingTableRefreshWith512Mappings)->Unit (benchmark::kMicrosecond);

void BM_KeyboardPaint (benchmark::State& state)
{
    KeyboardComponent keyboard (nullptr);
    keyboard.setSize (525, 55);
    keyboard.setKeyWidth (7.0f);
    juce::Image image (juce::Image::ARGB, 525, 55, true);
    // One Graphics context on one image serves every iteration.
    juce::Graphics g (image);

    for (auto _ : state)
        keyboard.paintEntireComponent (g, false);
}
BENCHMARK (BM_KeyboardPaint)->Unit (benchmark::kMicrosecond);

void BM_KeyboardNoteUnderEveryX (benchmark::State& state)
{
    KeyboardComponent keyboard (nullptr);
    keyboard.setSize (525, 55);
    keyboard.setKeyWidth (7.0f);

    for (auto _ : state)
    {
        int sum = 0;
        // Probes each of the 525 pixel columns at y 20; summing the notes keeps the results live.
        for (int x = 0; x < 525; ++x)
            sum += keyboard.xyToNote ({ (float) x, 20.0f });
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (BM_KeyboardNoteUnderEveryX)->Unit (benchmark::kMicrosecond);

void BM_CurveEditorPaint (benchmark::State& state)
{
    KeyboardComponent keyboard (nullptr);
    keyboard.setSize (525, 55);
    keyboard.setKeyWidth (7.0f);
    ZEKKFEditor curves (&keyboard, nullptr);
    curves.setSize (529, 150);
    // Sets both curves' 5 points to their default x and y before painting.
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 5; ++p)
        {
            curves.setPointX (c, p, true, ZEKKFEditor::resetValue (c, p, 0));
            curves.setPointY (c, p, true, ZEKKFEditor::resetValue (c, p, 1));
        }
    juce::Image image (juce::Image::ARGB, 529, 150, true);
    juce::Graphics g (image);

    for (auto _ : state)
        curves.paintEntireComponent (g, false);
}
BENCHMARK (BM_CurveEditorPaint)->Unit (benchmark::kMicrosecond);
} // namespace
