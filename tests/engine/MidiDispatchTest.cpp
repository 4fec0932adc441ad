/*
 * Checks how the MIDI message processor turns raw MIDI bytes into ZEK messages, and which of its
 * two listener lists each message reaches. A table of rows drives a parameterized test. Each row
 * gives the bytes, a learning flag and the expected messages. The test plays the event inside an
 * audio-thread marker, then compares the direct recorder and the message-thread recorder in order.
 * Further tests check velocity scaling, slice bounds, event order within a slice, mapped
 * controller ranges, locked keyboard notes and the stored MIDI channel. Every test builds its own
 * ProcessorFixture, so no state carries from one to the next.
 */
#include "tests/engine/MidiTestSupport.h"

#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessage.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace midi_dispatch_test
{
using namespace miditest;

namespace
{
// One message as the dispatch should send it; mode 0 reaches only the direct
// list, 1 only the message-thread list, 2 both.
struct Sent
{
    int32_t type;
    // Per the table, int1 is the 1-based channel for notes, the parameter for mapped values, the
    // bank for bank select and the program for program change; int2 is the note number or the
    // 14-bit pitch wheel value.
    int32_t int1;
    int32_t int2;
    float float1;
    int mode;
};

// One table case; learning turns learn mode on with target 40 before the event is played.
struct DispatchRow
{
    const char* name;
    Bytes bytes;
    bool learning;
    std::vector<Sent> expected;
};

// Lets gtest print only the row's name in failure output, instead of the byte vector and the
// expected list.
void PrintTo (const DispatchRow& row, std::ostream* os)
{
    *os << row.name;
}

// Controller 123 is expected to yield a note off for each of the 128 notes of the one channel,
// ascending, on both lists.
std::vector<Sent> allNotesOff (int channel)
{
    std::vector<Sent> out;
    for (int note = 0; note < 128; ++note)
        out.push_back ({ ZEKMessageType::msgNoteOff, channel, note, 0.0f, 2 });
    return out;
}

// Worked values: velocity 64 gives 64/127 ≈ 0.503937. Controller 7 at 64 gives 0.2 + 0.4·64/128 =
// 0.4 for parameter 3 and 64/128 = 0.5 for parameter 5. The channel is the status low nibble plus
// one, so 0x9f is channel 16. The pitch wheel is lsb + msb·128, so 0x40·128 = 8192 and 0x7f +
// 0x7f·128 = 16383. Controller 123 on 0xb4 is channel 5 and expects no mapped value despite its
// mapping. A data byte of 0x80 or above yields nothing.
const std::vector<DispatchRow> dispatchRows = {
    { "note on velocity 0 is a note off", { 0x90, 60, 0 }, false, { { ZEKMessageType::msgNoteOff, 1, 60, 0.0f, 2 } } },
    { "note on velocity 64", { 0x90, 60, 64 }, false, { { ZEKMessageType::msgNoteOn, 1, 60, 0.503937f, 2 } } },
    { "note on velocity 127", { 0x90, 61, 127 }, false, { { ZEKMessageType::msgNoteOn, 1, 61, 1.0f, 2 } } },
    { "note off carries no velocity", { 0x80, 62, 90 }, false, { { ZEKMessageType::msgNoteOff, 1, 62, 0.0f, 2 } } },
    { "channel 16 note on", { 0x9f, 63, 127 }, false, { { ZEKMessageType::msgNoteOn, 16, 63, 1.0f, 2 } } },
    { "channel 16 note off", { 0x8f, 63, 0 }, false, { { ZEKMessageType::msgNoteOff, 16, 63, 0.0f, 2 } } },
    { "two mappings in list order", { 0xb0, 7, 64 }, false,
      { { ZEKMessageType::msgMappedControllerValue, 3, 0, 0.4f, 0 }, { ZEKMessageType::msgMappedControllerValue, 5, 0, 0.5f, 0 } } },
    { "controller 0 maps, then selects the bank", { 0xb2, 0, 3 }, false,
      { { ZEKMessageType::msgMappedControllerValue, 9, 0, 3.0f / 128.0f, 0 }, { ZEKMessageType::msgBankSelect, 3, 0, 0.0f, 1 } } },
    { "controller 123 releases every note of its channel only", { 0xb4, 123, 0 }, true, allNotesOff (5) },
    { "controller without mapping sends nothing", { 0xb0, 20, 5 }, false, {} },
    { "pitch wheel at rest drops the channel", { 0xe3, 0x00, 0x40 }, false, { { ZEKMessageType::msgPitchWheel, 0, 8192, 0.0f, 2 } } },
    { "pitch wheel top", { 0xe0, 0x7f, 0x7f }, false, { { ZEKMessageType::msgPitchWheel, 0, 16383, 0.0f, 2 } } },
    { "program change", { 0xc4, 17 }, false, { { ZEKMessageType::msgProgramChange, 17, 0, 0.0f, 1 } } },
    { "poly pressure", { 0xa0, 60, 50 }, false, {} },
    { "channel pressure", { 0xd0, 50 }, false, {} },
    { "clock", { 0xf8 }, false, {} },
    { "system exclusive", { 0xf0, 0x7e, 0x01, 0x02, 0xf7 }, false, {} },
    { "note on with a data byte of 0x80", { 0x90, 0x80, 0x40 }, false, {} },
    { "mapped controller with a value byte of 0x80", { 0xb0, 7, 0x80 }, false, {} },
    { "program change with a data byte of 0xff", { 0xc0, 0xff }, false, {} },
};

// Turns each non-alphanumeric character into '_' so that row names are valid gtest names, e.g.
// "pitch wheel top" becomes "pitch_wheel_top". The cast avoids passing a negative char to isalnum.
std::string testName (const char* text)
{
    std::string name (text);
    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return name;
}

// Keeps from the expected list only what should reach this list: mode 2 always, mode 0 only for
// the direct list, and mode 1 only for the queued one (false == false).
void expectMessages (const std::vector<MessageData>& actual, const std::vector<Sent>& expected,
                     bool directList)
{
    std::vector<Sent> wanted;
    for (const auto& s : expected)
        if (s.mode == 2 || (s.mode == 0) == directList)
            wanted.push_back (s);

    // ASSERT returns on a size mismatch, so the indexing below stays in range.
    ASSERT_EQ (actual.size(), wanted.size()) << (directList ? "direct list" : "message-thread list");
    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        SCOPED_TRACE ((directList ? "direct #" : "queued #") + std::to_string (i));
        EXPECT_EQ (actual[i].type, wanted[i].type);
        EXPECT_EQ (actual[i].intParam1, wanted[i].int1);
        EXPECT_EQ (actual[i].intParam2, wanted[i].int2);
        // EXPECT_FLOAT_EQ allows a few ULPs, so table values such as 0.503937f match a computed
        // 64/127.
        EXPECT_FLOAT_EQ (actual[i].floatParam1, wanted[i].float1);
        // The unused fields must stay zero for every dispatched message.
        EXPECT_EQ (actual[i].floatParam2, 0.0f);
        EXPECT_EQ (actual[i].intParam3, 0);
    }
}
} // namespace

class MidiClassification : public ::testing::TestWithParam<DispatchRow>
{
};

// Every event goes through the real-time route of an audio thread: direct
// deliveries at once, the queued part through the FIFO.
TEST_P (MidiClassification, SendsTheExpectedMessagesWithTheirModes)
{
    const auto& row = GetParam();
    ProcessorFixture fixture;

    // Controller 7 has two entries whose list order fixes the order of their messages; controllers
    // 0 and 123 have one each.
    juce::Array<CCMappingEntry> mappings;
    mappings.add (entry (7, 3, 0.2f, 0.6f));
    mappings.add (entry (7, 5));
    mappings.add (entry (0, 9));
    mappings.add (entry (123, 11));
    fixture->replaceMappings (mappings);
    if (row.learning)
    {
        fixture->setLearning (true);
        fixture->setLearnTarget (40);
    }
    // Drops anything the setup produced, after delivering what it queued, so only the event's
    // messages are compared.
    fixture.clearRecords();

    {
        // The inner block limits the marker to the processing call; the checks after it run
        // unmarked.
        const AudioThreadMarker audioThread;
        fixture->processMidiBuffer (makeBuffer ({ { 0, row.bytes } }), 0, 32);
    }

    expectMessages (fixture.directMessages(), row.expected, true);
    expectMessages (fixture.queuedMessages(), row.expected, false);

    // Controller 123 never learns: the mappings are as they were.
    EXPECT_EQ (fixture->getMappingList (123).size(), 1);
    // Neither the learn row nor any other row may add to or drop from controller 7's two entries.
    EXPECT_EQ (fixture->getMappingList (7).size(), 2);
}

// Each instantiated test is named from its row's text through testName.
INSTANTIATE_TEST_SUITE_P (Table, MidiClassification, ::testing::ValuesIn (dispatchRows),
                          [] (const auto& info) { return testName (info.param.name); });

// Runs without the audio-thread marker; the notes still reach the direct list. Velocity 0 is
// skipped because it becomes a note off, leaving 127 note ons.
TEST (MidiDispatch, VelocityIsTheDataByteTimesTheFloatNearestOneOver127)
{
    ProcessorFixture fixture;
    for (int velocity = 1; velocity < 128; ++velocity)
        fixture->processMidiBuffer (makeBuffer ({ { 0, { 0x90, 60, static_cast<uint8_t> (velocity) } } }), 0, 32);

    const auto messages = fixture.directMessages();
    ASSERT_EQ (messages.size(), 127u);
    for (int velocity = 1; velocity < 128; ++velocity)
        EXPECT_EQ (messages[static_cast<std::size_t> (velocity - 1)].floatParam1,
                   static_cast<float> (velocity) * (1.0f / 127.0f));
    EXPECT_EQ (messages.back().floatParam1, 1.0f);
}

TEST (MidiDispatch, OnlyTheEventsInsideTheSliceAreDispatched)
{
    // The slice covers samples 64 to 95, so the events at 63 and 96 fall outside it while 64 and
    // 95 fall inside.
    constexpr int start = 64, length = 32;
    ProcessorFixture fixture;

    const auto buffer = makeBuffer ({ { start - 1, { 0x90, 1, 100 } },
                                      { start, { 0x90, 2, 100 } },
                                      { start + length - 1, { 0x90, 3, 100 } },
                                      { start + length, { 0x90, 4, 100 } } });
    fixture->processMidiBuffer (buffer, start, length);

    const auto messages = fixture.directMessages();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].intParam2, 2);
    EXPECT_EQ (messages[1].intParam2, 3);

    // The next slice takes the event left over, the one before stays behind.
    fixture.clearRecords();
    // The slice starting at 96 picks up the event at 96; the one at 63 belongs to neither slice
    // and is never dispatched.
    fixture->processMidiBuffer (buffer, start + length, length);
    ASSERT_EQ (fixture.directMessages().size(), 1u);
    EXPECT_EQ (fixture.directMessages()[0].intParam2, 4);
}

TEST (MidiDispatch, EventsOfOneSliceKeepTheirBufferOrder)
{
    ProcessorFixture fixture;
    // Two events share position 5; the note on must come before the note off, as added.
    const auto buffer = makeBuffer ({ { 5, { 0x90, 60, 100 } }, { 5, { 0x80, 60, 0 } }, { 9, { 0x90, 60, 20 } } });
    fixture->processMidiBuffer (buffer, 0, 32);

    const auto messages = fixture.directMessages();
    ASSERT_EQ (messages.size(), 3u);
    EXPECT_EQ (messages[0].type, ZEKMessageType::msgNoteOn);
    EXPECT_EQ (messages[1].type, ZEKMessageType::msgNoteOff);
    EXPECT_EQ (messages[2].type, ZEKMessageType::msgNoteOn);
}

// Per the cases, the value is min + (max − min)·value/128. At 127 with 0..1 this gives 0.9921875,
// so max is never reached. With a reversed range 0.8..0.2 at 64, it gives 0.8 − 0.6·0.5 = 0.5.
TEST (MidiDispatch, MappedValueDividesByOneHundredTwentyEight)
{
    struct Case
    {
        float min, max;
        int value;
        float expected;
        bool exact;
    };
    const Case cases[] = {
        { 0.2f, 0.6f, 64, 0.4f, false },
        { 0.2f, 0.6f, 0, 0.2f, true },          // the minimum exactly
        { 0.0f, 1.0f, 127, 0.9921875f, true },  // never the maximum
        { 0.0f, 1.0f, 0, 0.0f, true },
        { 0.8f, 0.2f, 64, 0.5f, false },        // reversed: falls as the controller rises
        { 0.8f, 0.2f, 127, 0.8f - 0.6f * 0.9921875f, false },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        juce::Array<CCMappingEntry> mappings;
        mappings.add (entry (1, 100, c.min, c.max));
        fixture->replaceMappings (mappings);

        fixture->processMidiBuffer (makeBuffer ({ { 0, { 0xb0, 1, static_cast<uint8_t> (c.value) } } }), 0, 32);
        const auto messages = fixture.directMessages();
        ASSERT_EQ (messages.size(), 1u);
        SCOPED_TRACE (std::to_string (c.min) + ".." + std::to_string (c.max) + " at " + std::to_string (c.value));
        EXPECT_EQ (messages[0].intParam1, 100);
        EXPECT_EQ (messages[0].intParam2, 0);
        // Cases whose arithmetic is exact in float are checked bit for bit; the rest allow
        // rounding.
        if (c.exact)
        {
            EXPECT_EQ (messages[0].floatParam1, c.expected);
        }
        else
        {
            EXPECT_FLOAT_EQ (messages[0].floatParam1, c.expected);
        }
    }
}

TEST (MidiDispatch, LockedNotesOfTheKeyboardsKeepTheirChannelAndArriveDirectlyFirst)
{
    ProcessorFixture fixture;

    // Both calls return 0 and keep channel 0 as passed, unlike MIDI dispatch, which adds one to
    // the nibble.
    EXPECT_EQ (fixture->noteOnLocked (0, 48, 0.7f), 0);
    EXPECT_EQ (fixture->noteOffLocked (0, 48), 0);

    // Delivered to the direct list before the calls returned.
    const auto direct = fixture.directMessages();
    ASSERT_EQ (direct.size(), 2u);
    EXPECT_EQ (direct[0].type, ZEKMessageType::msgNoteOn);
    EXPECT_EQ (direct[0].intParam1, 0);
    EXPECT_EQ (direct[0].intParam2, 48);
    EXPECT_FLOAT_EQ (direct[0].floatParam1, 0.7f);
    EXPECT_EQ (direct[1].type, ZEKMessageType::msgNoteOff);

    const auto queued = fixture.queuedMessages();
    ASSERT_EQ (queued.size(), 2u);
    EXPECT_EQ (queued[0].type, ZEKMessageType::msgNoteOn);
    EXPECT_EQ (queued[1].type, ZEKMessageType::msgNoteOff);
    // The queued copies arrive through the message thread, not on the calling thread.
    EXPECT_TRUE (fixture.queued.received()[0].onMessageThread);
}

TEST (MidiDispatch, ChannelChoiceIsStoredAndNotConsulted)
{
    ProcessorFixture fixture;
    EXPECT_EQ (fixture->getMidiChannel(), -1);
    EXPECT_EQ (fixture->setMidiChannel (3), 0);
    EXPECT_EQ (fixture->getMidiChannel(), 3);

    // Notes on all sixteen channels still dispatch after channel 3 is chosen, each with its own
    // nibble plus one.
    for (uint8_t status = 0x90; status <= 0x9f; ++status)
        fixture->processMidiBuffer (makeBuffer ({ { 0, { status, 60, 100 } } }), 0, 32);

    const auto messages = fixture.directMessages();
    ASSERT_EQ (messages.size(), 16u);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (messages[static_cast<std::size_t> (c)].intParam1, c + 1);
}
} // namespace midi_dispatch_test
