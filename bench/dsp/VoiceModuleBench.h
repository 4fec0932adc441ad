#pragma once

// What the note-voice module benchmarks share: a module in the test kit's
// harness, its input filled once, process() timed alone under the
// flush-to-zero mode asked for, the cost reported in ns per sample.

#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace voicebench
{
// The render's flush-to-zero and denormals-are-zero bits, set or cleared for
// a scope.
class FlushToZero
{
public:
    explicit FlushToZero (bool on)
    {
#if defined(__SSE__) || defined(__x86_64__)
        saved = _mm_getcsr();
        _mm_setcsr (on ? (saved | 0x8040u) : (saved & ~0x8040u));
#else
        (void) on;
#endif
    }

    ~FlushToZero()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr (saved);
#endif
    }

    FlushToZero (const FlushToZero&) = delete;
    FlushToZero& operator= (const FlushToZero&) = delete;

private:
    unsigned int saved = 0;
};

using Values = std::vector<std::pair<int32_t, float>>;

struct Case
{
    std::string name;
    int32_t type;
    Values values;                                // plain values
    std::vector<std::pair<int32_t, float>> controls;   // constant inputs (index, value)
};

inline void setCost (benchmark::State& state, int32_t blockLength)
{
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (blockLength),
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The module at a rate with 64-sample blocks and econMode 0, its audio input
// a block of noise at -6 dBFS repeated, its control inputs constant.
inline void runCase (benchmark::State& state, const Case& c, double rate)
{
    dspkit::ModuleHarness h (c.type, rate, 64);
    h.setDefaults();
    for (const auto& [index, value] : c.values)
        h.setValue (index, value);
    h.applyConfig();
    h.activate();

    auto& audio = h.connectAudio (0);
    const auto noise = dspkit::whiteNoise (64, 3, 0.5f);
    std::copy (noise.begin(), noise.end(), audio.audio.begin());
    for (const auto& [input, value] : c.controls)
    {
        auto& s = h.connect (input, { h.isInputAudio (input), 1.0f, 1, 0 });
        s.audio.fill (value);
        s.control = value;
    }

    auto& module = h.module();
    FlushToZero ftz (true);
    for (int i = 0; i < 2000; ++i)   // past the start-up glides
        module.process();
    for (auto _ : state)
    {
        module.process();
        benchmark::DoNotOptimize (module.getOutput (0)[0]);
    }
    setCost (state, 64);
}

// Loud noise for a second, then 30 s of silence, both under the flush mode
// given; then the cost of further silence. Without flush-to-zero the decaying
// states may sit in the subnormal range.
inline void runDenormalCase (benchmark::State& state, const Case& c, bool flush)
{
    const double rate = 88200.0;
    dspkit::ModuleHarness h (c.type, rate, 64);
    h.setDefaults();
    for (const auto& [index, value] : c.values)
        h.setValue (index, value);
    h.applyConfig();
    h.activate();

    auto& audio = h.connectAudio (0);
    auto& module = h.module();
    FlushToZero ftz (flush);

    const auto noise = dspkit::whiteNoise (static_cast<int64_t> (rate) + 64, 5, 1.0f);
    const int64_t loudBlocks = static_cast<int64_t> (rate) / 64;
    for (int64_t b = 0; b < loudBlocks; ++b)
    {
        std::copy (noise.begin() + b * 64, noise.begin() + b * 64 + 64, audio.audio.begin());
        module.process();
    }
    audio.audio.fill (0.0f);
    for (int64_t b = 0; b < 30 * loudBlocks; ++b)
        module.process();

    for (auto _ : state)
    {
        module.process();
        benchmark::DoNotOptimize (module.getOutput (0)[0]);
    }
    setCost (state, 64);
}

inline void registerCases (const std::string& prefix, const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        for (double rate : { 88200.0, 96000.0 })
            benchmark::RegisterBenchmark ((prefix + "/" + c.name + "/" + std::to_string (static_cast<int> (rate))).c_str(),
                                          [c, rate] (benchmark::State& s) { runCase (s, c, rate); });
    }
}

inline void registerDenormalCases (const std::string& prefix, const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        for (bool flush : { true, false })
            benchmark::RegisterBenchmark ((prefix + "/silence after noise/" + c.name + (flush ? "/ftz on" : "/ftz off")).c_str(),
                                          [c, flush] (benchmark::State& s) { runDenormalCase (s, c, flush); });
}
} // namespace voicebench
