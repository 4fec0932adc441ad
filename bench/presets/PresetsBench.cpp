// Preset documents on the real engine: capturing a full sound (95 modules,
// 32 connections, 8 controller mappings) and encoding it, decoding and
// applying it (a set per parameter), and saving and applying one snapshot.
// Counter "document_bytes": the size of the encoded document.

#include "app/ZEKAudioProcessorInterface.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBase.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"
#include "presets/OrvanePresetManager.h"
#include "tests/support/QuietProcessorBridge.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The engine-side objects as the audio processor builds them.
class BenchProcessor final : public QuietProcessorBridge
{
public:
    BenchProcessor()
    {
        synth->setWavetablesFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        .getChildFile ("orvane-presets-bench-no-wavetables"));
        synth->initialise();
        synth->setSampleRate (96000.0);

        // One record and one parameter per engine index. Each gets its module id and row index
        // from the table, and the synth as a direct listener, so a value set in the store reaches
        // the engine.
        for (int i = 0; i < numParameters; ++i)
        {
            auto* info = new ParameterInfo();
            table.getParameterInfo (i, info);
            auto* parameter = new ParameterBase();
            parameter->setModuleId (info->moduleId);
            parameter->setParameterId (info->indexInModule);
            store.addParameter (parameter, info);
            parameter->addDirectListener (synth.get());
        }
        store.setSynchronous (true);   // as during a preset load
    }

    ZEKSynthesizerInterface* getSynthesizer() override { return synth.get(); }
    ParameterManagerBaseInterface* getParameterManager() override { return &store; }
    ParameterInfoBase* getParameterInfo() override { return &table; }
    int getNumEngineParameters() override { return numParameters; }

    std::unique_ptr<OrvaneSynthesizer> synth = std::make_unique<OrvaneSynthesizer>();
    ParameterManagerBase store;
    OrvaneParameterInfo table;
};

struct Setup
{
    Setup()
    {
        manager.rescan();
        // The blank preset is applied first, so every module starts from that document before the
        // random values go in.
        manager.applyPresetXml (*OrvanePresetManager::createBlankPresetDocument());

        // Seed 14 makes every run set the same values; the loop covers indices 0 to 648.
        juce::Random random (14);
        for (int i = 0; i < 649; ++i)
            processor.store.setParameterNormalised (i, random.nextFloat());

        // 32 connections from the modulators into the note voice's modules.
        auto& engine = *processor.synth;
        engine.clearConnections();
        // A failed addConnection returns null and leaves made unchanged, so the same source is
        // tried on the next zone or destination. Sources cycle by made % 16, and the loops stop at
        // 32 connections or after 36 destinations × 3 zones = 108 tries.
        const int sources[] = { 2, 3, 4, 5, 6, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 1 };
        int made = 0;
        for (int destination = 7; destination <= 42 && made < 32; ++destination)
            for (int zone = 0; zone < 3 && made < 32; ++zone)
                if (engine.addConnection (engine.getModuleIdentifier (sources[made % 16]), 0,
                                          engine.getModuleIdentifier (destination), 0, zone, 0.5f) != nullptr)
                    ++made;

        // Eight mappings with first arguments 0, 70, …, 490 and second arguments 20 to 27, each
        // over 0 to 1.
        for (int i = 0; i < 8; ++i)
            record.addCCMapping (i * 70, 20 + i, 0.0f, 1.0f);
        record.name = "Bench";
        record.bank = "User";
        record.tags = { "pad", "favorites" };
    }

    // A new document on each call, so every timed encode captures the whole sound from the engine
    // again.
    juce::MemoryBlock encode()
    {
        juce::XmlElement document ("Orvane_Preset");
        manager.buildPresetXml (record, document);
        juce::MemoryBlock block;
        writeXmlBlob (document, block);
        return block;
    }

    // Members are built in declaration order. folders needs root's path, and manager needs
    // processor and folders, so this order must stay.
    juce::TemporaryFile root { "orvane-presets-bench" };
    ZEKFolders folders { root.getFile() };
    BenchProcessor processor;
    OrvanePresetManager manager { &processor, &folders };
    ZEKPresetEntry record;
};

void buildAndEncode (benchmark::State& state)
{
    Setup setup;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        block = setup.encode();
        benchmark::DoNotOptimize (block.getData());
    }
    // The counters read the block from the last iteration; every iteration encodes the same state,
    // so the size is the same.
    state.counters["document_bytes"] = (double) block.getSize();
    state.counters["connections"] = (double) setup.processor.synth->getConnectionRecords().size();
}

void decodeAndApply (benchmark::State& state)
{
    Setup setup;
    const auto block = setup.encode();
    for (auto _ : state)
    {
        auto document = readXmlBlob (block.getData(), (int) block.getSize());
        // Connections are cleared before each apply, so every iteration applies the document to an
        // engine with no connections.
        setup.processor.synth->clearConnections();
        const auto result = setup.manager.applyPresetXml (*document);
        // A dropped or clamped value marks the run as failed; the loop still runs to its end.
        if (result.dropped != 0 || result.clamped != 0)
            state.SkipWithError ("the document did not apply cleanly");
    }
    state.counters["document_bytes"] = (double) block.getSize();
}

void saveSnapshot (benchmark::State& state)
{
    Setup setup;
    auto& alternative = *setup.manager.getSlotModel (17)->alternatives[1];   // a reverb: 9 parameters
    for (auto _ : state)
        if (setup.manager.saveSnapshot (alternative, "Bench") != SnapshotResult::saved)
            state.SkipWithError ("the snapshot was not saved");
}

void applySnapshot (benchmark::State& state)
{
    Setup setup;
    auto& alternative = *setup.manager.getSlotModel (17)->alternatives[1];
    // The snapshot is saved once, outside the timing, so the timed applies have a stored snapshot
    // to read.
    setup.manager.saveSnapshot (alternative, "Bench");
    for (auto _ : state)
        setup.manager.applySnapshot (alternative, 0);
}
} // namespace

BENCHMARK (buildAndEncode)->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeAndApply)->Unit (benchmark::kMicrosecond);
BENCHMARK (saveSnapshot)->Unit (benchmark::kMicrosecond);
BENCHMARK (applySnapshot)->Unit (benchmark::kMicrosecond);
