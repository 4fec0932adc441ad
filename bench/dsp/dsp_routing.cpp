// Cost of the routing modules per block, reported per sample at the rate and
// block length of their voice: note-voice modules at 88.2 and 96 kHz in
// 64-sample blocks, master-effect modules at 48 kHz in 32-sample blocks.
// Only process() is timed, under flush-to-zero as the render runs it.

#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

using namespace dspkit;

namespace
{
void fillOnce (Source& s, uint32_t seed)
{
    const auto noise = whiteNoise (ModuleBase::maxBlockLength, seed, 0.5f);
    std::copy (noise.begin(), noise.end(), s.audio.begin());
    s.control = 0.25f;
}

Source& addSource (ModuleHarness& h, int32_t input, bool audioRate, int32_t active = 1,
                   int32_t moduleType = ModuleType::AnalogOscillator)
{
    SourceOptions o;
    o.audioRate = audioRate;
    o.active = active;
    o.moduleType = moduleType;
    auto& s = h.connect (input, o);
    fillOnce (s, static_cast<uint32_t> (input * 31 + 7));
    return s;
}

// Counts allocations over a warm-up, then times process() alone.
void runModule (benchmark::State& state, ModuleHarness& h)
{
    h.setCapture (false);
    h.countAllocations (true);
    h.run (1000);
    h.countAllocations (false);
    const auto allocations = h.allocationsInProcess();

    {
        const juce::ScopedNoDenormals noDenormals;
        auto& module = h.module();
        for (auto _ : state)
        {
            module.process();
            benchmark::ClobberMemory();
        }
    }

    const auto blockLength = static_cast<double> (h.module().blockLength);
    state.counters["allocations"] = static_cast<double> (allocations);
    state.counters["per_sample"] = benchmark::Counter (blockLength, benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
    if (allocations != 0)
        state.SkipWithError ("process allocated");
}

double rateOf (const benchmark::State& state) { return static_cast<double> (state.range (0)); }

//==============================================================================
void mixerSixSources (benchmark::State& state)
{
    ModuleHarness h (ModuleType::Mixer, rateOf (state), 64);
    h.setDefaults();
    h.activate();
    for (int32_t k = 0; k < 6; ++k)
        addSource (h, k, true);
    runModule (state, h);
}

void vcaWithEnvelope (benchmark::State& state)
{
    ModuleHarness h (ModuleType::Vca, rateOf (state), 64);
    h.setDefaults();
    h.activate();
    addSource (h, 0, true);
    addSource (h, 1, false, 1, ModuleType::AdsrEnvelope).control = 0.8f;
    runModule (state, h);
}

void monoBypass (benchmark::State& state)
{
    ModuleHarness h (ModuleType::MonoBypass, rateOf (state), 64);
    h.activate();
    addSource (h, 0, true);
    runModule (state, h);
}

// Every channel bound: 2 blocks and 31 values from another voice.
void inputBusAllChannels (benchmark::State& state)
{
    ModuleHarness h (ModuleType::InputBus, rateOf (state), 64);
    h.activate();
    static float blocks[2][ModuleBase::maxBlockLength];
    static float values[31];
    for (int32_t c = 0; c < 2; ++c)
        h.module().setExternalInput (blocks[c], c);
    for (int32_t c = 2; c < 33; ++c)
        h.module().setExternalInput (&values[c - 2], c);
    runModule (state, h);
}

// A connection on every one of the 31 inputs.
void outputBusAllChannels (benchmark::State& state)
{
    ModuleHarness h (ModuleType::OutputBus, rateOf (state), 64);
    h.activate();
    for (int32_t i = 0; i < h.numInputs(); ++i)
        addSource (h, i, h.isInputAudio (i));
    runModule (state, h);
}

void panner (benchmark::State& state)
{
    ModuleHarness h (ModuleType::Panner, rateOf (state), 32);
    h.setDefaults();
    h.activate();
    addSource (h, 0, true);
    addSource (h, 1, true);
    runModule (state, h);
}

// range(1) connections per input, one of them active: the outputs of a whole
// effect set, of which only the switched-on module counts.
void stereoRouting (benchmark::State& state, int32_t type)
{
    ModuleHarness h (type, rateOf (state), 32);
    h.activate();
    for (int32_t input = 0; input < 2; ++input)
        for (int64_t c = 0; c < state.range (1); ++c)
            addSource (h, input, true, c == 0 ? 1 : 0);
    runModule (state, h);
}

void stereoMixer (benchmark::State& state) { stereoRouting (state, ModuleType::StereoMixer); }
void stereoBypass (benchmark::State& state) { stereoRouting (state, ModuleType::StereoBypass); }
} // namespace

BENCHMARK (mixerSixSources)->ArgName ("rate")->Arg (88200)->Arg (96000);
BENCHMARK (vcaWithEnvelope)->ArgName ("rate")->Arg (88200)->Arg (96000);
BENCHMARK (monoBypass)->ArgName ("rate")->Arg (88200)->Arg (96000);
BENCHMARK (inputBusAllChannels)->ArgName ("rate")->Arg (88200)->Arg (96000);
BENCHMARK (outputBusAllChannels)->ArgName ("rate")->Arg (88200)->Arg (96000);
BENCHMARK (panner)->ArgName ("rate")->Arg (48000);
BENCHMARK (stereoMixer)->ArgNames ({ "rate", "connections" })->Args ({ 48000, 1 })->Args ({ 48000, 10 });
BENCHMARK (stereoBypass)->ArgNames ({ "rate", "connections" })->Args ({ 48000, 1 })->Args ({ 48000, 10 });

BENCHMARK_MAIN();
