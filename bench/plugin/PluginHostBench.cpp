// Orvane2.vst3 as a DAW runs it: one 256-sample block at 48 kHz with 32 held
// notes through JUCE's VST3 hosting and the plug-in wrapper, and the time to
// scan the bundle, to instantiate and to unload an instance.

#include "bench/plugin/LightPatchState.h"
#include "bench/plugin/ThreadCpuClock.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::PluginDescription scan()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, ORVANE_VST3_BUNDLE);
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

const juce::PluginDescription& description()
{
    static const juce::PluginDescription d = scan();
    return d;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate, int block,
                                                       benchclock::VoiceWorkers* workers = nullptr)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (description(), rate, block, error);
    if (instance != nullptr)
    {
        instance->releaseResources();
        if (workers != nullptr)
            workers->beforePrepare();
        instance->prepareToPlay (rate, block);
        if (workers != nullptr)
            workers->afterPrepare();
    }
    return instance;
}

// The light sound, through the host's state: the plug-in's own block sits in
// the host's document, base64 in its "IComponent" element.
bool restoreLightPatch (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return false;
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (component->getAllSubText());
    auto stateinfo = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    if (stateinfo == nullptr || ! benchpatch::makeLightPatch (*stateinfo))
        return false;

    juce::MemoryBlock light;
    juce::AudioProcessor::copyXmlToBinary (*stateinfo, light);
    component->deleteAllTextElements();
    component->addTextElement (light.toBase64Encoding());
    juce::MemoryBlock restored;
    juce::AudioProcessor::copyXmlToBinary (*host, restored);
    plugin.setStateInformation (restored.getData(), (int) restored.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return true;
}

void blockWith32HeldNotes (benchmark::State& state)
{
    constexpr int block = 256;
    benchclock::VoiceWorkers workers;
    auto plugin = instantiate (48000.0, block, &workers);
    if (plugin == nullptr)
    {
        state.SkipWithError ("the plug-in did not load");
        return;
    }

    if (! restoreLightPatch (*plugin))
    {
        state.SkipWithError ("the light sound could not be made");
        return;
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer notes, none;
    for (int i = 0; i < 32; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 100);
    buffer.clear();
    plugin->processBlock (buffer, none);   // the first block carries no note
    plugin->processBlock (buffer, notes);
    for (int i = 0; i < 40; ++i)            // past the attacks
        plugin->processBlock (buffer, none);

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
        plugin->processBlock (buffer, none);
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
}
// Process CPU time: the voice workers render part of the block.
BENCHMARK (blockWith32HeldNotes)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime();

void scanBundle (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (scan());
}
BENCHMARK (scanBundle)->Unit (benchmark::kMillisecond)->Iterations (5);

void instantiateAndUnload (benchmark::State& state)
{
    description();
    for (auto _ : state)
    {
        auto plugin = instantiate (48000.0, 256);
        benchmark::DoNotOptimize (plugin.get());
        plugin.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
BENCHMARK (instantiateAndUnload)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
