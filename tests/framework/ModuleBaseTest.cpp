/*
 * Tests ModuleBase through ProbeModule, a module that adds nothing of its own. The tests cover the
 * default fields, how sumInputs adds one input's connections into a target block, the bounds of
 * clearBlock, setSampleRate and getActive. They also check that the flat list built by
 * rebuildFlatInputs, and the one table laid out by ConnectionStore::packInputs, give exactly the
 * bits of a direct walk over the connection objects. Source holds a 128-float block plus the
 * active and rate flags. Connections point into it, so every Source must stay at a fixed address
 * while its connections are in use.
 */
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConnections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <limits>
#include <tuple>
#include <vector>

namespace module_base_test
{
namespace
{
// The least module: the base's defaults and nothing of its own.
class ProbeModule : public ModuleBase
{
public:
    // Empty overrides, except setConfig and setActive, which store into the base fields that later
    // tests read.
    void reset() override {}
    void setConfig (ModuleConfig* c) override { config = c; }
    float* getOutput (int32_t) override { return nullptr; }
    void setInput (int32_t, ConnectionEntry*) override {}
    void setActive (int32_t state) override { active = state; }
    void process() override {}
};

// In the walk, active 1 means the source contributes, and audioRate 1 means a full-block audio
// source, 0 a control value taken from sample 0.
struct Source
{
    std::array<float, 128> block {};
    int32_t active = 1;
    int32_t audioRate = 1;
};

// One input's list with its sources, wired as the connection manager wires it.
struct InputList
{
    // The destination rate is set before any add, because each connection copies the destination.
    explicit InputList (int32_t inputAudioRate) { entry.destination.audioRate = inputAudioRate; }

    // Builds a connection pointing at the source's block and active flag, then rebuilds the flat
    // inputs so the flat view matches the list after every add.
    void add (Source& source, float amount)
    {
        auto* c = new ModuleConnection();
        c->source = std::make_unique<ConnectionEndpoint>();
        c->source->audioRate = source.audioRate;
        c->destination = entry.destination;
        c->sourceValue = source.block.data();
        c->sourceActive = &source.active;
        c->amount = amount;
        entry.connections.add (c);
        entry.rebuildFlatInputs();
    }

    ConnectionEntry entry;
};

// Fills sample i with start + step * i; ramp (1, -0.02) gives 1, 0.98, 0.96, ...
std::array<float, 128> ramp (float start, float step)
{
    std::array<float, 128> b {};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = start + step * static_cast<float> (i);
    return b;
}
} // namespace

// Pins the starting values, including the rate fields derived from 88200.
TEST (ModuleBase, ConstructionDefaults)
{
    ProbeModule m;
    EXPECT_EQ (m.effectiveSampleRate, 88200.0);
    EXPECT_EQ (m.samplePeriod, 1.0 / 88200.0);
    EXPECT_EQ (m.blockDuration, 32.0 / 88200.0);
    EXPECT_EQ (m.rateFactor, 1.0);
    EXPECT_EQ (m.sampleRate, 88200.0);
    EXPECT_EQ (m.tempo, 120.0);
    EXPECT_EQ (m.detuneSpread, 0.0f);
    EXPECT_EQ (m.globalDetune, 0.0f);
    EXPECT_EQ (m.masterTune, 1.0f);
    EXPECT_EQ (m.blockLength, 64);
    EXPECT_EQ (m.econMode, 0);
    EXPECT_EQ (m.transportPosition, 0);
    EXPECT_FALSE (m.timelineSync);
    EXPECT_FALSE (m.transportPlaying);
    EXPECT_EQ (m.moduleIdentifier, nullptr);
    EXPECT_EQ (m.active, 0);
    EXPECT_EQ (m.config, nullptr);
}

// Sums of one input, each case against the expected block computed by hand.
struct SumCase
{
    // Case label printed with each failure.
    const char* name;
    // 1 for an audio-rate input, 0 for a control input where only sample 0 changes.
    int32_t inputAudioRate;
    int32_t blockLength;
    std::vector<std::tuple<float /*first value*/, float /*step*/, int32_t /*audio*/, int32_t /*active*/, float /*amount*/>> sources;
    float (*expected) (size_t sample);   // value at a sample inside blockLength; later samples keep their start
};

class ModuleBaseSum : public ::testing::TestWithParam<SumCase> {};

// Sums one hand-built list into a target that starts at 1 and compares each sample with the
// hand-computed value.
TEST_P (ModuleBaseSum, AddsTheListIntoThePreparedTarget)
{
    const auto& c = GetParam();
    ProbeModule m;
    m.blockLength = c.blockLength;

    // Sized once and never resized, so the block and flag pointers given to the connections stay
    // valid.
    std::vector<Source> sources (c.sources.size());
    InputList list (c.inputAudioRate);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto [first, step, audio, active, amount] = c.sources[i];
        sources[i].block = ramp (first, step);
        sources[i].audioRate = audio;
        sources[i].active = active;
        list.add (sources[i], amount);
    }

    // A target with a known start value shows that sumInputs only adds.
    std::array<float, 128> target;
    target.fill (1.0f);
    m.sumInputs (&list.entry, target.data());

    // For a control input only target[0] changes, by amount times the source's first sample; e.g.
    // 0.5 * 0.75 = 0.375.
    if (c.inputAudioRate == 0)
    {
        EXPECT_FLOAT_EQ (target[0], 1.0f + c.expected (0)) << c.name;
        for (size_t j = 1; j < target.size(); ++j)
            ASSERT_EQ (target[j], 1.0f) << c.name << " sample " << j;
        return;
    }

    for (size_t j = 0; j < target.size(); ++j)
    {
        // Samples at or past blockLength must keep the start value 1.
        const float want = static_cast<int32_t> (j) < c.blockLength ? 1.0f + c.expected (j) : 1.0f;
        ASSERT_FLOAT_EQ (target[j], want) << c.name << " sample " << j;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ModuleBaseSum,
    ::testing::Values (
        SumCase { "two audio sources 0.5 and 0.25", 1, 64,
                  { { 0.0f, 0.01f, 1, 1, 0.5f }, { 1.0f, -0.02f, 1, 1, 0.25f } },
                  [] (size_t j) { return 0.5f * (0.01f * j) + 0.25f * (1.0f - 0.02f * j); } },
        SumCase { "audio plus control 0.2 at amount 0.5", 1, 64,
                  { { 0.0f, 0.01f, 1, 1, 1.0f }, { 0.2f, 0.0f, 0, 1, 0.5f } },
                  [] (size_t j) { return 0.01f * j + 0.1f; } },
        SumCase { "control source first in the list is added after the loop", 1, 32,
                  { { 0.2f, 0.0f, 0, 1, 0.5f }, { 0.0f, 0.01f, 1, 1, 1.0f } },
                  [] (size_t j) { return 0.01f * j + 0.1f; } },
        SumCase { "control target from an audio source takes the first sample", 0, 64,
                  { { 0.75f, 0.5f, 1, 1, 0.5f } },
                  [] (size_t) { return 0.375f; } },
        SumCase { "sources with active 0 and 2 add nothing", 1, 64,
                  { { 0.3f, 0.01f, 1, 0, 1.0f }, { 0.3f, 0.01f, 1, 2, 1.0f }, { 0.4f, 0.0f, 0, 2, 1.0f },
                    { 0.0f, 0.01f, 1, 1, 1.0f } },
                  [] (size_t j) { return 0.01f * j; } },
        SumCase { "inactive source into a control target adds nothing", 0, 64,
                  { { 0.5f, 0.0f, 0, 2, 1.0f }, { 0.5f, 0.0f, 0, 0, 1.0f } },
                  [] (size_t) { return 0.0f; } },
        SumCase { "empty list leaves the target", 1, 64, {},
                  [] (size_t) { return 0.0f; } },
        SumCase { "blockLength 0 leaves an audio target", 1, 0,
                  { { 0.5f, 0.0f, 1, 1, 1.0f }, { 0.5f, 0.0f, 0, 1, 1.0f } },
                  [] (size_t) { return 0.0f; } },
        SumCase { "blockLength 32 stops at sample 32", 1, 32,
                  { { 0.5f, 0.0f, 1, 1, 1.0f } },
                  [] (size_t) { return 0.5f; } }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// A null list or a null target returns without writing anything.
TEST (ModuleBase, SumWithNullListOrTargetDoesNothing)
{
    ProbeModule m;
    std::array<float, 128> target {};
    m.sumInputs (nullptr, target.data());
    InputList list (1);
    m.sumInputs (&list.entry, nullptr);
    for (auto v : target)
        ASSERT_EQ (v, 0.0f);
}

// clearBlock clears the samples the block length renders, never past them
// and never past the 128 floats of a block; the first, which modules read as
// the block's control value, even at length 0.
class ModuleBaseClear : public ::testing::TestWithParam<std::pair<int32_t /*blockLength*/, size_t /*cleared*/>> {};

// The block starts two floats into a 132-float array of sevens, so any write before it or past its
// end leaves a visible zero.
TEST_P (ModuleBaseClear, ClearsTheBlockLengthOnly)
{
    const auto [length, cleared] = GetParam();
    ProbeModule m;
    m.blockLength = length;
    std::array<float, 132> memory;
    memory.fill (7.0f);
    m.clearBlock (memory.data() + 2);

    for (size_t i = 0; i < memory.size(); ++i)
    {
        const bool inside = i >= 2 && i < 2 + cleared;
        ASSERT_EQ (memory[i], inside ? 0.0f : 7.0f) << "float " << i;
    }
}

// 200 is capped at 128 floats; 0 and -5 still clear the first float. Negative lengths are named as
// 0 because a minus sign is not allowed in gtest parameter names.
INSTANTIATE_TEST_SUITE_P (Lengths, ModuleBaseClear,
                          ::testing::Values (std::make_pair (32, size_t { 32 }), std::make_pair (64, size_t { 64 }),
                                             std::make_pair (128, size_t { 128 }), std::make_pair (200, size_t { 128 }),
                                             std::make_pair (0, size_t { 1 }), std::make_pair (-5, size_t { 1 })),
                          [] (const auto& info) { return "length_" + std::to_string (info.param.first < 0 ? 0 : info.param.first) + "_case" + std::to_string (info.index); });

namespace
{
// The walk sumInputs made over the connection objects before the render read
// a flat list; the flat sum must give the same bits.
void sumByWalkingTheConnections (const ConnectionEntry& list, int32_t blockLength, float* target)
{
    const int n = list.connections.size();
    // Control destination: only sample 0, adding amount times sample 0 of each active source, in
    // list order.
    if (list.destination.audioRate == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto* c = list.connections[i];
            if (*c->sourceActive == 1)
                target[0] += c->amount.load() * c->sourceValue[0];
        }
        return;
    }

    // Capped at maxBlockLength; for zero or negative lengths the loops below do nothing.
    const int length = std::min (blockLength, ModuleBase::maxBlockLength);
    // Control sources are summed apart and then added once per sample. Float addition is not
    // associative, so the flat sum must keep this same order to match bit for bit.
    float controlSum = 0.0f;
    bool sawControl = false;
    for (int i = 0; i < n; ++i)
    {
        const auto* c = list.connections[i];
        if (*c->sourceActive != 1)
            continue;
        const float amount = c->amount.load();
        if (c->source->audioRate == 1)
            for (int j = 0; j < length; ++j)
                target[j] += amount * c->sourceValue[j];
        else
        {
            controlSum += amount * c->sourceValue[0];
            sawControl = true;
        }
    }
    // The guard keeps a -0 sample as -0 when no control source is active, since -0 + 0 gives +0.
    if (sawControl)
        for (int j = 0; j < length; ++j)
            target[j] += controlSum;
}

struct GraphCase
{
    const char* name;
    uint32_t seed;
    int32_t inputAudioRate;
    int32_t blockLength;
    int maxSources;
    bool extremeValues;   // NaN, infinities, 1e30, denormals and -0 among the samples
};

} // namespace

class ModuleBaseFlatSum : public ::testing::TestWithParam<GraphCase> {};

// Random lists of sources (audio and control, on and off, any amount), with
// connections removed and added between rounds as the manager does, and
// amounts re-weighted without a rebuild: the flat sum matches the old walk
// bit for bit every round.
TEST_P (ModuleBaseFlatSum, MatchesTheWalkOverTheConnectionsBitForBit)
{
    // A fixed seed per case makes each random graph repeatable.
    const auto& g = GetParam();
    std::mt19937 random (g.seed);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);
    // Index random() % 6 picks one of these; 1e-40 is a denormal float.
    const float extremes[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f, -0.0f, 1.0e-40f };

    ProbeModule m;
    m.blockLength = g.blockLength;

    // unique_ptr keeps each block at a fixed address while the vector grows, since connections
    // point into it.
    std::vector<std::unique_ptr<Source>> sources;
    InputList list (g.inputAudioRate);

    auto addSource = [&]
    {
        auto source = std::make_unique<Source>();
        for (auto& x : source->block)
            x = (g.extremeValues && random() % 16 == 0) ? extremes[random() % 6] : value (random);
        source->audioRate = static_cast<int32_t> (random() % 2);
        // One source in four gets a random state of 0, 1 or 2; the rest are on.
        source->active = static_cast<int32_t> (random() % 4 == 0 ? random() % 3 : 1);
        list.add (*source, value (random));
        sources.push_back (std::move (source));
    };

    // Starts with 0 to maxSources connections.
    const int initial = static_cast<int> (random() % static_cast<uint32_t> (g.maxSources + 1));
    for (int i = 0; i < initial; ++i)
        addSource();

    for (int round = 0; round < 40; ++round)
    {
        std::array<float, 128> start;
        for (auto& x : start)
            x = value (random);

        // Both sums start from the same random bits, so any difference comes from the sums
        // themselves.
        auto flat = start;
        auto walked = start;
        m.sumInputs (&list.entry, flat.data());
        sumByWalkingTheConnections (list.entry, g.blockLength, walked.data());
        // memcmp compares bits, so NaN samples and signed zeros are checked too, which float
        // equality would not do.
        ASSERT_EQ (0, std::memcmp (flat.data(), walked.data(), sizeof (flat))) << g.name << " round " << round;

        // An edit between rounds.
        switch (random() % 4)
        {
            // Adds only below the case's source limit.
            case 0:
                if (list.entry.connections.size() < g.maxSources)
                    addSource();
                break;
            case 1:
                if (! list.entry.connections.isEmpty())
                {
                    // The removed connection's Source stays in sources, so the remaining pointers
                    // stay valid.
                    list.entry.connections.remove (static_cast<int> (random() % static_cast<uint32_t> (list.entry.connections.size())));
                    list.entry.rebuildFlatInputs();
                }
                break;
            // Re-weights without a rebuild: the flat sum must read the live amount.
            case 2:
                for (auto* c : list.entry.connections)
                    c->amount.store (value (random));
                break;
            // Toggles sources off and on without a rebuild: the flat sum must read the live flag.
            default:
                for (auto& s : sources)
                    s->active = static_cast<int32_t> (random() % 4 == 0 ? 0 : 1);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    RandomGraphs, ModuleBaseFlatSum,
    ::testing::Values (GraphCase { "audio_input_up_to_8_sources", 1u, 1, 64, 8, false },
                       GraphCase { "audio_input_up_to_24_sources", 2u, 1, 64, 24, false },
                       GraphCase { "audio_input_block_32", 3u, 1, 32, 12, false },
                       GraphCase { "audio_input_block_above_128", 4u, 1, 300, 6, false },
                       GraphCase { "audio_input_odd_block_with_extreme_values", 5u, 1, 37, 10, true },
                       GraphCase { "control_input_up_to_8_sources", 6u, 0, 64, 8, false },
                       GraphCase { "control_input_with_extreme_values", 7u, 0, 64, 16, true },
                       GraphCase { "audio_input_block_0", 8u, 1, 0, 6, true }),
    [] (const auto& info) { return std::string (info.param.name); });

// rateFactor halves only the effective rate: 44100 * 0.5 = 22050 with period 1/22050, while
// blockDuration uses the full rate, 64/44100.
TEST (ModuleBase, SetSampleRateDerivesTheRateFields)
{
    ProbeModule m;
    m.rateFactor = 0.5;
    m.setSampleRate (44100.0);
    EXPECT_EQ (m.sampleRate, 44100.0);
    EXPECT_EQ (m.effectiveSampleRate, 22050.0);
    EXPECT_EQ (m.samplePeriod, 1.0 / 22050.0);
    EXPECT_EQ (m.blockDuration, 64.0 / 44100.0);
}

// Zero, negative, NaN and infinite rates leave the defaults in place.
TEST (ModuleBase, SetSampleRateIgnoresRatesThatAreNotPositiveNumbers)
{
    for (double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        ProbeModule m;
        m.setSampleRate (bad);
        EXPECT_EQ (m.sampleRate, 88200.0) << bad;
        EXPECT_EQ (m.samplePeriod, 1.0 / 88200.0) << bad;
    }
}

// Writes the stored state, and accepts a null pointer without a crash.
TEST (ModuleBase, GetActiveWritesTheState)
{
    ProbeModule m;
    m.setActive (1);
    int32_t out = -5;
    m.getActive (&out);
    EXPECT_EQ (out, 1);
    m.getActive (nullptr);
}

namespace
{
struct PackCase
{
    const char* name;
    uint32_t seed;
    int reservedRoom;   // 0: the packed table grows (and moves) as connections come
};
} // namespace

class ModuleBasePackedSum : public ::testing::TestWithParam<PackCase> {};

// A store of inputs (audio and control, of several block users) edited at
// random as the manager edits it, each edit followed by rebuildFlatInputs and
// packInputs: after every edit each entry reads its own stretch of the one
// packed table, in entry order, and sums the bits of the old walk.
TEST_P (ModuleBasePackedSum, EveryEntryReadsItsStretchOfThePackedTable)
{
    const auto& g = GetParam();
    std::mt19937 random (g.seed);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);

    // 14 entries; those with i % 3 == 2 (2, 5, 8, 11) are control-rate inputs.
    ConnectionStore store (nullptr);
    constexpr int numEntries = 14;
    for (int i = 0; i < numEntries; ++i)
    {
        auto* entry = new ConnectionEntry();
        entry->destination.audioRate = i % 3 == 2 ? 0 : 1;
        store.addEntry (entry);
    }
    // Each round adds at most one connection, so 300 rounds stay below the 400 reserved and the
    // table must never move.
    if (g.reservedRoom > 0)
        store.reservePackedInputs (g.reservedRoom);
    const FlatInput* reservedTable = store.packedInputs.data();

    std::vector<std::unique_ptr<Source>> sources;
    // Ten sources shared across entries, so one source may feed several inputs.
    for (int i = 0; i < 10; ++i)
    {
        auto source = std::make_unique<Source>();
        source->block = ramp (value (random), value (random) * 0.01f);
        source->audioRate = static_cast<int32_t> (random() % 2);
        sources.push_back (std::move (source));
    }

    ProbeModule m;
    m.blockLength = 64;
    int total = 0;

    for (int round = 0; round < 300; ++round)
    {
        // Each round edits one random entry; adds are twice as likely as removes.
        auto* entry = store.getEntry (static_cast<int32_t> (random() % numEntries));
        switch (random() % 5)
        {
            case 0:
            case 1:
            {
                auto& source = *sources[random() % sources.size()];
                auto* c = new ModuleConnection();
                c->source = std::make_unique<ConnectionEndpoint>();
                c->source->audioRate = source.audioRate;
                c->destination = entry->destination;
                c->sourceValue = source.block.data();
                c->sourceActive = &source.active;
                c->amount = value (random);
                entry->connections.add (c);
                entry->rebuildFlatInputs();
                // Repacks after each rebuild, so every entry's flat pointer refers into the one
                // shared table.
                store.packInputs();
                ++total;
                break;
            }
            case 2:
                if (! entry->connections.isEmpty())
                {
                    entry->connections.remove (static_cast<int> (random() % static_cast<uint32_t> (entry->connections.size())));
                    entry->rebuildFlatInputs();
                    store.packInputs();
                    --total;
                }
                break;
            case 3:
                for (auto* c : entry->connections)
                    c->amount.store (value (random));
                break;
            default:
                for (auto& s : sources)
                    s->active = static_cast<int32_t> (random() % 3 == 0 ? 0 : 1);
                break;
        }

        // total tracks the live connection count, which the packed table must match exactly.
        ASSERT_EQ (store.packedInputs.size(), static_cast<size_t> (total)) << g.name << " round " << round;
        if (g.reservedRoom > 0)
        {
            ASSERT_EQ (store.packedInputs.data(), reservedTable) << "the reserved table moved, round " << round;
        }

        // Walks the entries in order: each non-empty entry must start where the previous one
        // ended.
        const FlatInput* next = store.packedInputs.data();
        for (int32_t i = 0; i < numEntries; ++i)
        {
            const auto* e = store.getEntry (i);
            ASSERT_EQ (e->numFlat, e->connections.size()) << "entry " << i << " round " << round;
            if (e->numFlat > 0)
            {
                ASSERT_EQ (e->flat, next) << "entry " << i << " round " << round;
            }
            next += e->numFlat;

            std::array<float, 128> packed;
            for (auto& x : packed)
                x = value (random);
            auto walked = packed;
            // const_cast only because sumInputs takes a non-const entry.
            m.sumInputs (const_cast<ConnectionEntry*> (e), packed.data());
            sumByWalkingTheConnections (*e, m.blockLength, walked.data());
            ASSERT_EQ (0, std::memcmp (packed.data(), walked.data(), sizeof (packed))) << "entry " << i << " round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Stores, ModuleBasePackedSum,
                          ::testing::Values (PackCase { "growing_table", 11u, 0 },
                                             PackCase { "reserved_table", 12u, 400 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace module_base_test
