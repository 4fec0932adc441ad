// The panels' per-tick and per-event costs: one envelope voice-dot tick with
// the voices of a rendered chord sounding, and one sequencer drag event that
// crosses steps, with its writes.

#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/ZEKAudioProcessorEditor.h"
#include "gui/slots/EnvelopeComponent.h"
#include "gui/slots/OrvaneModSeq.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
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

// Returns null when the created filter is not an OrvaneAudioProcessor; each caller checks for this
// and skips.
std::unique_ptr<OrvaneAudioProcessor> makeProcessor()
{
    return std::unique_ptr<OrvaneAudioProcessor> (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
}

// Holds 32 notes and renders a little, so that the voices publish stages and levels.
void holdChord (OrvaneAudioProcessor& processor)
{
    // The buffer below matches these 64-sample blocks.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Thirty-two note-ons, notes 40 to 71 on channel 1 at velocity 100, all at sample 0 of the
    // first block.
    for (int n = 0; n < 32; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    // Cleared so the 200 following blocks carry no events. They render 12,800 samples, about 0.29
    // s at 44.1 kHz.
    midi.clear();
    for (int block = 0; block < 200; ++block)
        processor.processBlock (buffer, midi);
}

void BM_EnvelopeVoiceDotTick (benchmark::State& state)
{
    auto processor = makeProcessor();
    if (processor == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }
    // The chord is already sounding before the editor and envelope exist, so the first tick finds
    // voices.
    holdChord (*processor);
    {
        BenchEditor editor (*processor);
        EnvelopeComponent envelope (&editor, 3, 4, 5, 6, 7, juce::Colour (0xFF7AFD00u), 0);
        envelope.refreshParameters();
        // One tick before timing, so first-call work is neither timed nor counted as an
        // allocation.
        envelope.updateVoiceDots();

        // Reset, then arm: only allocations made inside the timed loop are counted. The counter is
        // disarmed before the dots are inspected.
        testsupport::AllocationCounter::reset();
        testsupport::AllocationCounter::arm();
        for (auto _ : state)
            envelope.updateVoiceDots();
        testsupport::AllocationCounter::disarm();

        int shown = 0;
        for (auto* dot : envelope.voiceDots)
            shown += dot->isVisible() ? 1 : 0;
        state.counters["dots_shown"] = shown;
        // Reports 0 when the processor has no synthesizer.
        state.counters["polyphony"] = processor->getSynthesizer() != nullptr ? processor->getSynthesizer()->getPolyphony() : 0;
        state.counters["allocations"] = (double) testsupport::AllocationCounter::count();
    }
    // Runs after the editor scope has closed, so the editor and envelope are already gone.
    processor->releaseResources();
}
BENCHMARK (BM_EnvelopeVoiceDotTick)->Unit (benchmark::kMicrosecond);

void BM_SequencerDragStepWithFill (benchmark::State& state)
{
    auto processor = makeProcessor();
    if (processor == nullptr)
    {
        state.SkipWithError ("no processor");
        return;
    }
    {
        BenchEditor editor (*processor);
        OrvaneModSeq seq (&editor, 259, 260, 262, 617, juce::Colour (0xFF7AFD00u));
        bool right = true;
        // Starts at step 0 with value 1.0, so the first timed drag already crosses to the far end.
        seq.dragTo (0, 1.0f);
        for (auto _ : state)
        {
            // From one end to the other in one event: 14 filled steps, 15 writes.
            seq.dragTo (right ? 15 : 0, right ? -1.0f : 1.0f);
            // Runs any pending asynchronous update now, so its cost falls inside the timed
            // iteration.
            seq.handleUpdateNowIfNeeded();
            // Flips direction so the next drag goes back across all the steps.
            right = ! right;
        }
    }
}
BENCHMARK (BM_SequencerDragStepWithFill)->Unit (benchmark::kMicrosecond);
} // namespace
