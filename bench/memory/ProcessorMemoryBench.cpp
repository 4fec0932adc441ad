// Resident memory of audio processors as a host that loads several instances
// sees it: each with the blank sound (an empty preset library), the factory
// wavetables, prepared for 48 kHz and 256-sample blocks and playing a few
// blocks of a chord. Counters: the process's resident size after (MB), and
// the growth per processor (MB). One iteration per size; run one size per
// process for figures (--benchmark_filter=residentMemory/8), since memory a
// run gave back may stay with the allocator for the next.

#include "app/OrvaneAudioProcessor.h"
#include "framework/ZEKFolders.h"
#include "presets/PresetLibraryInstaller.h"
#include "tools/FactoryWavetables.h"
#include "tests/support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The application folders in a temporary root of the program's own, set
// before anything asks for them: an empty preset library (so the blank sound)
// and the factory wavetables.
void useBlankFolders()
{
    static const juce::TemporaryFile root;
    static const bool made = []
    {
        setenv ("XDG_DATA_HOME", root.getFile().getFullPathName().toRawUTF8(), 1);
        ZEKFolders::productFolderName = "Orvane-2";   // as the processor names it
        const auto wavetables = ZEKFolders::getInstance()->wavetablesFolder;
        jassert (wavetables.isAChildOf (root.getFile()));
        juce::String error;
        return wavetables.createDirectory().wasOk() && factorywavetables::writeSet (wavetables, error);
    }();
    juce::ignoreUnused (made);
    installPresetLibrary();
}

// VmRSS of this process, in bytes.
double residentBytes()
{
    return testsupport::residentKB() * 1024.0;
}

void residentMemory (benchmark::State& state)
{
    constexpr int block = 256;
    const auto count = static_cast<size_t> (state.range (0));
    useBlankFolders();

    for (auto _ : state)
    {
        malloc_trim (0);
        const double before = residentBytes();

        std::vector<std::unique_ptr<juce::AudioProcessor>> processors;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer chord, none;
        for (int note : { 48, 52, 55, 60 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 10);
        for (size_t k = 0; k < count; ++k)
        {
            processors.emplace_back (createPluginFilter());
            auto& processor = *processors.back();
            processor.setRateAndBufferSizeDetails (48000.0, block);
            processor.prepareToPlay (48000.0, block);
            buffer.clear();
            processor.processBlock (buffer, none);
            processor.processBlock (buffer, chord);
            for (int i = 0; i < 40; ++i)
                processor.processBlock (buffer, none);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const double after = residentBytes();
        state.counters["rss_mb"] = after / 1.0e6;
        state.counters["per_processor_mb"] = (after - before) / 1.0e6 / static_cast<double> (count);

        for (auto& processor : processors)
            processor->releaseResources();
        processors.clear();
    }
}
BENCHMARK (residentMemory)->Arg (1)->Arg (8)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// Bytes malloc has handed out and not taken back.
double allocatedBytes()
{
    return static_cast<double> (mallinfo2().uordblks);
}

// What a host that loads and unloads instances one after another keeps: a
// processor made, prepared, played and deleted, `state.range (0)` times
// after ten such cycles that fill the process's shared caches. Counters: the
// growth per cycle of the resident size and of malloc's bytes in use (kB).
void createAndDestroy (benchmark::State& state)
{
    constexpr int block = 256;
    constexpr int warmUpCycles = 10;
    const auto cycles = static_cast<int> (state.range (0));
    useBlankFolders();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer chord, none;
    chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    const auto cycle = [&]
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        processor->setRateAndBufferSizeDetails (48000.0, block);
        processor->prepareToPlay (48000.0, block);
        processor->processBlock (buffer, chord);
        for (int i = 0; i < 8; ++i)
            processor->processBlock (buffer, none);
        processor->releaseResources();
        processor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };

    for (auto _ : state)
    {
        for (int i = 0; i < warmUpCycles; ++i)
            cycle();
        malloc_trim (0);
        const double residentBefore = residentBytes();
        const double allocatedBefore = allocatedBytes();
        for (int i = 0; i < cycles; ++i)
            cycle();
        malloc_trim (0);
        state.counters["rss_kb_per_cycle"] = (residentBytes() - residentBefore) / 1024.0 / cycles;
        state.counters["malloc_kb_per_cycle"] = (allocatedBytes() - allocatedBefore) / 1024.0 / cycles;
    }
}
BENCHMARK (createAndDestroy)->Arg (40)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
