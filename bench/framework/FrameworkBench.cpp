/*
 * Google Benchmark cases for framework hot paths: setting a parameter on the audio thread, mapping
 * a normalised value through a parameter curve, and writing and reading an XML blob. The
 * audio-thread case wires a parameter manager to test doubles and marks the thread as the audio
 * thread. It counts allocations across the whole loop and drains the real-time message queue every
 * 2048 sets with timing paused. Afterwards it reports allocation and dropped-message counters and
 * fails if the synthesizer double's count differs from the iteration count. The blob cases build
 * one synthetic preset document up front and time only the write or the read.
 */
#include "framework/ParameterCurve.h"
#include "framework/ParameterManagerBase.h"
#include "framework/XmlBlob.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineDoubles.h"

#include <benchmark/benchmark.h>

namespace
{
// (1) A parameter set on the audio thread: curve, value message to the
// synthesizer double on the direct list, -20112 through the real-time route.
void setParameterOnAudioThread (benchmark::State& state)
{
    ParameterManagerBase manager;
    testsupport::SynthesizerDouble synth (0);   // counts only: allocation-free
    testsupport::OscClientDouble osc;
    testsupport::ProcessorDouble processor (manager, synth, osc);
    processor.fill();
    // Parameter index taken from the benchmark argument, registered below as 3 and 637.
    const int index = (int) state.range (0);

    AudioThreadMarker marker;
    testsupport::ScopedAllocationCount allocations;
    float v = 0.0f;
    // Number of sets since the last drain; reset to 0 at each drain.
    int64_t sinceDrain = 0;

    for (auto _ : state)
    {
        manager.setParameterNormalised (index, v);
        // Sweeps v upward in steps of 0.001 and wraps to 0 once it reaches 1, so the same run of
        // values repeats.
        v = v < 1.0f ? v + 0.001f : 0.0f;

        // Keep the queue from overflowing; the drain is the message thread's
        // work and is not timed.
        if (++sinceDrain == 2048)
        {
            state.PauseTiming();
            ZEKMessageBroadcaster::drainRealtimeQueue();
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }

    // A last drain delivers anything queued since the final in-loop drain, before the counters and
    // the synthesizer's count are read.
    ZEKMessageBroadcaster::drainRealtimeQueue();
    state.counters["allocations"] = (double) allocations.count();
    state.counters["dropped"] = (double) ZEKMessageBroadcaster::getNumRealtimeDropped();
    // Each iteration sets exactly one value, so the synthesizer double's count must equal the
    // iteration count; any mismatch skips with an error.
    if (synth.count() != (std::size_t) state.iterations())
        state.SkipWithError ("the synthesizer missed values");
}
BENCHMARK (setParameterOnAudioThread)->Arg (3)->Arg (637);

// (2) The curve mapping per code.
void curveMapping (benchmark::State& state)
{
    const auto code = (int32_t) state.range (0);
    struct Constants { float lo, hi, n; };
    // Picks lo, hi and n per curve code; any code not listed, such as 32, falls back to 0 to 1.2
    // with n 1.
    const Constants k = code == 0 ? Constants { 1, 4, 4 }
                      : code == 7 ? Constants { 6.875f, 128, 1 }
                      : code == 10 ? Constants { -24, 24, 48 }
                      : code == 24 ? Constants { 0.001f, 10, 1 }
                      : code == 31 ? Constants { -1, 1, 1 }
                                   : Constants { 0, 1.2f, 1 };
    float v = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (mapParameterCurve (code, k.lo, k.hi, k.n, v));
        v = v < 1.0f ? v + 0.0001f : 0.0f;
    }
}
BENCHMARK (curveMapping)->Arg (0)->Arg (7)->Arg (10)->Arg (24)->Arg (31)->Arg (32);

// A preset-like document of about 30 kB: an info block and one element per
// module with its parameters as attributes.
std::unique_ptr<juce::XmlElement> makePreset()
{
    auto root = std::make_unique<juce::XmlElement> ("Orvane_Preset");
    auto* info = root->createNewChildElement ("info");
    info->setAttribute ("name", juce::String::fromUTF8 ("Caf\xc3\xa9 Strings"));
    info->setAttribute ("author", "Bench");
    info->setAttribute ("version", "2.0");
    for (auto* tag : { "Pad", "Strings", "Warm" })
        info->createNewChildElement ("characteristics")->setAttribute ("tag", tag);

    // The fixed seed 42 gives the same attribute values, and so the same document, on every run.
    juce::Random random (42);
    const auto stored = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    // Adds modules of 8 float attributes until the single-line, headerless text reaches 30 * 1024
    // = 30720 bytes; the tree is serialised again on each pass, but this is setup and is not
    // timed.
    for (int m = 0; root->toString (stored).getNumBytesAsUTF8() < 30 * 1024; ++m)
    {
        auto* module = root->createNewChildElement ("module");
        module->setAttribute ("type", "AnalogOscillator" + juce::String (m));
        for (int p = 0; p < 8; ++p)
            module->setAttribute ("Param" + juce::String (p), random.nextFloat());
    }
    return root;
}

// (3) The envelope, both ways.
void writeEnvelope (benchmark::State& state)
{
    const auto doc = makePreset();
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        writeXmlBlob (*doc, block);
        benchmark::DoNotOptimize (block.getData());
    }
    // block holds the last write, so throughput is its size times the iteration count.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    state.counters["bytes"] = (double) block.getSize();
}
BENCHMARK (writeEnvelope);

void readEnvelope (benchmark::State& state)
{
    juce::MemoryBlock block;
    // The blob is written once before the loop, so only reading is timed.
    writeXmlBlob (*makePreset(), block);
    for (auto _ : state)
    {
        auto e = readXmlBlob (block.getData(), (int) block.getSize());
        if (e == nullptr)
            state.SkipWithError ("the envelope did not read back");
        benchmark::DoNotOptimize (e.get());
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}
BENCHMARK (readEnvelope);
} // namespace
