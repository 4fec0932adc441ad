// A voice's live input lists (the connections whose source is on, resolved
// once for a block) against the flat lists they stand for: every way a
// module sums an input gives the same bits from either, whatever the
// switches, rates, amounts and sources; and a module whose entries do not
// lie in port order keeps summing from the flat lists.

#include "dsp/InputSums.h"
#include "dsp/Routing.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleConnections.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/InertModule.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace input_sums_test
{
namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int32_t numInputs = 6;

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// A sum the module makes finite afterwards: any NaN is as good as another
// (the order of a NaN's operands, and so its sign, may differ by build).
bool sameBitsOrBothNaN (float a, float b) { return sameBits (a, b) || (std::isnan (a) && std::isnan (b)); }

// A store whose entries sit side by side, as the voices' stores keep them.
class TableStore final : public ConnectionStore
{
public:
    TableStore() : ConnectionStore (nullptr) {}

    void addEntry (ConnectionEntry* entry) override
    {
        table[static_cast<size_t> (count)] = std::move (*entry);
        delete entry;
        table[static_cast<size_t> (count)].entryId = count;
        ++count;
    }
    ConnectionEntry* getEntry (int32_t i) const override { return i >= 0 && i < count ? &table[static_cast<size_t> (i)] : nullptr; }
    int32_t getNumEntries() const override { return count; }
    bool entriesAreContiguous() const noexcept override { return true; }

    mutable std::array<ConnectionEntry, 8> table;
    int32_t count = 0;
};

using Probe = dspkit::InertModule;

struct Source
{
    std::array<float, 128> block {};
    int32_t active = 1;
};

// Six inputs (audio and control) with up to five connections each from
// eight sources of either rate, some of them envelopes (the VCA sums those
// apart), amounts including NaN, infinities and 1e38.
struct Wiring
{
    explicit Wiring (uint32_t seed) : random (seed)
    {
        for (auto& source : sources)
            for (auto& x : source.block)
                x = value();

        for (int32_t input = 0; input < numInputs; ++input)
        {
            auto* entry = new ConnectionEntry();
            entry->destination.audioRate = input % 3 == 2 ? 0 : 1;
            const int connections = static_cast<int> (random() % 6);
            for (int c = 0; c < connections; ++c)
            {
                const auto s = random() % sources.size();
                auto* connection = new ModuleConnection();
                connection->source = std::make_unique<ConnectionEndpoint>();
                connection->source->instanceKey = static_cast<int64_t> (s);
                connection->source->audioRate = random() % 3 == 0 ? 0 : 1;
                connection->source->moduleType = s % 4 == 0 ? ModuleType::AdsrEnvelope : ModuleType::Mixer;
                connection->sourceValue = sources[s].block.data();
                connection->sourceActive = &sources[s].active;
                connection->amount = value();
                entry->connections.add (connection);
            }
            entry->rebuildFlatInputs();
            store.addEntry (entry);
        }
        store.packInputs();
    }

    float value()
    {
        const float edges[] = { nan, inf, -inf, 1.0e38f, -0.0f, 0.0f, FLT_MIN / 4.0f };
        const auto pick = random() % 20;
        return pick < 7 ? edges[pick] : std::uniform_real_distribution<float> (-3.0f, 3.0f) (random);
    }

    void switchSources()
    {
        for (auto& source : sources)
            source.active = static_cast<int32_t> (random() % 3);   // only 1 counts
    }

    void bind (ModuleBase& module)
    {
        for (int32_t input = 0; input < numInputs; ++input)
            module.bindLiveInput (&store, input, store.getEntry (input));
    }

    ConnectionEntry* entry (int32_t input) { return store.getEntry (input); }

    std::mt19937 random;
    std::array<Source, 8> sources;
    TableStore store;
};
} // namespace

TEST (InputSums, LiveListsGiveTheBitsOfTheFlatLists)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        Wiring wiring (seed);
        Probe probe;
        wiring.bind (probe);

        for (int round = 0; round < 6; ++round)
        {
            wiring.switchSources();
            wiring.store.resolveLive();

            for (int32_t n : { 64, 37, 1, 0 })
            {
                probe.blockLength = n;
                for (int32_t input = 0; input < numInputs; ++input)
                {
                    SCOPED_TRACE (::testing::Message() << "seed " << seed << ", round " << round << ", input " << input << ", length " << n);
                    auto* entry = wiring.entry (input);
                    const bool audio = entry->destination.audioRate != 0;

                    // sumInputs adds into what the module prepared.
                    std::array<float, 128> flat, live;
                    flat.fill (0.75f);
                    live.fill (0.75f);
                    wiring.store.live.ready = false;
                    probe.sumInputs (entry, flat.data());
                    wiring.store.live.ready = true;
                    ASSERT_NE (probe.findLiveInput (entry), nullptr);
                    probe.sumInputs (entry, live.data());
                    for (size_t i = 0; i < flat.size(); ++i)
                        ASSERT_TRUE (sameBits (flat[i], live[i])) << "sumInputs, sample " << i;

                    // The forms the modules use: from a cleared block (or 0), made finite.
                    wiring.store.live.ready = false;
                    std::array<float, 128> cleared;
                    probe.clearBlock (cleared.data());
                    probe.sumInputs (entry, cleared.data());
                    const float firstFlat = cleared[0];
                    scrubNonFinite (cleared.data(), std::max (n, 0));
                    // A control input's sum is one value (an audio one would
                    // write a block into it).
                    float controlFlat = 0.0f;
                    if (! audio)
                        probe.sumInputs (entry, &controlFlat);

                    wiring.store.live.ready = true;
                    if (audio)
                    {
                        std::array<float, 128> scratch;
                        const float* sum = inputsums::audio (probe, entry, scratch.data(), n);
                        for (int32_t i = 0; i < std::max (n, 1); ++i)
                            ASSERT_TRUE (sameBits (cleared[static_cast<size_t> (i)], sum[i])) << "audio, sample " << i;
                        std::array<float, 128> into;
                        into.fill (nan);
                        inputsums::audioInto (probe, entry, into.data(), n);
                        for (int32_t i = 0; i < std::max (n, 1); ++i)
                            ASSERT_TRUE (sameBits (cleared[static_cast<size_t> (i)], into[static_cast<size_t> (i)])) << "audioInto, sample " << i;
                        ASSERT_TRUE (sameBits (firstFlat, inputsums::firstSample (probe, entry, n))) << "first sample";
                    }
                    else
                    {
                        ASSERT_TRUE (sameBits (controlFlat, inputsums::control (probe, entry))) << "control";
                    }
                }
            }
        }
    }
}

// The VCA sums envelope sources apart and multiplies the rest by them.
TEST (InputSums, TheVcasLiveSumGivesTheBitsOfItsFlatSum)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        Wiring wiring (seed);
        Vca vca;
        vca.setActive (1);
        wiring.bind (vca);

        for (int round = 0; round < 6; ++round)
        {
            wiring.switchSources();
            wiring.store.resolveLive();
            for (int32_t input = 0; input < numInputs; ++input)
            {
                SCOPED_TRACE (::testing::Message() << "seed " << seed << ", round " << round << ", input " << input);
                std::array<float, 128> flat {}, live {};
                wiring.store.live.ready = false;
                vca.sumInputs (wiring.entry (input), flat.data());
                wiring.store.live.ready = true;
                vca.sumInputs (wiring.entry (input), live.data());
                for (size_t i = 0; i < flat.size(); ++i)
                    ASSERT_TRUE (sameBitsOrBothNaN (flat[i], live[i])) << "sample " << i << ": " << flat[i] << " flat, " << live[i] << " live";
            }
        }
    }
}

// Entries out of port order cannot be found from their addresses: such a
// module sums from the flat lists even while the store's live lists are ready.
TEST (InputSums, AModuleWhoseEntriesAreOutOfOrderSumsTheFlatLists)
{
    Wiring wiring (3);
    wiring.switchSources();
    Probe probe;
    probe.bindLiveInput (&wiring.store, 0, wiring.entry (0));
    probe.bindLiveInput (&wiring.store, 1, wiring.entry (2));
    wiring.store.resolveLive();
    wiring.store.live.ready = true;
    EXPECT_EQ (probe.findLiveInput (wiring.entry (0)), nullptr);
    EXPECT_EQ (probe.findLiveInput (wiring.entry (1)), nullptr);

    // And a store that does not keep its entries side by side gives none.
    ConnectionStore plain (nullptr);
    Probe other;
    ConnectionEntry entry;
    other.bindLiveInput (&plain, 0, &entry);
    plain.live.ready = true;
    EXPECT_EQ (other.findLiveInput (&entry), nullptr);
}

// The live lists copy the amounts; setConnectionAmount moves the store's
// amount version, after which the voice copies them again.
TEST (InputSums, AmountsSetAfterResolvingAreCopiedByARefresh)
{
    Wiring wiring (5);
    for (auto& source : wiring.sources)
        source.active = 1;
    int64_t id = 0;
    for (int32_t input = 0; input < numInputs; ++input)
        for (auto* connection : wiring.entry (input)->connections)
            connection->connectionId = id++;
    ASSERT_GT (id, 0);

    Probe probe;
    wiring.bind (probe);
    wiring.store.resolveLive();
    wiring.store.live.ready = true;

    const auto before = wiring.store.getAmountVersion();
    wiring.store.setConnectionAmount (0, 0.5f);
    EXPECT_NE (wiring.store.getAmountVersion(), before);
    wiring.store.refreshLiveAmounts();

    for (int32_t input = 0; input < numInputs; ++input)
    {
        const auto* live = probe.findLiveInput (wiring.entry (input));
        ASSERT_NE (live, nullptr);
        ASSERT_EQ (live->count, wiring.entry (input)->connections.size());
        for (int c = 0; c < live->count; ++c)
        {
            const float amount = wiring.entry (input)->connections[c]->amount.load();
            EXPECT_TRUE (sameBits (probe.liveConnectionsOf (*live)[c].amount, amount)) << "input " << input << ", connection " << c;
        }
    }
}
} // namespace input_sums_test
