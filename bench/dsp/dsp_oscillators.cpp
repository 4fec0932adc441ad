// Cost of the sound sources per sample at the note voice's rates (88.2 and
// 96 kHz, 64-sample blocks). Only process() is timed, under flush-to-zero as
// the render runs it. Includes the pathological cases: a sine 192 semitones
// up and a saw whose increment is above 1.

#include "dsp/MathConstants.h"
#include "dsp/WavetableEntry.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace dspkit;

namespace
{
// fmFor divides by this, so a linear-FM value of 0 keeps it and 1000 Hz needs 1000 / 261.62 - 1 ≈
// 2.822.
constexpr float baseFrequency = 261.62f;
using maths::pi;

// Counts allocations over a warm-up, then times process() alone.
void runModule (benchmark::State& state, ModuleHarness& h)
{
    h.setCapture (false);
    // Allocations are counted over the 1000 warm-up blocks only; the timed loop runs uncounted,
    // and a nonzero count fails the run once timing ends.
    h.countAllocations (true);
    h.run (1000);
    h.countAllocations (false);
    const auto allocations = h.allocationsInProcess();

    {
        // Flush-to-zero covers the timed loop alone; the scope closes before the counters are set.
        const juce::ScopedNoDenormals noDenormals;
        auto& module = h.module();
        for (auto _ : state)
        {
            module.process();
            // Forces process()'s writes to memory so the compiler cannot drop a block whose output
            // nothing reads.
            benchmark::ClobberMemory();
        }
    }

    state.counters["allocations"] = static_cast<double> (allocations);
    // The counter holds the block length as a rate, inverted: 64 samples per iteration at 1 µs
    // each is 64 million samples a second, shown as about 15.6 ns per sample.
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (h.module().blockLength),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (allocations != 0)
        state.SkipWithError ("process allocated");
}

double rateOf (const benchmark::State& state) { return static_cast<double> (state.range (0)); }
double frequencyOf (const benchmark::State& state) { return static_cast<double> (state.range (1)); }

// A constant control value on an input.
void hold (ModuleHarness& h, int32_t input, float value)
{
    SourceOptions o;
    // The source's kind follows the input, and both its buffer and its control value carry the
    // value, so the module reads it whichever way it takes that input.
    o.audioRate = h.isInputAudio (input);
    auto& s = h.connect (input, o);
    std::fill (s.audio.begin(), s.audio.end(), value);
    s.control = value;
}

// The linear-FM value that moves 261.62 Hz to f.
float fmFor (double frequency) { return static_cast<float> (frequency / baseFrequency - 1.0); }

std::unique_ptr<ModuleHarness> analog (double rate, float wave, double frequency, float sync = 0.0f)
{
    auto h = std::make_unique<ModuleHarness> (ModuleType::AnalogOscillator, rate, 64);
    h->setDefaults();
    // Parameters 0 to 5 are set in order from this list: the wave first and the sync flag last.
    const float values[] = { wave, 1.0f, 1.0f, 0.0f, 0.5f, sync };
    for (int32_t i = 0; i < 6; ++i)
        h->setValue (i, values[i]);
    h->activate();
    // Input 1 takes the linear FM that moves the base frequency to the one requested.
    hold (*h, 1, fmFor (frequency));
    return h;
}

void analogWave (benchmark::State& state, float wave)
{
    auto h = analog (rateOf (state), wave, frequencyOf (state));
    runModule (state, *h);
}

void analogSine (benchmark::State& state) { analogWave (state, 1.0f); }
void analogSaw (benchmark::State& state) { analogWave (state, 2.0f); }
void analogPulse (benchmark::State& state) { analogWave (state, 3.0f); }
void analogTriangle (benchmark::State& state) { analogWave (state, 5.0f); }

// A 4.05 kHz saw synced by a 1.5 kHz master: about one reset per block.
void analogSyncedSaw (benchmark::State& state)
{
    auto h = analog (rateOf (state), 2.0f, 4050.0, 1.0f);
    SourceOptions o;
    // Input 3 gets a source with default options, cleared so that sample 37 is its only nonzero
    // value in the 64-sample block.
    auto& sync = h->connect (3, o);
    sync.audio.fill (0.0f);
    sync.audio[37] = 0.4f;
    runModule (state, *h);
}

// +192 semitones: 17 MHz, the sine's phase wraps once per block by fmod.
void analogSinePathological (benchmark::State& state)
{
    auto h = analog (rateOf (state), 1.0f, 261.62);
    // 192 semitones is 16 octaves: 261.62 Hz × 65536 ≈ 17.1 MHz.
    hold (*h, 0, 192.0f);
    runModule (state, *h);
}

// An increment of 1.5: a cycle and a half per sample.
void analogSawIncrementAboveOne (benchmark::State& state)
{
    // The increment is frequency over rate, so asking for 1.5 × rate gives 1.5; at 96 kHz that is
    // 144 kHz, an FM value of about 549.4.
    auto h = analog (rateOf (state), 2.0f, 1.5 * rateOf (state));
    runModule (state, *h);
}

// A band-limited saw table (harmonics below a quarter of each level's size).
const WavetableEntry& sawTable()
{
    // The static is built on the first call, which comes during the benchmark's setup, so the
    // table's cost stays out of the timed loop.
    static const auto table = [] {
        auto entry = std::make_unique<WavetableEntry>();
        for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
        {
            const int32_t size = WavetableEntry::levelSize (k);
            for (int32_t i = 0; i < size; ++i)
            {
                double x = 0.0;
                // Summing sin(h·x)/h gives a sawtooth; stopping at size/4 means a level of 256
                // samples would hold harmonics 1 to 64.
                for (int32_t h = 1; h <= size / 4; ++h)
                    x += std::sin (2.0 * pi * h * i / size) / h;
                entry->levels[static_cast<size_t> (k)][static_cast<size_t> (i)] = static_cast<float> (0.55 * x);
            }
        }
        return entry;
    }();
    return *table;
}

void wavetable (benchmark::State& state)
{
    ModuleHarness h (ModuleType::WavetableOscillator, rateOf (state), 64);
    h.setDefaults();
    // Parameters 0 to 6 are set in order from this list.
    const float values[] = { 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f };
    for (int32_t i = 0; i < 7; ++i)
        h.setValue (i, values[i]);
    // The table list lives on the concrete config type, reached by a downcast; both entries added
    // point at the one static table.
    auto* config = dynamic_cast<WavetableOscillatorConfig*> (&h.config());
    config->wavetables.add (const_cast<WavetableEntry*> (&sawTable()));
    config->wavetables.add (const_cast<WavetableEntry*> (&sawTable()));
    h.activate();
    h.setSampleRate (rateOf (state));
    hold (h, 1, fmFor (frequencyOf (state)));
    runModule (state, h);
}

void vps (benchmark::State& state, int economy)
{
    ModuleHarness h (ModuleType::VPSOscillator, rateOf (state), 64);
    h.setDefaults();
    const float values[] = { 4.0f, 0.3f, 1.0f, 1.0f };
    for (int32_t i = 0; i < 4; ++i)
        h.setValue (i, values[i]);
    h.activate();
    // econMode is written on the module after activation: 0 for vpsFiltered, 1 for vpsEconomy.
    h.module().econMode = economy;
    hold (h, 1, fmFor (frequencyOf (state)));
    runModule (state, h);
}

void vpsFiltered (benchmark::State& state) { vps (state, 0); }
void vpsEconomy (benchmark::State& state) { vps (state, 1); }

void noise (benchmark::State& state)
{
    ModuleHarness h (ModuleType::Noise, rateOf (state), 64);
    h.setDefaults();
    h.activate();
    hold (h, 0, 0.5f);   // a cutoff that moves: coefficients every block
    runModule (state, h);
}

void feedback (benchmark::State& state)
{
    ModuleHarness h (ModuleType::Feedback, rateOf (state), 64);
    h.setDefaults();
    h.setValue (0, 1.0f);
    h.setValue (1, 0.5f);
    h.activate();
    SourceOptions o;
    auto& in = h.connect (2, o);
    // A 0.5-amplitude sine with a period of 2π / 0.05 ≈ 125.7 samples, written once into input 2's
    // buffer.
    for (size_t i = 0; i < in.audio.size(); ++i)
        in.audio[i] = static_cast<float> (0.5 * std::sin (0.05 * static_cast<double> (i)));
    runModule (state, h);
}

void ratesAndFrequencies (benchmark::internal::Benchmark* b)
{
    // Six argument pairs: each rate with 100, 1000 and 5000 Hz.
    for (int64_t rate : { 88200, 96000 })
        for (int64_t f : { 100, 1000, 5000 })
            b->Args ({ rate, f });
}

void ratesAndTwoFrequencies (benchmark::internal::Benchmark* b)
{
    for (int64_t rate : { 88200, 96000 })
        for (int64_t f : { 100, 5000 })
            b->Args ({ rate, f });
}

void rates (benchmark::internal::Benchmark* b)
{
    // The second argument is 0 because these benchmarks never read it; it fills the "hz" slot the
    // registrations name.
    for (int64_t rate : { 88200, 96000 })
        b->Args ({ rate, 0 });
}
} // namespace

BENCHMARK (analogSine)->ArgNames ({ "rate", "hz" })->Apply (ratesAndFrequencies);
BENCHMARK (analogSaw)->ArgNames ({ "rate", "hz" })->Apply (ratesAndFrequencies);
BENCHMARK (analogPulse)->ArgNames ({ "rate", "hz" })->Apply (ratesAndFrequencies);
BENCHMARK (analogTriangle)->ArgNames ({ "rate", "hz" })->Apply (ratesAndFrequencies);
BENCHMARK (analogSyncedSaw)->ArgNames ({ "rate", "hz" })->Apply (rates);
BENCHMARK (analogSinePathological)->ArgNames ({ "rate", "hz" })->Apply (rates);
BENCHMARK (analogSawIncrementAboveOne)->ArgNames ({ "rate", "hz" })->Apply (rates);
BENCHMARK (wavetable)->ArgNames ({ "rate", "hz" })->Apply (ratesAndTwoFrequencies);
BENCHMARK (vpsFiltered)->ArgNames ({ "rate", "hz" })->Apply (ratesAndTwoFrequencies);
BENCHMARK (vpsEconomy)->ArgNames ({ "rate", "hz" })->Apply (ratesAndTwoFrequencies);
BENCHMARK (noise)->ArgNames ({ "rate", "hz" })->Apply (rates);
BENCHMARK (feedback)->ArgNames ({ "rate", "hz" })->Apply (rates);

BENCHMARK_MAIN();
