// OrvaneAudioProcessor::processBlock called directly, made and fed exactly as
// plugin_host_bench's blockWith32HeldNotes feeds it through the VST3 host and
// wrapper (hosted processor, its blank sound, 48 kHz, 256-sample blocks, 32
// held notes): the difference between the two is the wrapper's cost.

#include "app/OrvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void blockWith32HeldNotes (benchmark::State& state)
{
    constexpr int block = 256;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (48000.0, block);
    processor->prepareToPlay (48000.0, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer notes, none;
    for (int i = 0; i < 32; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 100);
    buffer.clear();
    processor->processBlock (buffer, none);   // the first block carries no note
    processor->processBlock (buffer, notes);
    for (int i = 0; i < 40; ++i)               // past the attacks
        processor->processBlock (buffer, none);

    if (buffer.getMagnitude (0, 0, block) < 1.0e-4f)
    {
        state.SkipWithError ("the notes render silence");
        return;
    }

    for (auto _ : state)
    {
        processor->processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[block - 1]);
    }
    state.SetItemsProcessed (state.iterations() * block);
    processor->releaseResources();
}
BENCHMARK (blockWith32HeldNotes)->Unit (benchmark::kMicrosecond);
} // namespace
