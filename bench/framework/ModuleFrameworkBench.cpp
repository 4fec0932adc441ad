// Costs of the module framework on the audio thread (input summing) and on
// the message thread (how long a connection edit holds the engine lock).

#include "framework/ConnectionManager.h"
#include "framework/ConnectionVoiceInterface.h"
#include "framework/EngineLock.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModulePorts.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A module with its kind's ports and nothing else.
class BenchModule : public ModuleBase
{
public:
    // Sizes outputs and inputs from the port table for its type; when getModulePorts gives null,
    // both stay empty and every port lookup fails. Each output buffer holds 128 samples of 0.25.
    explicit BenchModule (int32_t type)
    {
        if (const auto* ports = getModulePorts (type))
        {
            outputs.resize (static_cast<size_t> (ports->numOutputs));
            for (auto& o : outputs)
                o.fill (0.25f);
            inputs.assign (static_cast<size_t> (ports->numInputs), nullptr);
        }
        // The flag is read through its address by BenchVoice::getActiveFlag, so connections see
        // later setActive calls.
        active = 1;
    }

    void reset() override {}
    void setConfig (ModuleConfig* c) override { config = c; }
    float* getOutput (int32_t port) override
    {
        // A port outside the output range gives nullptr instead of a buffer.
        return port >= 0 && port < static_cast<int32_t> (outputs.size()) ? outputs[static_cast<size_t> (port)].data() : nullptr;
    }
    void setInput (int32_t port, ConnectionEntry* entry) override
    {
        // A port outside the input range is ignored.
        if (port >= 0 && port < static_cast<int32_t> (inputs.size()))
            inputs[static_cast<size_t> (port)] = entry;
    }
    void setActive (int32_t state) override { active = state; }
    void process() override {}

private:
    // One 128-sample buffer per output port.
    std::vector<std::array<float, 128>> outputs;
    // The entry bound to each input port, null until bindModuleInput sets it.
    std::vector<ConnectionEntry*> inputs;
};

// A voice holding the modules of one program type, in module-table order.
class BenchVoice : public ConnectionVoiceInterface
{
public:
    // Creates the connection store first, then one identifier and one module per module id of the
    // given program type. indexInProgram is the module's position in modules, and getSourceOutput,
    // getActiveFlag and bindModuleInput use an endpoint's instanceKey as an index into modules.
    // Modules reach the manager only through addAllModules.
    explicit BenchVoice (int programType, const EngineLock* lock = nullptr) : manager (this, lock)
    {
        manager.createConnectionStore();
        for (int moduleId = 0; moduleId < numModuleIds; ++moduleId)
        {
            if (getProgramTypeOfModuleId (moduleId) != programType)
                continue;
            const auto type = getModuleTypeOfModuleId (moduleId);
            identifiers.emplace_back (createModuleIdentifier (type));
            identifiers.back()->indexInProgram = static_cast<int32_t> (modules.size());
            modules.push_back (std::make_unique<BenchModule> (type));
        }
    }

    // Registers every identifier with the manager in table order; EditSetup calls this while
    // holding the engine lock.
    void addAllModules()
    {
        for (auto& id : identifiers)
            manager.addModule (id.get());
    }

    float* getSourceOutput (const ConnectionEndpoint* e) override
    {
        // A null endpoint or a key outside modules gives nullptr.
        return e != nullptr && e->instanceKey >= 0 && e->instanceKey < static_cast<int64_t> (modules.size())
                   ? modules[static_cast<size_t> (e->instanceKey)]->getOutput (static_cast<int32_t> (e->portIndex)) : nullptr;
    }

    const int32_t* getActiveFlag (int64_t key) override
    {
        return key >= 0 && key < static_cast<int64_t> (modules.size()) ? modules[static_cast<size_t> (key)]->active.address() : nullptr;
    }

    void bindModuleInput (const ConnectionEndpoint* d, ConnectionEntry* entry) override
    {
        // No range check here: d must be non-null and its instanceKey must index modules.
        modules[static_cast<size_t> (d->instanceKey)]->setInput (static_cast<int32_t> (d->portIndex), entry);
    }

    std::vector<std::unique_ptr<ModuleIdentifierBase>> identifiers;
    std::vector<std::unique_ptr<BenchModule>> modules;
    ConnectionManagerBase manager;
};

//==============================================================================
// One audio-rate input fed by a number of audio-rate and control-rate sources.
void sumInputs (benchmark::State& state)
{
    // The three arguments are the audio-rate source count, the control-rate source count and the
    // block length, as named in ArgNames below.
    const auto numAudio = static_cast<int> (state.range (0));
    const auto numControl = static_cast<int> (state.range (1));
    const auto blockLength = static_cast<int32_t> (state.range (2));

    // One 128-sample source buffer per connection, every sample 0.5.
    std::vector<std::array<float, 128>> sources (static_cast<size_t> (numAudio + numControl));
    for (auto& s : sources)
        s.fill (0.5f);
    // One active flag shared by every connection through its address, so it must outlive the loop.
    const int32_t on = 1;

    ConnectionEntry entry;
    entry.destination.audioRate = 1;
    for (int i = 0; i < numAudio + numControl; ++i)
    {
        // The first numAudio connections are audio-rate and the rest control-rate, each weighted
        // 0.01 and reading its own source buffer.
        auto* c = new ModuleConnection();
        c->source = std::make_unique<ConnectionEndpoint>();
        c->source->audioRate = i < numAudio ? 1 : 0;
        c->sourceValue = sources[static_cast<size_t> (i)].data();
        c->sourceActive = &on;
        c->amount = 0.01f;
        entry.connections.add (c);
    }
    // Called once after the last connection is added, so it covers all of them.
    entry.rebuildFlatInputs();

    BenchModule module (31);
    module.blockLength = blockLength;
    // A 16-byte-aligned 128-sample target, as long as the source buffers and longer than the block
    // lengths used (64 and 32).
    alignas (16) float target[128];

    // Counted around the calls only: the benchmark loop itself may allocate.
    using testsupport::AllocationCounter;
    // Reset once and armed only around the two calls, so the count covers clearBlock and sumInputs
    // alone.
    AllocationCounter::reset();
    for (auto _ : state)
    {
        AllocationCounter::arm();
        module.clearBlock (target);
        module.sumInputs (&entry, target);
        AllocationCounter::disarm();
        benchmark::DoNotOptimize (target);
        benchmark::ClobberMemory();
    }
    const auto allocated = AllocationCounter::count();

    state.counters["allocations"] = static_cast<double> (allocated);
    // An iteration-invariant rate of blockLength samples, inverted, reads as seconds per sample;
    // for example, 64 samples in 1 us shows about 15.6 ns.
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (blockLength),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
    // Any allocation on this audio-thread path fails the case.
    if (allocated != 0)
        state.SkipWithError ("sumInputs allocated");
}

// Each block length is tried with 1, 4 and 16 audio-rate sources and with a 4 + 4 mix.
BENCHMARK (sumInputs)
    ->ArgNames ({ "audio", "control", "block" })
    ->Args ({ 1, 0, 64 })->Args ({ 4, 0, 64 })->Args ({ 16, 0, 64 })->Args ({ 4, 4, 64 })
    ->Args ({ 1, 0, 32 })->Args ({ 4, 0, 32 })->Args ({ 16, 0, 32 })->Args ({ 4, 4, 32 });

//==============================================================================
// A note voice's store (203 entries) holding 100 connections, edited as the
// message thread edits it: under the engine lock.
struct EditSetup
{
    // Registers all modules and adds the random connections while holding the lock handed to the
    // voice's manager. The fixed seed 7 gives the same connections on every run.
    EditSetup() : voice (ProgramType::Voice, &lock)
    {
        const EngineLock::ScopedLockType sl (lock);
        voice.addAllModules();

        std::mt19937 random (7);
        while (live.size() < 100)
        {
            auto* s = voice.identifiers[random() % voice.identifiers.size()].get();
            auto* d = voice.identifiers[random() % voice.identifiers.size()].get();
            // Draws again when the source has no outputs or the destination no inputs; this also
            // keeps the modulo below from dividing by zero.
            if (s->numOutputs == 0 || d->numInputs == 0)
                continue;
            const auto id = voice.manager.addConnection (s, static_cast<int32_t> (random() % static_cast<unsigned> (s->numOutputs)),
                                                         d, static_cast<int32_t> (random() % static_cast<unsigned> (d->numInputs)));
            // A negative id means the manager refused the connection; the loop keeps drawing until
            // 100 were accepted.
            if (id >= 0)
                live.push_back (id);
        }

        // The edited connection: from the first module into the last input of
        // the store, so findEntry walks all 203 entries.
        source = voice.identifiers[2].get();            // an envelope
        destination = voice.identifiers.back().get();   // the output bus
        // The destination's last input port, numInputs - 1.
        destinationInput = destination->numInputs - 1;
    }

    // lock is declared before voice, so it is built before the manager takes its address and
    // destroyed after it.
    EngineLock lock;
    BenchVoice voice;
    // Ids of the accepted random connections; the loop stops at 100.
    std::vector<int64_t> live;
    ModuleIdentifierBase* source = nullptr;
    ModuleIdentifierBase* destination = nullptr;
    int32_t destinationInput = 0;
};

using Clock = std::chrono::steady_clock;

// Hold times of one kind of edit, in wall time: they include any preemption
// of this thread, which on a shared machine makes the rare maximum far longer
// than the edit's own work; the percentiles and the count of edits above
// 100 us show how rare that is.
struct HoldTimes
{
    // Each sample is one edit's wall time in seconds.
    void add (double wall) { walls.push_back (wall); }

    void report (benchmark::State& state)
    {
        // With no samples, no counters are set.
        if (walls.empty())
            return;
        std::sort (walls.begin(), walls.end());
        // Nearest-rank lookup at index floor(q * n), clamped to the last sample; with 1000
        // samples, 0.99 gives index 990 and 0.999 gives 999.
        auto at = [&] (double q) { return walls[std::min (walls.size() - 1, static_cast<size_t> (q * static_cast<double> (walls.size())))]; };
        state.counters["p99_us"] = at (0.99) * 1.0e6;
        state.counters["p999_us"] = at (0.999) * 1.0e6;
        state.counters["max_us"] = walls.back() * 1.0e6;
        // The number of samples strictly above 100 us: end minus the first sample greater than
        // 100e-6 s.
        state.counters["over_100us"] = static_cast<double> (walls.end() - std::upper_bound (walls.begin(), walls.end(), 100.0e-6));
        // One 32-sample block at 44.1 kHz, about 725.6 us, for comparison with the hold times.
        state.counters["slice_us"] = 32.0 / 44100.0 * 1.0e6;
    }

    std::vector<double> walls;
};

// Times one call of edit with steady_clock and gives that wall time both to the manual timing
// (UseManualTime) and to the hold-time list; work outside edit is not timed.
template <typename Edit>
void timeEdit (benchmark::State& state, HoldTimes& times, Edit&& edit)
{
    const auto start = Clock::now();
    edit();
    const std::chrono::duration<double> wall = Clock::now() - start;
    state.SetIterationTime (wall.count());
    times.add (wall.count());
}

// Each add follows a removal, which marks all 203 entries: the add then binds
// every entry again, its worst case.
void editAddConnection (benchmark::State& state)
{
    EditSetup setup;
    HoldTimes times;
    // The id from the last add; -1 on the first pass, when there is nothing to remove.
    int64_t previous = -1;
    for (auto _ : state)
    {
        // The removal takes the lock separately and is not timed, so each timed add starts with
        // the edited connection absent.
        if (previous >= 0)
        {
            const EngineLock::ScopedLockType sl (setup.lock);
            setup.voice.manager.removeConnection (previous);
        }

        timeEdit (state, times, [&]
        {
            const EngineLock::ScopedLockType sl (setup.lock);
            previous = setup.voice.manager.addConnection (setup.source, 0, setup.destination, setup.destinationInput);
        });
    }
    times.report (state);
}

void editRemoveConnection (benchmark::State& state)
{
    EditSetup setup;
    HoldTimes times;
    for (auto _ : state)
    {
        // The connection is added outside the timed edit, so only its removal is measured and the
        // store returns to its 100 connections each pass.
        int64_t id;
        {
            const EngineLock::ScopedLockType sl (setup.lock);
            id = setup.voice.manager.addConnection (setup.source, 0, setup.destination, setup.destinationInput);
        }

        timeEdit (state, times, [&]
        {
            const EngineLock::ScopedLockType sl (setup.lock);
            setup.voice.manager.removeConnection (id);
        });
    }
    times.report (state);
}

// Re-weighting takes no lock; this is how long the walk for the id takes.
void editSetConnectionAmount (benchmark::State& state)
{
    EditSetup setup;
    int64_t id;
    {
        const EngineLock::ScopedLockType sl (setup.lock);
        id = setup.voice.manager.addConnection (setup.source, 0, setup.destination, setup.destinationInput);
    }

    HoldTimes times;
    // Reserves 2^22 = 4,194,304 samples, so up to that many iterations append without the vector
    // growing.
    times.walls.reserve (1u << 22);
    float x = 0.0f;
    using testsupport::AllocationCounter;
    AllocationCounter::reset();
    for (auto _ : state)
    {
        // No lock is taken; the allocation counter is armed only around setConnectionAmount.
        timeEdit (state, times, [&]
        {
            AllocationCounter::arm();
            setup.voice.manager.setConnectionAmount (id, x);
            AllocationCounter::disarm();
        });
        // Sweeps the amount upward by 0.001 and wraps to 0 once it reaches 1.
        x = x < 1.0f ? x + 0.001f : 0.0f;
    }
    times.report (state);
    state.counters["allocations"] = static_cast<double> (AllocationCounter::count());
}

// With manual time, the reported time per iteration is only the measured edit, in microseconds.
BENCHMARK (editAddConnection)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (editRemoveConnection)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (editSetConnectionAmount)->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace
