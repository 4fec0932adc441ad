// The whole engine through OrvaneSynthesizer::render: 32-sample calls, held
// notes, after a warm-up. Arguments: held notes (1, 8, 16, 32), device rate in
// Hz (the engine runs at twice it) and the voice workers (0 the render alone,
// 1 the default pool: one fewer than the processors the program may run on,
// so `taskset -c 0,1` gives one worker). Counters: real-time factor (seconds of audio
// per wall-clock second), time per voice-sample (voices x device samples),
// the workers running, and the allocations the measured loop made (must be 0).
// Wall-clock time, since with workers the render's CPU time is spread over
// several threads. blankSilence and heavySilence time the render of silence
// after the notes and the effects' tails ended (counter: the share of the
// slices rendered at rest).

#include "catalogue/OrvaneParameterInfo.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterCurve.h"
#include "framework/ParameterLayout.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"
#include "tools/FactoryWavetables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr int callLength = 32;

class Patch
{
public:
    explicit Patch (double rate) : deviceRate (rate)
    {
        synth->setWavetablesFolder (wavetableFolder());
        synth->initialise();
        synth->setSampleRate (2.0 * deviceRate);

        // Every parameter at its catalogue default, as a blank sound.
        const OrvaneParameterInfo table;
        for (int row = 0; row < numParameters; ++row)
        {
            ParameterInfo info;
            if (table.getParameterInfo (row, &info) == 0)
                synth->setParameter (info.moduleId, info.indexInModule, info.programType, info.defaultValue,
                                     mapParameterCurve (info, info.defaultValue));
        }

        setting (0, 32.0f);   // "VoicePolyphony"
        setting (2, 1.0f);    // "NumUnisonVoices"
        setting (9, 1.0f);    // "MasterVolume"
        setting (6, 120.0f);  // "PresetBpm"
    }

    // The factory wavetable set, generated once per run into a temporary
    // folder that goes with the process.
    static juce::File wavetableFolder()
    {
        static const juce::TemporaryFile folder ("orvane-bench-wavetables");
        static const bool written = []
        {
            juce::String error;
            return factorywavetables::writeSet (folder.getFile(), error);
        }();
        juce::ignoreUnused (written);
        return folder.getFile();
    }

    void setting (int index, float plain) { synth->setParameter (92, index, 3, 0.0f, plain); }

    void on (std::initializer_list<int> ids)
    {
        for (int id : ids)
            synth->setModuleActive (synth->getModuleIdentifier (id), 1);
    }

    void off (std::initializer_list<int> ids)
    {
        for (int id : ids)
            synth->setModuleActive (synth->getModuleIdentifier (id), 0);
    }

    // A parameter by name at a normalised value, mapped as the parameter store does.
    void parameter (int moduleId, const char* name, float normalised)
    {
        const int type = getModuleTypeOfModuleId (moduleId);
        for (int i = 0; i < getModuleParameterCount (type); ++i)
        {
            if (std::strcmp (getModuleParameterNameText (type, i), name) != 0)
                continue;

            float plain = normalised;
            ParameterInfo info;
            const int row = getParameterIndex (moduleId, i);
            if (row >= 0 && OrvaneParameterInfo().getParameterInfo (row, &info) == 0)
                plain = mapParameterCurve (info, normalised);
            synth->setParameter (moduleId, i, getProgramTypeOfModuleId (moduleId), normalised, plain);
            return;
        }
    }

    void plain (int moduleId, const char* name, float value)
    {
        const int type = getModuleTypeOfModuleId (moduleId);
        for (int i = 0; i < getModuleParameterCount (type); ++i)
            if (std::strcmp (getModuleParameterNameText (type, i), name) == 0)
                synth->setParameter (moduleId, i, getProgramTypeOfModuleId (moduleId), 0.0f, value);
    }

    void connect (int source, int output, int destination, int input, float amount)
    {
        synth->addConnection (synth->getModuleIdentifier (source), output,
                              synth->getModuleIdentifier (destination), input, 0, amount);
    }

    void holdNotes (int count)
    {
        for (int v = 0; v < count; ++v)
            synth->noteOn (1, 36 + v, 0.8f);
    }

    void render (int numSamples)
    {
        for (int done = 0; done < numSamples; done += callLength)
            synth->render (channels, callLength);
    }

    const double deviceRate;
    std::unique_ptr<OrvaneSynthesizer> synth = std::make_unique<OrvaneSynthesizer>();
    float left[callLength] {}, right[callLength] {};
    float* channels[2] = { left, right };
};

// OSC1 wavetable (synced by OSC2), OSC2 analog saw, OSC3 VPS, OSC4 wavetable,
// noise and feedback; mouth filter, dual filter in parallel, phaser filter;
// five envelopes, LFOs and sequencers; reverb, chorus and ping-pong echo; an
// LFO on the cutoff and an envelope on the VCA.
void makeHeavyPatch (Patch& p)
{
    p.on ({ 7, 12, 17, 10, 56, 42, 20, 30, 37, 2, 3, 4, 5, 6, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 60, 75, 85 });
    p.off ({ 28, 31, 40, 68, 79, 90 });
    p.plain (7, "WaveTableIndex1", 1.0f);       // the second generated table (a saw)
    p.plain (10, "WaveTableIndex1", 12.0f);
    p.parameter (12, "WaveType", 0.25f);        // sawtooth
    p.parameter (7, "SyncOn", 1.0f);
    p.parameter (30, "SerialParallel", 1.0f);   // parallel
    for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level", "Ch5Level", "Ch6Level" })
        p.parameter (19, level, 0.5f);
    p.connect (46, 0, 30, 1, 0.5f);             // LFO 1 -> dual filter cutoff
    p.connect (2, 0, 41, 1, 1.0f);              // envelope 1 -> VCA
}

// OSC1 analog saw through the single filter; inserts and master slots bypassed.
void makeLightPatch (Patch& p)
{
    p.on ({ 11, 29, 2, 28, 40, 68, 79, 90 });
    p.off ({ 31 });
    p.parameter (11, "WaveType", 0.25f);
    p.connect (2, 0, 41, 1, 1.0f);
}

void renderPatch (benchmark::State& state, void (*makePatch) (Patch&))
{
    const int numVoices = static_cast<int> (state.range (0));
    const double deviceRate = static_cast<double> (state.range (1));
    const bool pooled = state.range (2) != 0;

    Patch patch (deviceRate);
    makePatch (patch);
    const int workers = pooled ? patch.synth->startVoiceWorkers (VoiceGroupPool::defaultNumWorkers(), deviceRate, callLength) : 0;

    const AudioThreadMarker audioThread;
    // The arpeggiator's first tick after initialise releases every voice, so
    // the notes go on after it; otherwise the loop would time silence.
    patch.render (callLength);
    patch.holdNotes (numVoices);
    patch.render (static_cast<int> (deviceRate));   // one second of warm-up

    float peak = 0.0f;
    for (int done = 0; done < 4096; done += callLength)
    {
        patch.synth->render (patch.channels, callLength);
        for (int i = 0; i < callLength; ++i)
            peak = std::max ({ peak, std::abs (patch.left[i]), std::abs (patch.right[i]) });
    }
    if (peak < 1.0e-3f)
    {
        state.SkipWithError ("the patch renders silence");
        return;
    }

    testsupport::AllocationCounter::reset();
    testsupport::AllocationCounter::arm();
    for (auto _ : state)
    {
        patch.synth->render (patch.channels, callLength);
        benchmark::DoNotOptimize (patch.left[0]);
    }
    testsupport::AllocationCounter::disarm();

    const auto samples = static_cast<double> (state.iterations()) * callLength;
    state.counters["realtime_factor"] = benchmark::Counter (samples / deviceRate, benchmark::Counter::kIsRate);
    state.counters["per_voice_sample"] = benchmark::Counter (samples * numVoices,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double> (testsupport::AllocationCounter::count());
    state.counters["workers"] = workers;

    if (testsupport::AllocationCounter::count() != 0)
        state.SkipWithError ("the render allocated");
}

void heavyPatch (benchmark::State& state) { renderPatch (state, makeHeavyPatch); }
void lightPatch (benchmark::State& state) { renderPatch (state, makeLightPatch); }

void blankPatch (Patch&) {}

// What the engine costs while nothing sounds: the notes were played and
// released and the effects' tails have died away, calls of a JACK period
// (256 samples) at 48 kHz. Counter: the share of one core the render would
// take in real time.
void renderSilence (benchmark::State& state, void (*makePatch) (Patch&))
{
    constexpr double deviceRate = 48000.0;
    constexpr int periodLength = 256;
    const bool pooled = state.range (0) != 0;

    Patch patch (deviceRate);
    makePatch (patch);
    if (pooled)
        patch.synth->startVoiceWorkers (VoiceGroupPool::defaultNumWorkers(), deviceRate, periodLength);

    const AudioThreadMarker audioThread;
    patch.render (callLength);
    patch.holdNotes (8);
    patch.render (static_cast<int> (deviceRate));
    for (int v = 0; v < 8; ++v)
        patch.synth->noteOff (1, 36 + v, true);
    patch.render (static_cast<int> (deviceRate) * 40);   // the release and every tail

    float left[periodLength] {}, right[periodLength] {};
    float* channels[2] = { left, right };
    const auto slicesBefore = patch.synth->getNumSlices();
    const auto restingBefore = patch.synth->getNumRestingSlices();
    testsupport::AllocationCounter::reset();
    testsupport::AllocationCounter::arm();
    for (auto _ : state)
    {
        patch.synth->render (channels, periodLength);
        benchmark::DoNotOptimize (left[0]);
    }
    testsupport::AllocationCounter::disarm();

    const auto samples = static_cast<double> (state.iterations()) * periodLength;
    state.counters["core_share"] = benchmark::Counter (samples / deviceRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resting"] = static_cast<double> (patch.synth->getNumRestingSlices() - restingBefore)
                                / static_cast<double> (std::max<uint64_t> (1, patch.synth->getNumSlices() - slicesBefore));
    state.counters["allocations"] = static_cast<double> (testsupport::AllocationCounter::count());
    if (testsupport::AllocationCounter::count() != 0)
        state.SkipWithError ("the render allocated");
}

void blankSilence (benchmark::State& state) { renderSilence (state, blankPatch); }
void heavySilence (benchmark::State& state) { renderSilence (state, makeHeavyPatch); }
} // namespace

// Voices x device rate x (alone, with the worker pool).
void engineArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "voices", "rate", "pooled" })
        ->ArgsProduct ({ { 1, 8, 16, 32 }, { 44100, 48000, 96000 }, { 0, 1 } })
        ->UseRealTime()
        ->Unit (benchmark::kMicrosecond);
}

BENCHMARK (heavyPatch)->Apply (engineArguments);
BENCHMARK (lightPatch)->Apply (engineArguments);
BENCHMARK (blankSilence)->ArgName ("pooled")->Arg (0)->Arg (1)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (heavySilence)->ArgName ("pooled")->Arg (0)->Arg (1)->UseRealTime()->Unit (benchmark::kMicrosecond);
