// The modulation edits through the real engine, with the editor's
// connection manager fanning every report out to as many drop zones as the
// full editor registers:
// - a preview step: a drag entering a zone that holds P and leaving it
//   (remove P, add the source, remove the preview, add P back);
// - an amount step: setConnectionAmount over the 32 note voices;
// - silent slices while a thread renders a held note and the message thread
//   makes 500 amount steps, then 20 previews: amounts take no lock and must
//   add none; the previews' share is reported.

#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ConnectionRecord.h"
#include "framework/ModuleIdentifier.h"
#include "gui/framework/ZEKAudioProcessorEditor.h"
#include "gui/slots/ConnectionTarget.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int vca = 41, levelInput = 1, envelope1 = 2, lfo1 = 46;
// Drop zones of a full editor: three per modulatable knob and the single
// zones of the other panels, about this many.
constexpr int editorZones = 180;

class BenchEditor : public ZEKAudioProcessorEditor
{
public:
    using ZEKAudioProcessorEditor::ZEKAudioProcessorEditor;
    void refreshAll() override {}
    void setInterfaceZoomFactor (float) override {}
    float getInterfaceZoomFactor() override { return 1.0f; }
};

struct Rig
{
    Rig()
    {
        processor.reset (dynamic_cast<OrvaneAudioProcessor*> (createPluginFilter()));
        if (processor == nullptr)
            return;
        editor = std::make_unique<BenchEditor> (*processor);
        synth = editor->getSynthesizer();
        // Zones spread over the modules' inputs, the level zones among them.
        for (int i = 0; i < editorZones; ++i)
            zones.push_back (std::make_unique<ConnectionTarget> (editor.get(), synth->getModuleIdentifier (i % 2 == 0 ? vca : 29 + (i % 3)),
                                                                 i % 4, i % 3));
        for (auto& z : zones)
            z->findConnection();
    }

    ~Rig()
    {
        zones.clear();
        editor.reset();
        processor.reset();
    }

    ConnectionRecord* findLevel (int slot)
    {
        for (auto* r : synth->getConnectionRecords())
            if (r->destinationIdentifier->moduleId == vca && r->destinationInput == levelInput && r->slot == slot)
                return r;
        return nullptr;
    }

    // Enter: remove P, add the source; leave: remove it, add P back.
    void previewStep()
    {
        if (auto* p = findLevel (0))
            synth->removeConnection (p);
        if (auto* preview = synth->addConnection (synth->getModuleIdentifier (lfo1), 0, synth->getModuleIdentifier (vca), levelInput, 0, 1.0f))
            synth->removeConnection (preview);
        synth->addConnection (synth->getModuleIdentifier (envelope1), 0, synth->getModuleIdentifier (vca), levelInput, 0, 1.0f);
    }

    std::unique_ptr<OrvaneAudioProcessor> processor;
    std::unique_ptr<BenchEditor> editor;
    OrvaneSynthesizer* synth = nullptr;
    std::vector<std::unique_ptr<ConnectionTarget>> zones;
};

void BM_PreviewStepEnterAndLeave (benchmark::State& state)
{
    Rig rig;
    if (rig.synth == nullptr || rig.findLevel (0) == nullptr)
    {
        state.SkipWithError ("no engine or no level connection");
        return;
    }
    for (auto _ : state)
        rig.previewStep();
    state.counters["zones"] = (double) rig.zones.size();
}
BENCHMARK (BM_PreviewStepEnterAndLeave)->Unit (benchmark::kMicrosecond);

void BM_AmountStep (benchmark::State& state)
{
    Rig rig;
    auto* p = rig.synth != nullptr ? rig.findLevel (0) : nullptr;
    if (p == nullptr)
    {
        state.SkipWithError ("no level connection");
        return;
    }
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 0.99f ? -1.0f : v + 0.001f;
        p->amount = v;
        const ConnectionRecord copy = *p;
        rig.synth->setConnectionAmount (copy, v);
    }
    state.counters["voices"] = (double) rig.synth->getNumNoteVoices();
}
BENCHMARK (BM_AmountStep)->Unit (benchmark::kMicrosecond);

void BM_SilentSlicesDuringAmountsAndPreviews (benchmark::State& state)
{
    Rig rig;
    auto* synth = rig.synth;
    if (synth == nullptr || rig.findLevel (0) == nullptr)
    {
        state.SkipWithError ("no engine");
        return;
    }
    synth->setSampleRate (88200.0);
    synth->noteOn (1, 60, 0.8f);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        float left[32], right[32];
        float* channels[] = { left, right };
        while (running.load())
        {
            synth->render (channels, 32);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    uint64_t amountSilent = 0, previewSilent = 0, slices = 0;
    for (auto _ : state)
    {
        const auto before = synth->getNumSilentSlices();
        const auto slicesBefore = synth->getNumSlices();
        for (int i = 0; i < 500; ++i)
        {
            auto* p = rig.findLevel (0);
            const float v = (float) (i % 200) / 100.0f - 1.0f;
            p->amount = v;
            synth->setConnectionAmount (*p, v);
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
        const auto afterAmounts = synth->getNumSilentSlices();
        for (int i = 0; i < 20; ++i)
        {
            rig.previewStep();
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        amountSilent += afterAmounts - before;
        previewSilent += synth->getNumSilentSlices() - afterAmounts;
        slices += synth->getNumSlices() - slicesBefore;
    }
    running = false;
    audio.join();
    state.counters["silentDuringAmounts"] = (double) amountSilent;
    state.counters["silentDuringPreviews"] = (double) previewSilent;
    state.counters["slicesRendered"] = (double) slices;
}
BENCHMARK (BM_SilentSlicesDuringAmountsAndPreviews)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
