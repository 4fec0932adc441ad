// The lane kernels against the scalar per-voice path: eight voices' modules
// rendered one by one with process(), and as one group call on each
// instruction set the kernels were compiled for. 96 kHz, 64-sample blocks,
// econMode 0; the cost is ns per voice-sample. (The phaser filter's and the
// VPS oscillator's process() use SLEEF's one-value tanh and sine, which give
// the bits of the vector ones.)

#include "bench/dsp/VoiceModuleBench.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/SourceTestSupport.h"

#include <memory>

using namespace voicebench;

namespace
{
// Registers, before main runs, a scalar benchmark and one lanes benchmark per runnable instruction
// set for each case, all rendering eight voices of one module type. runVoices and
// runWavetableVoices build the voices the same way: eight harnesses, each owning its module, with
// raw module pointers collected for the group call. Both warm up 2000 blocks under flush-to-zero
// and then time renderAll. A forced target stays in force until forceTarget (0) runs after the
// timed loop.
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
        { "PhaserFilter res 0.6", ModuleType::PhaserFilter, { { 0, 0.5f }, { 1, 800.0f }, { 2, 0.6f }, { 4, 1.0f } }, {} },
        { "VPSOscillator", ModuleType::VPSOscillator, { { 0, 1.6f }, { 1, 0.3f }, { 2, 1.0f }, { 3, 1.0f } }, {} },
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
        // The seed 3 + v gives each voice its own noise block.
        const auto noise = dspkit::whiteNoise (64, static_cast<uint32_t> (3 + v), 0.5f);
        std::copy (noise.begin(), noise.end(), audio.audio.begin());
        modules.push_back (&h->module());
        // The harness owns the module, so the raw pointers in modules stay valid only while
        // harnesses lives, which is until the function returns.
        harnesses.push_back (std::move (h));
    }

    // The group function is looked up from the first voice's module; every voice here is built
    // with the same type.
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

    // The scope object puts the previous flush bits back when the function returns, after the
    // timed loop.
    FlushToZero ftz (true);
    for (int i = 0; i < 2000; ++i)
        renderAll();
    for (auto _ : state)
    {
        renderAll();
        benchmark::DoNotOptimize (modules[0]->getOutput (0)[0]);
    }
    simd::forceTarget (0);
    // One iteration renders 64 samples for each of the 8 voices, 512 in all, so the cost reads per
    // voice-sample.
    setCost (state, 64 * voices);
}

// Wavetable oscillators: both tables read (crossfade 0.5), a different
// pitch per voice, the first voice synced by a train every 200 samples.
void runWavetableVoices (benchmark::State& state, int64_t target)
{
    static const auto first = sourcetest::harmonicTable ({ 1.0, 0.5, 0.33, 0.25, 0.2, 0.16 });
    static const auto second = sourcetest::harmonicTable ({ 0.2, 0.0, 1.0, 0.0, 0.3 }, 1);
    const std::vector<WavetableEntry*> tables { first.get(), second.get() };

    std::vector<std::unique_ptr<dspkit::ModuleHarness>> harnesses;
    std::vector<ModuleBase*> modules;
    for (int32_t v = 0; v < voices; ++v)
    {
        auto h = std::make_unique<dspkit::ModuleHarness> (ModuleType::WavetableOscillator, 96000.0, 64);
        h->setDefaults();
        // Only the seventh value differs between voices: 1.0 for voice 0, 0.0 for the rest.
        const float values[] = { 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, v == 0 ? 1.0f : 0.0f };
        for (int32_t i = 0; i < 7; ++i)
            h->setValue (i, values[i]);
        sourcetest::attachTables (*h, tables);
        h->activate();
        h->setSampleRate (96000.0);
        auto& fm = h->connectControl (1);
        // Each voice plays its own pitch, 110 × (1 + 0.37 v) Hz: voice 2 gets 110 × 1.74 = 191.4
        // Hz.
        fm.control = sourcetest::fmFor (110.0 * (1.0 + 0.37 * v));
        // The audio buffer holds the same value as the control, so the input is constant whichever
        // of the two the module reads.
        std::fill (fm.audio.begin(), fm.audio.end(), fm.control);
        auto& sync = h->connectAudio (2);
        std::fill (sync.audio.begin(), sync.audio.end(), 0.0f);
        // Only voice 0 gets a non-zero sync sample; the other voices' sync inputs hold zeros.
        if (v == 0)
            sync.audio[20] = 0.5f;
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

// The lambda runs during static initialisation, so every benchmark is registered before main runs.
const bool registered = []
{
    benchmark::RegisterBenchmark ("dsp_lanes/WavetableOscillator/8 voices/scalar process",
                                  [] (benchmark::State& s) { runWavetableVoices (s, -1); });
    for (const auto target : simd::runnableTargets())
        benchmark::RegisterBenchmark ((std::string ("dsp_lanes/WavetableOscillator/8 voices/lanes ") + simd::targetName (target)).c_str(),
                                      [target] (benchmark::State& s) { runWavetableVoices (s, target); });

    for (const auto& c : laneCases())
    {
        // The lambda captures the case by copy because the vector returned by laneCases is a
        // temporary that is gone before the benchmark runs.
        benchmark::RegisterBenchmark (("dsp_lanes/" + c.name + "/8 voices/scalar process").c_str(),
                                      [c] (benchmark::State& s) { runVoices (s, c, -1); });
        // runnableTargets decides how many lanes variants each case gets; each one passes its
        // target on to runVoices, which forces it.
        for (const auto target : simd::runnableTargets())
            benchmark::RegisterBenchmark (("dsp_lanes/" + c.name + "/8 voices/lanes " + simd::targetName (target)).c_str(),
                                          [c, target] (benchmark::State& s) { runVoices (s, c, target); });
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
