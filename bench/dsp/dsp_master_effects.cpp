// Cost of the master effects per sample at the master-effects voice's rate
// (48 kHz, 32-sample blocks; the reverb also at 96 kHz), with only process()
// timed under flush-to-zero as the render runs it. Also: the cost of
// switching each delay and the reverb on (it clears their lines), and a tail
// of 30 s of silence after a loud input with flush-to-zero on and off.

#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace dspkit;

namespace
{
using Values = std::vector<std::pair<int32_t, float>>;

constexpr double masterRate = 48000.0;
constexpr int32_t masterBlock = 32;

void fillOnce (Source& s, uint32_t seed, float amplitude)
{
    const auto noise = whiteNoise (ModuleBase::maxBlockLength, seed, amplitude);
    std::copy (noise.begin(), noise.end(), s.audio.begin());
    s.control = 0.0f;
}

// A master effect with its defaults and the given plain values, switched on,
// with noise held on both audio inputs.
struct Effect
{
    Effect (int32_t type, const Values& plain, double rate = masterRate)
        : h (type, rate, masterBlock)
    {
        h.setDefaults();
        for (const auto& [index, value] : plain)
            h.setValue (index, value);
        h.applyConfig();
        h.activate();
        left = &h.connectAudio (0);
        right = &h.connectAudio (1);
        fillOnce (*left, 1, 0.5f);
        fillOnce (*right, 2, 0.5f);
        h.setCapture (false);
    }

    ModuleHarness h;
    Source* left = nullptr;
    Source* right = nullptr;
};

void perSample (benchmark::State& state, double blockLength)
{
    state.counters["per_sample"] = benchmark::Counter (blockLength, benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
}

// Counts allocations over a warm-up, then times process() alone; `between`
// runs before each block (untimed work is not separated: keep it tiny).
template <typename Between>
void runEffect (benchmark::State& state, Effect& e, Between between)
{
    e.h.countAllocations (true);
    e.h.run (1000);
    e.h.countAllocations (false);
    const auto allocations = e.h.allocationsInProcess();

    {
        const juce::ScopedNoDenormals noDenormals;
        auto& module = e.h.module();
        int64_t block = 0;
        for (auto _ : state)
        {
            between (module, block++);
            module.process();
            benchmark::ClobberMemory();
        }
    }
    state.counters["allocations"] = static_cast<double> (allocations);
    perSample (state, masterBlock);
    if (allocations != 0)
        state.SkipWithError ("process allocated");
}

void runEffect (benchmark::State& state, Effect& e)
{
    runEffect (state, e, [] (ModuleBase&, int64_t) {});
}

//==============================================================================
void tubeDistortion (benchmark::State& state)
{
    Effect e (ModuleType::TubeDistortion, { { 1, 5.0f }, { 2, 5.0f } });
    runEffect (state, e);
}

// The time keeps gliding: its target flips between 0.1 s and 1.9 s every
// 1000 blocks (0.67 s), far from settled either way.
void echoDuringAGlide (benchmark::State& state)
{
    Effect e (ModuleType::Echo, { { 3, 0.1f }, { 4, 0.6f } });
    auto& config = e.h.config();
    runEffect (state, e, [&config] (ModuleBase&, int64_t block) {
        if (block % 1000 == 0)
            config.setValue (3, (block / 1000) % 2 == 0 ? 1.9f : 0.1f);
    });
}

void doubleEcho (benchmark::State& state)
{
    Effect e (ModuleType::DoubleEcho, { { 1, 0.3f }, { 2, 0.45f }, { 3, 0.6f } });
    runEffect (state, e);
}

void pingPongEcho (benchmark::State& state)
{
    Effect e (ModuleType::PingPongEcho, { { 3, 0.6f } });
    runEffect (state, e);
}

void bucketDelay (benchmark::State& state)
{
    const float seconds = static_cast<float> (state.range (0)) * 0.001f;
    Effect e (ModuleType::BucketDelay, { { 1, seconds }, { 2, 0.5f } });
    runEffect (state, e);
}

// Every block follows a snap to 0.00001 s: before the snap was limited, the
// first blocks after it ran about 40,000 ticks per sample.
void bucketDelayAfterASnap (benchmark::State& state)
{
    Effect e (ModuleType::BucketDelay, { { 1, 0.00001f }, { 2, 0.5f } });
    auto* config = &e.h.config();
    runEffect (state, e, [config] (ModuleBase& module, int64_t) { module.setConfig (config); });
}

void reverb (benchmark::State& state)
{
    Effect e (ModuleType::Reverb, { { 3, 0.9f }, { 5, 6000.0f } }, static_cast<double> (state.range (0)));
    runEffect (state, e);
}

void chorusSine (benchmark::State& state)
{
    Effect e (ModuleType::Chorus, { { 3, 0.0f }, { 1, 0.8f }, { 2, 0.5f }, { 5, 0.3f }, { 6, 0.004f } });
    runEffect (state, e);
}

void phaserSixStages (benchmark::State& state)
{
    Effect e (ModuleType::Phaser, { { 1, 1.0f }, { 6, 6.0f }, { 4, 0.6f } });
    runEffect (state, e);
}

//==============================================================================
// Switching on: a reset that clears the lines, then the snap.
void switchingOn (benchmark::State& state)
{
    Effect e (static_cast<int32_t> (state.range (0)), {});
    auto& module = e.h.module();
    for (auto _ : state)
    {
        module.setActive (1);
        benchmark::ClobberMemory();
    }
    state.SetLabel (std::string (ModuleTypeNames.text (static_cast<int32_t> (state.range (0)))));
}

//==============================================================================
// One second of loud noise (untimed), then 30 s of silence timed, with
// flush-to-zero on (as the render runs) or off.
void silentTail (benchmark::State& state)
{
    const auto type = static_cast<int32_t> (state.range (0));
    const bool flushToZero = state.range (1) != 0;
    Values values;
    switch (type)
    {
        case ModuleType::Echo: values = { { 3, 0.25f }, { 4, 0.9f }, { 1, 20.0f }, { 2, 8000.0f } }; break;
        case ModuleType::BucketDelay: values = { { 1, 0.25f }, { 2, 0.8f } }; break;
        case ModuleType::Reverb: values = { { 3, 0.9f }, { 4, 20.0f }, { 5, 9820.0f } }; break;
        case ModuleType::Chorus: values = { { 5, 0.9f }, { 6, 0.01f } }; break;
        case ModuleType::Phaser: values = { { 4, 0.95f } }; break;
        default: break;
    }

    const int64_t silentBlocks = static_cast<int64_t> (30.0 * masterRate) / masterBlock;
    for (auto _ : state)
    {
        state.PauseTiming();
        Effect e (type, values);
        fillOnce (*e.left, 3, 0.9f);
        fillOnce (*e.right, 4, 0.9f);
        e.h.run (static_cast<int64_t> (masterRate) / masterBlock);
        std::fill (e.left->audio.begin(), e.left->audio.end(), 0.0f);
        std::fill (e.right->audio.begin(), e.right->audio.end(), 0.0f);
        auto& module = e.h.module();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (flushToZero);
        state.ResumeTiming();

        for (int64_t b = 0; b < silentBlocks; ++b)
            module.process();
        benchmark::ClobberMemory();

        state.PauseTiming();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        state.ResumeTiming();
    }
    state.SetLabel (std::string (ModuleTypeNames.text (type)) + (flushToZero ? ", flush-to-zero" : ", denormals kept"));
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (silentBlocks * masterBlock),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (tubeDistortion);
BENCHMARK (echoDuringAGlide);
BENCHMARK (doubleEcho);
BENCHMARK (pingPongEcho);
BENCHMARK (bucketDelay)->ArgName ("ms")->Arg (500)->Arg (10);
BENCHMARK (bucketDelayAfterASnap);
BENCHMARK (reverb)->ArgName ("rate")->Arg (48000)->Arg (96000);
BENCHMARK (chorusSine);
BENCHMARK (phaserSixStages);
BENCHMARK (switchingOn)
    ->Arg (ModuleType::Echo)
    ->Arg (ModuleType::DoubleEcho)
    ->Arg (ModuleType::PingPongEcho)
    ->Arg (ModuleType::BucketDelay)
    ->Arg (ModuleType::Reverb)
    ->Arg (ModuleType::Chorus)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (silentTail)
    ->ArgsProduct ({ { ModuleType::Echo, ModuleType::BucketDelay, ModuleType::Reverb, ModuleType::Chorus, ModuleType::Phaser }, { 1, 0 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);

BENCHMARK_MAIN();
