/*
 * Exercises the connection manager of a small fake voice. Adding modules creates one entry per
 * module input. Each added connection gets the next id and rebinds only its entry, while a removal
 * marks every entry for the next edit to rebind. Refused or unknown requests change nothing. A
 * fixture builds the voice from four module types, wraps addConnection by module index and finds
 * connections by scanning every entry's list. Entry ids follow module order, then input order, so
 * expected ids are running sums of the input counts.
 */
#include "framework/ConnectionAmountTables.h"
#include "framework/ModuleConnections.h"
#include "tests/support/FakeVoice.h"

#include <gtest/gtest.h>

namespace connection_manager_test
{
using testsupport::FakeVoice;

namespace
{
// Module indexes of the small voice below.
enum : int
{
    envelope = 0,      // AdsrEnvelope: 5 control inputs, output 0 envelope
    oscillator = 1,    // AnalogOscillator: input 0 pitch (audio), outputs audio
    filter = 2,        // SingleFilter: input 0 audio, 1 cutoff (audio), 2 resonance
    lfo = 3            // WavetableLfo: output 0 pitch
};

struct ConnectionFixture : ::testing::Test
{
    // The four type codes are given in the order of the index enum above, so index i in the tests
    // names the i-th of them.
    ConnectionFixture() : voice ({ 15, 18, 29, 33 }) {}

    ModuleIdentifierBase* id (int i) { return voice.identifier (i); }

    int64_t connect (int source, int output, int destination, int input)
    {
        return voice.manager.addConnection (id (source), output, id (destination), input);
    }

    // Connections hang off the entry of their destination input, so a lookup by id has to scan
    // every entry; it gives nullptr for an id that no list holds.
    ModuleConnection* find (int64_t connectionId)
    {
        for (int32_t i = 0; i < voice.store().getNumEntries(); ++i)
            for (auto* c : voice.store().getEntry (i)->connections)
                if (c->connectionId == connectionId)
                    return c;
        return nullptr;
    }

    FakeVoice voice;
};
} // namespace

TEST_F (ConnectionFixture, AddModuleCreatesOneBoundEntryPerInput)
{
    voice.addAllModules();
    // Envelope 5, oscillator 4, filter 3 and lfo 9 inputs give 21 entries, numbered 0 to 20.
    ASSERT_EQ (voice.store().getNumEntries(), 5 + 4 + 3 + 9);

    for (int32_t i = 0; i < voice.store().getNumEntries(); ++i)
    {
        auto* entry = voice.store().getEntry (i);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->entryId, i);
        EXPECT_FALSE (entry->dirty);
        EXPECT_EQ (entry->destination.moduleType, -1);
        EXPECT_TRUE (entry->connections.isEmpty());
        EXPECT_EQ (voice.bindsByEntry[entry], 1) << i;
    }

    // Entry of the filter's cutoff: audio-rate, PortType 6, bound to the module.
    ConnectionEndpoint key;
    key.instanceKey = filter;
    key.portIndex = 1;
    auto* cutoff = voice.store().findEntry (&key);
    ASSERT_NE (cutoff, nullptr);
    EXPECT_EQ (cutoff->destination.portType, 6);
    EXPECT_EQ (cutoff->destination.audioRate, 1);
    // The filter's entries start after the envelope's 5 and the oscillator's 4, so input 1 is
    // entry 10.
    EXPECT_EQ (cutoff->entryId, 5 + 4 + 1);

    key.portIndex = 3;   // the filter has inputs 0..2
    EXPECT_EQ (voice.store().findEntry (&key), nullptr);
    EXPECT_EQ (voice.store().findEntry (nullptr), nullptr);
    // 21 is one past the last entry, so it and -1 both fall outside the range.
    EXPECT_EQ (voice.store().getEntry (21), nullptr);
    EXPECT_EQ (voice.store().getEntry (-1), nullptr);
}

TEST (ConnectionManager, ModuleWithoutInputsAddsNoEntry)
{
    FakeVoice voice ({ 9 });
    std::unique_ptr<ModuleIdentifierBase> arp (createModuleIdentifier (10));
    voice.manager.addModule (arp.get());
    // A null identifier is ignored rather than adding entries.
    voice.manager.addModule (nullptr);
    EXPECT_EQ (voice.store().getNumEntries(), 0);
    EXPECT_EQ (voice.numBinds, 0);
}

TEST_F (ConnectionFixture, IdsCountFromZeroAndAreNeverReused)
{
    voice.addAllModules();
    EXPECT_EQ (connect (envelope, 0, filter, 1), 0);
    EXPECT_EQ (connect (lfo, 0, oscillator, 0), 1);
    voice.manager.removeConnection (0);
    // Removing id 0 does not free it: the counter only moves forward, so the next connection gets
    // 2.
    EXPECT_EQ (connect (envelope, 0, filter, 1), 2);
    EXPECT_EQ (voice.numConnections(), 2);
}

TEST_F (ConnectionFixture, NewConnectionContributesNothingUntilItsAmountIsSet)
{
    voice.addAllModules();
    auto* source = voice.module (oscillator)->getOutput (0);
    for (int j = 0; j < 128; ++j)
        source[j] = 0.5f;

    const auto cid = connect (oscillator, 0, filter, 0);
    // The filter's input 0 is entry 9, after the envelope's and the oscillator's inputs.
    auto* entry = find (cid) != nullptr ? voice.store().getEntry (5 + 4 + 0) : nullptr;
    ASSERT_NE (entry, nullptr);
    ASSERT_EQ (entry->connections.size(), 1);
    EXPECT_EQ (find (cid)->amount.load(), 0.0f);

    float target[128] = {};
    voice.module (filter)->sumInputs (entry, target);
    for (float v : target)
        ASSERT_EQ (v, 0.0f);

    // With the source at 0.5 and amount 0.5, each summed sample gets 0.25; sample 64 stays 0, so
    // only the first 64 samples of the 128-sample target are written here.
    voice.manager.setConnectionAmount (cid, 0.5f);
    voice.module (filter)->sumInputs (entry, target);
    EXPECT_EQ (target[0], 0.25f);
    EXPECT_EQ (target[63], 0.25f);
    EXPECT_EQ (target[64], 0.0f);
}

TEST_F (ConnectionFixture, ConnectionRecordsItsEndpointsAndSource)
{
    voice.addAllModules();
    const auto cid = connect (lfo, 0, oscillator, 0);
    auto* c = find (cid);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->source->instanceKey, lfo);
    EXPECT_EQ (c->source->moduleType, 33);
    EXPECT_EQ (c->source->portIndex, 0);
    // The lfo output is control-rate port type 5, and the oscillator's pitch input is the same
    // type but audio-rate, so the connection joins the two rates.
    EXPECT_EQ (c->source->portType, 5);
    EXPECT_EQ (c->source->audioRate, 0);
    EXPECT_EQ (c->destination.instanceKey, oscillator);
    EXPECT_EQ (c->destination.portType, 5);
    EXPECT_EQ (c->destination.audioRate, 1);
    // The connection keeps pointers into the source module, its output buffer and its active flag,
    // rather than copies.
    EXPECT_EQ (c->sourceValue, voice.module (lfo)->getOutput (0));
    EXPECT_EQ (c->sourceActive, voice.module (lfo)->active.address());
}

TEST_F (ConnectionFixture, UnknownIdsChangeNoConnection)
{
    voice.addAllModules();
    const auto cid = connect (envelope, 0, filter, 1);
    voice.manager.setConnectionAmount (cid, 0.5f);

    voice.manager.setConnectionAmount (77, 1.0f);
    voice.manager.removeConnection (77);
    voice.manager.removeConnection (-1);

    EXPECT_EQ (voice.numConnections(), 1);
    // Whatever value setConnectionAmount stored for 0.5 must survive the calls with unknown ids
    // unchanged.
    EXPECT_EQ (find (cid)->amount.load(), 46.0f);
    // Unknown ids consume no id: only the one good connection has moved the counter.
    EXPECT_EQ (voice.manager.nextConnectionId, 1);
}

TEST_F (ConnectionFixture, RemoveMarksEveryEntryAndTheNextEditBindsEachOnce)
{
    voice.addAllModules();
    const auto first = connect (envelope, 0, filter, 1);
    connect (lfo, 0, oscillator, 0);
    voice.bindsByEntry.clear();
    voice.numBinds = 0;

    // Removal only marks entries; the binding is left to the next addConnection.
    voice.manager.removeConnection (first);
    EXPECT_EQ (voice.numBinds, 0);   // removal does not bind
    for (bool dirty : voice.dirtyFlags())
        EXPECT_TRUE (dirty);

    connect (envelope, 1, filter, 2);
    // After a removal, the next add rebinds every entry exactly once and clears every mark.
    EXPECT_EQ (voice.numBinds, voice.store().getNumEntries());
    for (const auto& [entry, binds] : voice.bindsByEntry)
        EXPECT_EQ (binds, 1);
    for (bool dirty : voice.dirtyFlags())
        EXPECT_FALSE (dirty);

    // The module reads the entry it is bound to, which no longer holds the connection.
    EXPECT_EQ (voice.numConnections(), 2);
}

TEST_F (ConnectionFixture, AddConnectionBindsOnlyTheChangedEntry)
{
    voice.addAllModules();
    voice.bindsByEntry.clear();
    voice.numBinds = 0;
    connect (envelope, 0, filter, 1);
    // With no entry marked, an add rebinds just its destination entry, here the filter's input 1.
    ASSERT_EQ (voice.numBinds, 1);
    EXPECT_EQ (voice.bindsByEntry.begin()->first->destination.instanceKey, filter);
    EXPECT_EQ (voice.bindsByEntry.begin()->first->destination.portIndex, 1);
}

// Every malformed request is refused before anything is created.
TEST_F (ConnectionFixture, RefusedRequestsChangeNothing)
{
    voice.addModule (envelope);
    voice.addModule (oscillator);
    voice.addModule (lfo);   // the filter's inputs are never added
    connect (lfo, 0, oscillator, 0);
    // Ids 0 and 1 are now spent, so the counter stands at 2 for every refusal below.
    voice.manager.removeConnection (0);   // leaves every entry marked
    // This add rebinds every entry marked by the removal and clears the marks, leaving only the
    // two set by hand below.
    voice.manager.addConnection (id (lfo), 0, id (oscillator), 1);
    ASSERT_EQ (voice.manager.nextConnectionId, 2);

    std::unique_ptr<ModuleIdentifierBase> stranger (createModuleIdentifier (15));
    // The stranger has a module type the voice uses, but its program index matches no module, so
    // the manager must check membership by index and not only by type.
    stranger->indexInProgram = 40;   // no module of the voice sits there

    struct Refusal { const char* why; const ModuleIdentifierBase* source; int o; const ModuleIdentifierBase* destination; int n; };
    const Refusal refusals[] = {
        { "output = numOutputs", id (lfo), 2, id (oscillator), 1 },
        { "negative output", id (lfo), -1, id (oscillator), 1 },
        { "input = numInputs", id (lfo), 0, id (oscillator), 4 },
        { "negative input", id (lfo), 0, id (oscillator), -1 },
        { "destination never added", id (lfo), 0, id (filter), 1 },
        { "source not in the voice", stranger.get(), 0, id (oscillator), 1 },
        { "null source", nullptr, 0, id (oscillator), 1 },
        { "null destination", id (lfo), 0, nullptr, 1 },
        { "huge output", id (lfo), 1 << 30, id (oscillator), 1 },
    };

    // A mix of clean and marked entries shows that no flag moves.
    voice.store().getEntry (0)->dirty = true;
    voice.store().getEntry (7)->dirty = true;
    const auto flagsBefore = voice.dirtyFlags();
    const auto connectionsBefore = voice.numConnections();

    for (const auto& r : refusals)
    {
        // Each refusal must return -1 before any id is taken, any flag is touched or any
        // connection is stored.
        EXPECT_EQ (voice.manager.addConnection (r.source, r.o, r.destination, r.n), -1) << r.why;
        EXPECT_EQ (voice.manager.nextConnectionId, 2) << r.why;
        EXPECT_EQ (voice.dirtyFlags(), flagsBefore) << r.why;
        EXPECT_EQ (voice.numConnections(), connectionsBefore) << r.why;
    }

    // A good request still gets the next id.
    EXPECT_EQ (connect (lfo, 0, oscillator, 1), 2);
}

TEST_F (ConnectionFixture, SourceOutputWithATypeOutsideTheTablesIsRefused)
{
    voice.addAllModules();
    // An identifier whose output codes lie outside 0..6 (a kind that does not exist).
    struct OddIdentifier : ModuleIdentifierBase
    {
        void initialise() override {}
        int32_t getInputType (int32_t) const override { return 9; }
        int32_t isInputAudioRate (int32_t) const override { return 0; }
        int32_t getOutputType (int32_t) const override { return 7; }
        int32_t isOutputAudioRate (int32_t) const override { return 0; }
    } odd;
    // The port counts are in range, so only the output type code of 7 can cause the refusal.
    odd.numOutputs = 1;
    odd.numInputs = 1;
    // Taking the lfo's program index makes the identifier pass the check that its source sits in
    // the voice.
    odd.indexInProgram = lfo;

    EXPECT_EQ (voice.manager.addConnection (&odd, 0, id (filter), 1), -1);
    EXPECT_EQ (voice.manager.nextConnectionId, 0);
}

TEST_F (ConnectionFixture, SumsThroughRealConnections)
{
    voice.addAllModules();
    auto* oscOut = voice.module (oscillator)->getOutput (0);
    auto* envOut = voice.module (envelope)->getOutput (0);
    // The oscillator's output ramps by 0.01 per sample, while the envelope's control output holds
    // a single value in its first sample.
    for (int j = 0; j < 128; ++j)
        oscOut[j] = static_cast<float> (j) * 0.01f;
    envOut[0] = 0.5f;

    const auto audioId = connect (oscillator, 0, filter, 0);
    const auto controlId = connect (envelope, 0, filter, 0);
    voice.manager.setConnectionAmount (audioId, 1.0f);     // (0, 0): x
    voice.manager.setConnectionAmount (controlId, 0.2f);   // (4, 0): x

    ConnectionEndpoint key;
    key.instanceKey = filter;
    key.portIndex = 0;
    auto* entry = voice.store().findEntry (&key);

    float target[128] = {};
    voice.module (filter)->sumInputs (entry, target);
    // The envelope's 0.5 at amount 0.2 adds a steady 0.1 to every sample, on top of the
    // oscillator's ramp at amount 1.
    for (int j = 0; j < 64; ++j)
        ASSERT_FLOAT_EQ (target[j], j * 0.01f + 0.1f) << j;

    // Switching the envelope off silences its contribution.
    voice.module (envelope)->setActive (0);
    float again[128] = {};
    voice.module (filter)->sumInputs (entry, again);
    // Only the oscillator remains: sample 20 is 20 × 0.01 = 0.2, and sample 0 is 0.
    EXPECT_FLOAT_EQ (again[20], 0.2f);
    EXPECT_FLOAT_EQ (again[0], 0.0f);
}
} // namespace connection_manager_test
