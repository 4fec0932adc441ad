/*
 * Tests how the engine turns a requested modulation connection into per-voice connections and
 * keeps a list of records for them. Each connection is wired into every voice of its destination's
 * kind: the 32 note voices, or the single program or effect voice. The remap cases expect some
 * sources to be replaced by a bus channel, and each record keeps both the requested and the wired
 * ends. The helpers count connections in each voice's store, which is keyed by a destination index
 * relative to the first id of its kind, so tests compare totals taken before and after. Other
 * tests check that refused connections leave no trace, that messages carry live records or copies,
 * and that amount changes reach every voice.
 */
#include "tests/engine/EngineTestSupport.h"

#include "framework/ConnectionAmountTables.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleIdentifier.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace connection_list_test
{
using enginetest::Engine;

namespace
{
// The connections of one voice whose destination is (module index, input)
// and whose source is (module index, output).
int countConnections (VoiceBase* voice, int destinationIndex, int input, int sourceIndex, int output)
{
    auto* store = voice->getConnectionManager()->getConnectionStore();
    ConnectionEndpoint key;
    key.instanceKey = destinationIndex;
    key.portIndex = input;
    // A null entry means nothing is wired into this input, so it counts as zero connections rather
    // than a failure.
    auto* entry = store->findEntry (&key);
    if (entry == nullptr)
        return 0;

    int count = 0;
    // Only the source end is compared, and duplicates from the same source and output each count,
    // so a test expecting 1 also catches double wiring.
    for (auto* c : entry->connections)
        if (c->source->instanceKey == sourceIndex && c->source->portIndex == output)
            ++count;
    return count;
}

int totalConnections (VoiceBase* voice)
{
    auto* store = voice->getConnectionManager()->getConnectionStore();
    int total = 0;
    // Sums every destination entry, default wiring included, so callers compare against an earlier
    // total rather than against zero.
    for (int i = 0; i < store->getNumEntries(); ++i)
        total += store->getEntry (i)->connections.size();
    return total;
}

struct KindTotals
{
    int note = 0, program = 0, effect = 0;
    bool operator== (const KindTotals& o) const { return note == o.note && program == o.program && effect == o.effect; }
};

// The 32 note voices are summed into one figure, so a single note connection must raise it by 32.
KindTotals totals (Engine& engine)
{
    KindTotals t;
    for (int v = 0; v < 32; ++v)
        t.note += totalConnections (engine.voice (v));
    t.program = totalConnections (engine.programVoice());
    t.effect = totalConnections (engine.effectVoice());
    return t;
}

// Maps a program type to the module id its voice's indices start at; for example, id 46 of type 1
// is index 46 - 44 = 2 in the program voice's store.
int firstIdOfKind (int programType) { return programType == 0 ? 0 : (programType == 1 ? 44 : 58); }

// The module and output asked for, the destination, and the module and output the engine is
// expected to wire in their place; the last two table rows expect no substitution.
struct RemapCase
{
    const char* name;
    int source, output;            // as requested
    int destination, input;
    int wiredSource, wiredOutput;  // as connected
};

// Sources of another voice kind are read through the bus channel that carries them.
const RemapCase remapCases[] = {
    { "LFO 2 onto a note filter cutoff", 47, 0, 29, 1, 0, 8 },
    { "LFO 5 output 1 into a note voice reads its output 0 channel", 50, 1, 29, 1, 0, 11 },
    { "sequencer 1 into a note voice", 51, 0, 29, 1, 0, 2 },
    { "sequencer 5 into a note voice", 55, 1, 29, 1, 0, 6 },
    { "noise into a note voice", 56, 0, 41, 1, 0, 0 },
    { "note keyboard follow output 3 into the program voice", 1, 3, 46, 3, 45, 3 },
    { "note keyboard follow output 0 into the program voice", 1, 0, 46, 3, 45, 0 },
    { "envelope 3 into the program voice", 4, 1, 46, 3, 44, 9 },
    { "wavetable oscillator of slot 1 into the program voice", 7, 0, 46, 3, 44, 12 },
    { "VPS oscillator of slot 2 into the program voice", 16, 0, 46, 3, 44, 13 },
    { "analog oscillator of slot 4 into the program voice", 14, 1, 46, 3, 44, 15 },
    { "note keyboard follow output 3 onto an effect", 1, 3, 60, 2, 58, 32 },
    { "note keyboard follow output 1 onto an effect", 1, 1, 60, 2, 58, 31 },
    { "note keyboard follow output 2 onto an effect", 1, 2, 60, 2, 58, 30 },
    { "envelope 3 onto an effect", 4, 0, 60, 2, 58, 9 },
    { "envelope 5 onto an effect", 6, 0, 60, 2, 58, 11 },
    { "oscillator of slot 3 onto an effect", 9, 0, 60, 2, 58, 14 },
    { "LFO 1 onto an effect", 46, 1, 60, 2, 58, 24 },
    { "sequencer 4 onto an effect", 54, 0, 60, 2, 58, 22 },
    { "noise onto an effect", 56, 0, 60, 2, 58, 29 },
    { "an LFO onto another LFO stays", 46, 0, 47, 3, 46, 0 },
    { "an envelope onto the note VCA stays", 2, 0, 41, 1, 2, 0 },
};
} // namespace

class ConnectionRemap : public ::testing::TestWithParam<RemapCase>
{
};

TEST_P (ConnectionRemap, ConnectsTheBusChannelInEveryVoiceOfTheDestinationKind)
{
    const auto& c = GetParam();
    Engine engine;
    const auto before = totals (engine);

    auto* record = engine->addConnection (engine.id (c.source), c.output, engine.id (c.destination), c.input, 2, 1.0f);
    ASSERT_NE (record, nullptr);

    // The record exposes the wired source and also keeps the requested one, so both pairs are
    // checked.
    EXPECT_EQ (record->sourceIdentifier, engine.id (c.wiredSource));
    EXPECT_EQ (record->sourceOutput, c.wiredOutput);
    EXPECT_EQ (record->requestedSourceIdentifier, engine.id (c.source));
    EXPECT_EQ (record->requestedSourceOutput, c.output);
    EXPECT_EQ (record->destinationIdentifier, engine.id (c.destination));
    EXPECT_EQ (record->destinationInput, c.input);
    EXPECT_EQ (record->slot, 2);
    EXPECT_EQ (record->amount, 1.0f);
    EXPECT_GE (record->connectionId, 0);

    // Take the row for envelope 3 onto an effect: if 60 and 58 are of type 2, the destination
    // index is 60 - 58 = 2 and the source index is 0, checked in the effect voice only.
    const int kind = engine.id (c.destination)->programType;
    const int destinationIndex = c.destination - firstIdOfKind (kind);
    const int sourceIndex = c.wiredSource - firstIdOfKind (kind);

    // Note destinations are checked in all 32 voices, the other kinds in their single voice.
    std::vector<VoiceBase*> voices;
    if (kind == 0)
        for (int v = 0; v < 32; ++v)
            voices.push_back (engine.voice (v));
    else
        voices.push_back (kind == 1 ? static_cast<VoiceBase*> (engine.programVoice()) : engine.effectVoice());

    for (auto* voice : voices)
        EXPECT_EQ (countConnections (voice, destinationIndex, c.input, sourceIndex, c.wiredOutput), 1);

    auto expected = before;
    (kind == 0 ? expected.note : (kind == 1 ? expected.program : expected.effect)) += static_cast<int> (voices.size());
    EXPECT_TRUE (totals (engine) == expected);

    // The knob value went through the amount tables of the two port types.
    const auto* sourceId = engine.id (c.wiredSource);
    // The stored amount is the knob value converted using the output type of the wired source, not
    // the requested one, together with the destination's input type.
    const float applied = ConnectionAmountTables::computeAmount (sourceId->getOutputType (c.wiredOutput),
                                                                 engine.id (c.destination)->getInputType (c.input), 1.0f);
    auto* store = voices.front()->getConnectionManager()->getConnectionStore();
    ConnectionEndpoint key;
    key.instanceKey = destinationIndex;
    key.portIndex = c.input;
    // Reads the entry's last connection, which relies on the new connection being appended after
    // any default wiring into the same input.
    EXPECT_EQ (store->findEntry (&key)->connections.getLast()->amount.load(), applied);

    // Removing it takes it out of every voice again.
    engine->removeConnection (record);
    EXPECT_TRUE (totals (engine) == before);
    EXPECT_TRUE (engine->getConnectionRecords().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Table, ConnectionRemap, ::testing::ValuesIn (remapCases),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters, digits and underscores, so every
                              // other character becomes an underscore; for example, "LFO 2 onto a
                              // note filter cutoff" becomes LFO_2_onto_a_note_filter_cutoff.
                              std::string name = info.param.name;
                              for (auto& ch : name)
                                  if (! std::isalnum (static_cast<unsigned char> (ch)))
                                      ch = '_';
                              return name;
                          });

TEST (ConnectionList, ConnectionsThatCannotExistLeaveNoTrace)
{
    // Each case asks for a connection the engine must refuse: a source that cannot reach the
    // destination's kind, an out-of-range or negative port, or global modules.
    const struct
    {
        const char* name;
        int source, output, destination, input;
    } cases[] = {
        { "a note mixer cannot reach the program voice", 19, 0, 46, 3 },
        { "a master effect cannot reach a note voice", 60, 0, 29, 1 },
        { "the program input bus cannot reach the effect voice", 44, 2, 60, 2 },
        { "an output the source does not have", 2, 7, 41, 1 },
        { "an input the destination does not have", 2, 0, 41, 9 },
        { "a negative output", 2, -1, 41, 1 },
        { "a global module", 92, 0, 93, 0 },
    };

    Engine engine;
    testsupport::RecordingListener listener;
    // The listener is attached before the attempts, so any message sent for a refusal would be
    // counted.
    engine->addDirectListener (&listener);
    const auto before = totals (engine);

    for (const auto& c : cases)
    {
        EXPECT_EQ (engine->addConnection (engine.id (c.source), c.output, engine.id (c.destination), c.input, 0, 1.0f), nullptr)
            << c.name;
    }
    // A null source module is refused the same way.
    EXPECT_EQ (engine->addConnection (nullptr, 0, engine.id (41), 1, 0, 1.0f), nullptr);

    EXPECT_TRUE (engine->getConnectionRecords().isEmpty());
    EXPECT_EQ (listener.count(), 0u);
    EXPECT_TRUE (totals (engine) == before);

    // Refusals used no connection id: the next connection still works in step.
    auto* record = engine->addConnection (engine.id (2), 0, engine.id (41), 1, 0, 0.5f);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->connectionId, 125);   // after the 125 default connections
}

TEST (ConnectionList, AddedSendsTheLiveRecordOnce)
{
    Engine engine;
    testsupport::RecordingListener listener;
    engine->addDirectListener (&listener);

    auto* record = engine->addConnection (engine.id (47), 0, engine.id (29), 1, 1, 0.8f);
    ASSERT_NE (record, nullptr);

    const auto received = listener.received();
    // Exactly one message is expected; its pointer is the listed record itself, not a copy, and
    // intParam2 is expected to be 0.
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].data.type, ZEKMessageType::msgConnectionAdded);
    EXPECT_EQ (received[0].data.intParam2, 0);
    EXPECT_EQ (received[0].data.pointerParam, record);
    EXPECT_EQ (engine->getConnectionRecords().getFirst(), record);
}

TEST (ConnectionList, ClearingSendsOneRemovalPerRecordInOrderWithCopies)
{
    Engine engine;
    const auto before = totals (engine);

    struct Seen
    {
        void* pointer;
        ConnectionRecord content;
    };
    std::vector<Seen> seen;
    testsupport::RecordingListener listener;
    // Copies the pointed-to record while the message is being handled, so its contents can be
    // compared after clearing without reading the pointer again.
    listener.onMessage = [&] (ZEKMessage* m)
    {
        if (m->type == ZEKMessageType::msgConnectionRemoved)
            seen.push_back ({ m->pointerParam, *static_cast<ConnectionRecord*> (m->pointerParam) });
    };

    std::vector<ConnectionRecord*> records;
    std::vector<ConnectionRecord> contents;
    const int sources[] = { 46, 47, 51, 56, 2 };
    for (int i = 0; i < 5; ++i)
    {
        // Slots cycle 0, 1, 2, 0, 1 and amounts run from 0.1 to 0.5, so each record's contents
        // differ from those of its neighbours.
        records.push_back (engine->addConnection (engine.id (sources[i]), 0, engine.id (29), 1, i % 3, 0.1f * (float) (i + 1)));
        ASSERT_NE (records.back(), nullptr);
        contents.push_back (*records.back());
    }

    // Attached only after the adds, so seen holds only the removal messages from the clear.
    engine->addDirectListener (&listener);
    engine->clearConnections();

    ASSERT_EQ (seen.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_NE (seen[i].pointer, static_cast<void*> (records[i]));   // a copy, not the record
        // Order is checked by index: the i-th removal must describe the i-th record added.
        EXPECT_EQ (seen[i].content.connectionId, contents[i].connectionId);
        EXPECT_EQ (seen[i].content.requestedSourceIdentifier, contents[i].requestedSourceIdentifier);
        EXPECT_EQ (seen[i].content.slot, contents[i].slot);
        EXPECT_EQ (seen[i].content.amount, contents[i].amount);
    }
    EXPECT_TRUE (engine->getConnectionRecords().isEmpty());
    EXPECT_TRUE (totals (engine) == before);   // the default wiring stays
}

TEST (ConnectionList, RemovingAPointerNotInTheListDoesNothing)
{
    Engine engine;
    auto* kept = engine->addConnection (engine.id (46), 0, engine.id (29), 1, 0, 1.0f);
    ASSERT_NE (kept, nullptr);
    const auto before = totals (engine);

    testsupport::RecordingListener listener;
    engine->addDirectListener (&listener);

    // A copy carries the same connection id, but it is not the listed record.
    ConnectionRecord stray = *kept;
    // Neither the copy nor a null pointer may change the wiring, shrink the list or send a
    // message.
    engine->removeConnection (&stray);
    engine->removeConnection (nullptr);

    EXPECT_EQ (listener.count(), 0u);
    EXPECT_TRUE (totals (engine) == before);
    EXPECT_EQ (engine->getConnectionRecords().size(), 1);

    // The listed record itself is removed with exactly one message.
    engine->removeConnection (kept);
    ASSERT_EQ (listener.count(), 1u);
    EXPECT_EQ (listener.received()[0].data.type, ZEKMessageType::msgConnectionRemoved);
}

TEST (ConnectionList, AmountChangesReachEveryVoiceWithoutTheRecord)
{
    Engine engine;
    auto* record = engine->addConnection (engine.id (2), 0, engine.id (41), 1, 0, 1.0f);
    ASSERT_NE (record, nullptr);

    // Takes the record by reference and updates the per-voice amounts, converted through the
    // amount tables as an add does.
    engine->setConnectionAmount (*record, 0.25f);
    const float applied = ConnectionAmountTables::computeAmount (engine.id (2)->getOutputType (0), engine.id (41)->getInputType (1), 0.25f);

    for (int v = 0; v < 32; ++v)
    {
        auto* store = engine.voice (v)->getConnectionManager()->getConnectionStore();
        ConnectionEndpoint key;
        // Id 41 is used directly as the store key, because note module indices start at id 0.
        key.instanceKey = 41;
        key.portIndex = 1;
        EXPECT_EQ (store->findEntry (&key)->connections.getLast()->amount.load(), applied) << v;
    }
    EXPECT_EQ (record->amount, 1.0f);   // the record keeps what the caller wrote
}
} // namespace connection_list_test
