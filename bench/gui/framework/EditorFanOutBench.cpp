// The editor's fan-out of a parameter change: one range lookup by index plus
// one call per control registered for it, with 2,000 registrations over all
// the parameters, as in a full editor.

#include "app/OrvaneAudioProcessor.h"
#include "framework/ParameterLayout.h"
#include "framework/ZEKGUIParameterListener.h"
#include "framework/ZEKMessage.h"
#include "gui/framework/ZEKAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Counts parameterChanged calls and keeps the last normalised value. Every other listener callback
// does nothing.
class CountingControl : public ZEKGUIParameterListener
{
public:
    void refreshParameters() override {}
    void parameterChanged (int, float normalised, float) override
    {
        ++calls;
        last = normalised;
    }
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    long calls = 0;
    float last = 0.0f;
};

// Fills the editor's refresh and zoom hooks with no-ops and a fixed factor of 1, so constructing
// it needs only a processor.
class BenchEditor : public ZEKAudioProcessorEditor
{
public:
    using ZEKAudioProcessorEditor::ZEKAudioProcessorEditor;
    void refreshAll() override {}
    void setInterfaceZoomFactor (float) override {}
    float getInterfaceZoomFactor() override { return 1.0f; }
};

void BM_EditorFanOutOfAParameterChange (benchmark::State& state)
{
    // The dynamic_cast yields null when the created filter is not an OrvaneAudioProcessor, and the
    // benchmark is then skipped.
    std::unique_ptr<OrvaneAudioProcessor> processor (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
    if (processor == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }

    {
        // This scope ends before processor.reset, so the editor and every control are gone before
        // the processor they refer to.
        BenchEditor editor (*processor);
        constexpr int numRegistrations = 2000;
        // Sized once and never resized, so the element addresses registered below stay valid until
        // they are removed.
        std::vector<CountingControl> controls (numRegistrations);
        for (int i = 0; i < numRegistrations; ++i)
            editor.addParameterListener ((i * 7) % numParameters, &controls[(size_t) i]);

        ZEKMessage message;
        message.type = ZEKMessageType::msgParameterChanged;
        int index = 0;
        for (auto _ : state)
        {
            message.intParam1 = index;
            message.floatParam1 = 0.5f;
            benchmark::DoNotOptimize (editor.handleZEKMessage (&message));
            // The index walks every parameter in turn and wraps at numParameters. The timing
            // therefore averages over parameters with differing numbers of registered controls.
            index = index + 1 == numParameters ? 0 : index + 1;
        }
        state.SetItemsProcessed (state.iterations());

        // Each control is unregistered with the same index expression it was registered under,
        // before the vector that holds it is destroyed.
        for (int i = 0; i < numRegistrations; ++i)
            editor.removeParameterListener ((i * 7) % numParameters, &controls[(size_t) i]);
    }
    processor.reset();
}
BENCHMARK (BM_EditorFanOutOfAParameterChange);
} // namespace
