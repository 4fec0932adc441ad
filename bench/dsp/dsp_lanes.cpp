// The lane kernels against the scalar per-voice path: eight voices' modules
// rendered one by one with process(), and as one group call on each
// instruction set the kernels were compiled for. 96 kHz, 64-sample blocks,
// econMode 0; the cost is ns per voice-sample.

#include "bench/dsp/VoiceModuleBench.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"

#include <memory>

using namespace voicebench;

namespace
{
constexpr int32_t voices = 8;

std::vector<Case> laneCases()
{
    return {
        { "SingleFilter type 3 res 4.1", ModuleType::SingleFilter, { { 0, 1000.0f }, { 1, 4.1f }, { 2, 3.0f } }, {} },
        { "DualFilter series res 4.1", ModuleType::DualFilter,
          { { 0, 800.0f }, { 1, 4.1f }, { 2, 3.0f }, { 3, 1500.0f }, { 4, 4.1f }, { 5, 3.0f }, { 6, 0.0f } }, {} },
        { "DualFilter parallel res 4.1", ModuleType::DualFilter,
          { { 0, 800.0f }, { 1, 4.1f }, { 2, 3.0f }, { 3, 1500.0f }, { 4, 4.1f }, { 5, 3.0f }, { 6, 1.0f } }, {} },
        { "MouthFilter", ModuleType::MouthFilter, { { 0, 0.7f }, { 1, 2.0f }, { 2, 5.0f }, { 3, 7.0f }, { 4, 0.3f }, { 5, 1.0f } }, {} },
    };
}

// target < 0: each module's process(); otherwise the group call on that target.
void runVoices (benchmark::State& state, const Case& c, int64_t target)
{
    std::vector<std::unique_ptr<dspkit::ModuleHarness>> harnesses;
    std::vector<ModuleBase*> modules;
    for (int32_t v = 0; v < voices; ++v)
    {
        auto h = std::make_unique<dspkit::ModuleHarness> (c.type, 96000.0, 64);
        h->setDefaults();
        for (const auto& [index, value] : c.values)
            h->setValue (index, value * (1.0f + 0.01f * static_cast<float> (v)));
        h->applyConfig();
        h->activate();
        auto& audio = h->connectAudio (0);
        const auto noise = dspkit::whiteNoise (64, static_cast<uint32_t> (3 + v), 0.5f);
        std::copy (noise.begin(), noise.end(), audio.audio.begin());
        modules.push_back (&h->module());
        harnesses.push_back (std::move (h));
    }

    const auto group = findModuleGroupProcess (modules[0]);
    if (target >= 0)
        simd::forceTarget (target);
    const auto renderAll = [&]
    {
        if (target < 0)
            for (auto* m : modules)
                m->process();
        else
            group (modules.data(), voices);
    };

    FlushToZero ftz (true);
    for (int i = 0; i < 2000; ++i)
        renderAll();
    for (auto _ : state)
    {
        renderAll();
        benchmark::DoNotOptimize (modules[0]->getOutput (0)[0]);
    }
    simd::forceTarget (0);
    setCost (state, 64 * voices);
}

const bool registered = []
{
    for (const auto& c : laneCases())
    {
        benchmark::RegisterBenchmark (("dsp_lanes/" + c.name + "/8 voices/scalar process").c_str(),
                                      [c] (benchmark::State& s) { runVoices (s, c, -1); });
        for (const auto target : simd::runnableTargets())
            benchmark::RegisterBenchmark (("dsp_lanes/" + c.name + "/8 voices/lanes " + simd::targetName (target)).c_str(),
                                          [c, target] (benchmark::State& s) { runVoices (s, c, target); });
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
