// What a first start pays before the engine reads the wavetable folder
// (installFactoryWavetables), and
// OrvaneAudioProcessor::processBlock called directly, made and fed exactly as
// plugin_host_bench's blockWith32HeldNotes feeds it through the VST3 host and
// wrapper (hosted processor with the product's preset library, the light
// sound restored as state, 48 kHz, 256-sample blocks, 32 held notes): the
// difference between the two is the wrapper's cost.

#include "app/OrvaneAudioProcessor.h"
#include "bench/plugin/LightPatchState.h"
#include "bench/plugin/ThreadCpuClock.h"
#include "framework/ZEKFolders.h"
#include "presets/PresetLibraryInstaller.h"
#include "tools/FactoryWavetables.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// As the plug-in has it: the product's library, in folders of the bench's own.
const ZEKFolders& libraryFolders()
{
    static const juce::TemporaryFile root;
    static const ZEKFolders folders (root.getFile());
    return folders;
}

void blockWith32HeldNotes (benchmark::State& state)
{
    constexpr int block = 256;
    installPresetLibrary (&libraryFolders());
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (48000.0, block);
    benchclock::VoiceWorkers workers;
    workers.beforePrepare();
    processor->prepareToPlay (48000.0, block);
    workers.afterPrepare();

    juce::MemoryBlock fresh;
    processor->getStateInformation (fresh);
    auto stateinfo = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), (int) fresh.getSize());
    if (stateinfo == nullptr || ! benchpatch::makeLightPatch (*stateinfo))
    {
        state.SkipWithError ("the light sound could not be made");
        return;
    }
    juce::MemoryBlock light;
    juce::AudioProcessor::copyXmlToBinary (*stateinfo, light);
    processor->setStateInformation (light.getData(), (int) light.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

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

    // The same in both benches when they play the same sound.
    state.counters["level"] = buffer.getRMSLevel (0, 0, block);

    const auto threadCpuStart = benchclock::threadCpuNanoseconds();
    const auto renderCpuStart = workers.renderCpuNanoseconds();
    for (auto _ : state)
    {
        processor->processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[block - 1]);
    }
    const auto renderCpu = workers.renderCpuNanoseconds() - renderCpuStart;
    const auto threadCpu = benchclock::threadCpuNanoseconds() - threadCpuStart;
    // Per block, in microseconds: the calling (audio) thread alone, and it
    // with the voice workers.
    const auto perBlock = [&state] (int64_t ns) { return static_cast<double> (ns) / 1000.0 / static_cast<double> (state.iterations()); };
    state.counters["thread_cpu_us"] = perBlock (threadCpu);
    state.counters["render_cpu_us"] = perBlock (renderCpu);
    state.SetItemsProcessed (state.iterations() * block);
    processor->releaseResources();
}
// Process CPU time: the voice workers render part of the block.
BENCHMARK (blockWith32HeldNotes)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The factory set made and installed into an empty wavetable folder, as a
// first start does it; real time, the files' fsyncs included.
void installFactoryWavetables (benchmark::State& state)
{
    const juce::TemporaryFile root;
    const auto folder = root.getFile().getChildFile ("Wavetables");
    for (auto _ : state)
    {
        state.PauseTiming();
        root.getFile().deleteRecursively();
        if (! root.getFile().createDirectory())
        {
            state.SkipWithError ("no folder to install into");
            return;
        }
        state.ResumeTiming();

        juce::String message;
        if (factorywavetables::install (folder, message) != factorywavetables::InstallResult::installed)
        {
            state.SkipWithError (message.toRawUTF8());
            return;
        }
    }
    root.getFile().deleteRecursively();
}
BENCHMARK (installFactoryWavetables)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
