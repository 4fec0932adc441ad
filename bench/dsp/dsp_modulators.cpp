// Cost of the modulation sources per block, reported also per sample, at the
// rates of the note and program voices (88.2 and 96 kHz, 64-sample blocks).
// Only process() is timed, under flush-to-zero as the render runs it.

#include "dsp/Modulators.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

using namespace dspkit;

namespace
{
double rateOf (const benchmark::State& state) { return static_cast<double> (state.range (0)); }

// A control source whose value the benchmark sets; the harness does not
// refill it, as only process() runs inside the timed loop.
Source& controlSource (ModuleHarness& h, int32_t input, float value)
{
    SourceOptions o;
    o.audioRate = false;
    auto& s = h.connect (input, o);
    s.stop();
    s.control = value;
    return s;
}

// Counts allocations over a warm-up, then times process() alone, with
// `beforeBlock` (a configuration change, a voice's field write) in the loop.
void runModule (benchmark::State& state, ModuleHarness& h, const std::function<void (int64_t)>& beforeBlock = {})
{
    h.setCapture (false);
    h.countAllocations (true);
    h.run (1000);
    h.countAllocations (false);
    const auto allocations = h.allocationsInProcess();

    {
        const juce::ScopedNoDenormals noDenormals;
        auto& module = h.module();
        int64_t block = 0;
        for (auto _ : state)
        {
            if (beforeBlock)
                beforeBlock (block++);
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

//==============================================================================
// The envelope held in one stage: times so long that the stage lasts for
// the whole run, the gate code that keeps it there.
void adsrInStage (benchmark::State& state)
{
    const auto stage = static_cast<int32_t> (state.range (1));
    ModuleHarness h (ModuleType::AdsrEnvelope, rateOf (state), 64);
    h.setDefaults();
    for (int32_t t : { AdsrEnvelope::attackTime, AdsrEnvelope::decayTime, AdsrEnvelope::releaseTime })
        h.setValue (t, 1e7f);
    h.setValue (AdsrEnvelope::snap, 0.5f);
    h.activate();
    auto& gate = controlSource (h, 0, 1.0f);
    for (int32_t i = 1; i < 5; ++i)
        controlSource (h, i, 0.1f);

    switch (stage)
    {
        case AdsrEnvelope::attack:
            h.module().process();
            gate.control = 2.0f;
            break;
        case AdsrEnvelope::decay:
            h.setValue (AdsrEnvelope::attackTime, 0.001f);
            h.module().process();
            gate.control = 2.0f;
            h.module().process();
            break;
        case AdsrEnvelope::sustain:
            gate.control = 2.0f;
            break;
        case AdsrEnvelope::release:
            gate.control = 3.0f;
            h.module().process();
            gate.control = 0.0f;
            break;
        default:
            gate.control = 4.0f;
            h.module().process();
            gate.control = 0.0f;
            break;
    }
    h.module().process();
    if (h.as<AdsrEnvelope>()->getStage() != stage)
    {
        state.SkipWithError ("the envelope is not in the stage measured");
        return;
    }
    runModule (state, h);
}

//==============================================================================
// Keyboard follow with drawn curves and a glide. `redraw` 1 changes a
// breakpoint every block, so both maps are drawn every block (the cost
// without the redraw cache); 0 keeps the breakpoints, so they are drawn once.
void keyboardFollow (benchmark::State& state)
{
    const bool redraw = state.range (1) != 0;
    ModuleHarness h (ModuleType::KeyboardFollow, rateOf (state), 64);
    h.setDefaults();
    const float xs[5] = { 0, 30, 64, 100, 127 };
    const float ys[5] = { 10, 40, 60, 110, 120 };
    for (int32_t curve = 0; curve < 2; ++curve)
        for (int32_t k = 0; k < 5; ++k)
        {
            h.setValue (KeyboardFollow::firstBreakpoint + 10 * curve + 2 * k, xs[k]);
            h.setValue (KeyboardFollow::firstBreakpoint + 10 * curve + 2 * k + 1, ys[k] - 5.0f * curve);
        }
    h.setParameter (KeyboardFollow::glide1Time, 0.3f);
    h.setParameter (KeyboardFollow::glide2Time, 0.3f);
    h.activate();
    controlSource (h, 0, 0.0f);
    auto* follow = h.as<KeyboardFollow>();
    follow->noteNumber = 64;
    follow->gate = 1.0f;
    follow->pitchWheelPosition = 0.01f;

    auto& config = h.config();
    const int32_t moved = KeyboardFollow::firstBreakpoint + 3;   // curve 1, Y1
    runModule (state, h, [&] (int64_t block) {
        if (redraw)
            config.setValue (moved, (block & 1) != 0 ? 40.0f : 41.0f);
        follow->noteNumber = static_cast<int32_t> (40 + (block & 31));
    });
}

//==============================================================================
// The LFO free-running, synced to the tempo, and locked to the transport.
void wavetableLfo (benchmark::State& state)
{
    const auto mode = state.range (1);
    ModuleHarness h (ModuleType::WavetableLfo, rateOf (state), 64);
    h.setDefaults();
    h.setValue (WavetableLfo::rate1, 3.7f);
    h.setValue (WavetableLfo::waveType1, 9.0f);
    h.setValue (WavetableLfo::waveType2, 8.0f);
    h.setValue (WavetableLfo::delayStartTime, 0.001f);
    h.setValue (WavetableLfo::fadeInTime, 0.001f);
    h.setValue (WavetableLfo::hostSync, mode == 0 ? 0.0f : 1.0f);
    h.activate();
    controlSource (h, 0, 2.0f);
    controlSource (h, 1, 0.5f);
    controlSource (h, 5, 0.1f);
    controlSource (h, 6, 0.2f);

    int64_t position = 0;
    runModule (state, h, [&] (int64_t) {
        if (mode == 2)
        {
            h.module().transportPosition = position;
            h.module().transportPlaying = true;
            h.module().timelineSync = true;
            position += 64;
        }
    });
}

//==============================================================================
// The sequencer on a bouncing loop with smoothing, free or transport-locked.
void sequencer (benchmark::State& state)
{
    const bool locked = state.range (1) != 0;
    ModuleHarness h (ModuleType::Sequencer, rateOf (state), 64);
    h.setDefaults();
    h.setValue (Sequencer::loopStart, 2.0f);
    h.setValue (Sequencer::loopEnd, 13.0f);
    h.setValue (Sequencer::loopDirection, 4.0f);
    h.setValue (Sequencer::hostSync, locked ? 1.0f : 0.0f);
    h.setParameter (Sequencer::outputSmooth, 0.4f);
    h.setParameter (Sequencer::rate, 0.9f);
    for (int32_t i = 0; i < Sequencer::numSteps; ++i)
        h.setNormalisedValue (Sequencer::firstStepLevel + i, static_cast<float> ((i * 7) % 16) / 15.0f);
    h.activate();
    controlSource (h, 0, 2.0f);
    controlSource (h, 1, 24.0f);
    controlSource (h, 2, 0.0f);

    int64_t position = 0;
    runModule (state, h, [&] (int64_t) {
        if (locked)
        {
            h.module().transportPosition = position;
            h.module().transportPlaying = true;
            h.module().timelineSync = true;
            position += 64;
        }
    });
}
} // namespace

BENCHMARK (adsrInStage)
    ->ArgNames ({ "rate", "stage" })
    ->ArgsProduct ({ { 88200, 96000 }, { AdsrEnvelope::idle, AdsrEnvelope::attack, AdsrEnvelope::decay,
                                         AdsrEnvelope::sustain, AdsrEnvelope::release } });
BENCHMARK (keyboardFollow)->ArgNames ({ "rate", "redraw" })->ArgsProduct ({ { 88200, 96000 }, { 1, 0 } });
BENCHMARK (wavetableLfo)->ArgNames ({ "rate", "free0_sync1_transport2" })->ArgsProduct ({ { 88200, 96000 }, { 0, 1, 2 } });
BENCHMARK (sequencer)->ArgNames ({ "rate", "transport" })->ArgsProduct ({ { 88200, 96000 }, { 0, 1 } });

BENCHMARK_MAIN();
