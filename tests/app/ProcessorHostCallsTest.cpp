/*
 * Checks how the processor answers a plugin host's calls: its name and capability flags, the
 * single fixed program, the 650 parameters' names, texts, defaults and 0..1 host values, and the
 * vendor requests through handleVstManufacturerSpecific. Host writes go through setParameter,
 * while the parameter store reached by getParameterStore holds each parameter's own values, so the
 * tests check both sides. The vendor tests fill a 16-byte buffer with 0xAB before each call so
 * that every byte a request writes, or leaves alone, can be seen. The requests that print are read
 * back through StdoutCapture.
 */
#include "tests/app/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace processor_host_calls_test
{
using namespace proctest;

namespace
{
class ProcessorHostCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before makeProcessor, so each test's processor is built on reset application files
        // and not on ones an earlier test left.
        resetApplicationFiles();
        processor = makeProcessor();
    }

    Processor processor;
};

// Puts a 16-bit tag in the upper half and a request number in the lower half of the index; for
// example request(NI, 12) gives 0x4E49000C.
constexpr juce::int32 request (juce::int32 tag, juce::int32 number) { return (tag << 16) | number; }
// The three tags the vendor tests send; each selects its own set of answers, as the rows below
// show.
constexpr juce::int32 NI = 0x4E49, ni = 0x6E69, Ni = 0x4E69;
} // namespace

TEST_F (ProcessorHostCalls, NameCapabilitiesAndPrograms)
{
    // These are the identity and capability answers a host reads: MIDI in but not out, no MPE, not
    // a MIDI effect, a zero tail and an editor.
    EXPECT_EQ (processor->getName(), "Orvane2");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->supportsMPE());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());

    // There is exactly one program, so selecting program 3, which does not exist, leaves the
    // current program at 0.
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->setCurrentProgram (3);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // The one program is the current sound: a new one is "untitled".
    EXPECT_EQ (processor->getProgramName (0), "untitled");
    // Renaming is ignored and the name stays untitled.
    processor->changeProgramName (0, "x");
    EXPECT_EQ (processor->getProgramName (0), "untitled");
}

TEST_F (ProcessorHostCalls, ParameterNamesTextsAndDefaults)
{
    // The index-based parameter calls are deprecated in JUCE, so the warning is silenced for the
    // whole test body.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (processor->getNumParameters(), 650);
    // A negative index gives a single space and one past the end gives an empty string; the
    // length-limited overload cuts the name to its first 4 characters.
    EXPECT_EQ (processor->getParameterName (0), "Keyb1 Glide1");
    EXPECT_EQ (processor->getParameterName (-1), " ");
    EXPECT_EQ (processor->getParameterName (-7), " ");
    EXPECT_EQ (processor->getParameterName (650), "");
    EXPECT_EQ (processor->getParameterName (0, 4), "Keyb");

    struct Text
    {
        float value;
        const char* text;
    };

    // Texts show at most three decimals and always at least one: 0.2506 becomes 0.251, 0.9996
    // becomes 1.0, and 0.25 keeps its two digits.
    const Text texts[] = {
        { 0.25f, "0.25" }, { 0.2506f, "0.251" }, { 1.0f, "1.0" }, { 0.0f, "0.0" },
        { 0.5f, "0.5" }, { 0.1234f, "0.123" }, { 0.9996f, "1.0" }, { 0.375f, "0.375" },
    };
    // Index 3 stores the fraction as it is, while 637 stores BPM, yet both give the same texts, so
    // the text follows the host's 0..1 value.
    for (int index : { 3, 637 })
        for (const auto& t : texts)
        {
            processor->setParameter (index, t.value);
            EXPECT_EQ (processor->getParameterText (index), t.text) << index << ": " << t.value;
        }
    // Indices out of range read as 0.0.
    EXPECT_EQ (processor->getParameterText (-1), "0.0");
    EXPECT_EQ (processor->getParameterText (650), "0.0");

    // For every index the default reported equals the current host value, so the defaults follow
    // what was set rather than a fixed table.
    for (int i = 0; i < 650; ++i)
    {
        ASSERT_EQ (processor->getParameterDefaultValue (i), processor->getParameter (i)) << i;
        ASSERT_TRUE (processor->isParameterAutomatable (i));
        ASSERT_FALSE (processor->getParameterName (i).isEmpty()) << i;
    }
    // Out-of-range defaults are 0.
    EXPECT_EQ (processor->getParameterDefaultValue (650), 0.0f);
    EXPECT_EQ (processor->getParameterDefaultValue (-1), 0.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// A host sees and writes every value as a fraction 0..1: the preset tempo,
// which the store keeps in BPM (0..320), as a fraction of that range. Writes
// outside 0..1 are limited; one that is not a number changes nothing.
TEST_F (ProcessorHostCalls, HostValuesAreFractionsAndItsWritesAreLimited)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Row
    {
        int index;
        float before;     // store value
        float written;    // by the host
        float stored;     // store value after
        float shown;      // host value after
    };

    // Index 3 stores the fraction as written, and 637 maps it onto 0..320: 0.5 stores 160, and the
    // held 120 BPM shows as 120/320 = 0.375. Writing 120 to 637 is limited to 1.0 and stores 320.
    // A NaN keeps the before value.
    const Row rows[] = {
        { 3, 0.5f, 0.25f, 0.25f, 0.25f },       { 3, 0.5f, 1.5f, 1.0f, 1.0f },
        { 3, 0.5f, -0.5f, 0.0f, 0.0f },         { 3, 0.5f, inf, 1.0f, 1.0f },
        { 3, 0.5f, -inf, 0.0f, 0.0f },          { 3, 0.5f, nan, 0.5f, 0.5f },
        { 637, 120.0f, 0.5f, 160.0f, 0.5f },    { 637, 120.0f, 0.0f, 0.0f, 0.0f },
        { 637, 120.0f, 1.0f, 320.0f, 1.0f },    { 637, 120.0f, 120.0f, 320.0f, 1.0f },
        { 637, 120.0f, -1.0f, 0.0f, 0.0f },     { 637, 120.0f, nan, 120.0f, 0.375f },
        { 638, 1.0f, 0.0f, 0.0f, 0.0f },        { 566, 0.5f, 0.8f, 0.8f, 0.8f },
    };

    auto* store = processor->getParameterStore();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.index) + " written " + juce::String (row.written));
        // The store is set directly, around the host's limits, so that each row starts from its
        // before value.
        store->setParameterNormalised (row.index, row.before);
        processor->setParameter (row.index, row.written);
        EXPECT_FLOAT_EQ (processor->getParameterValue (row.index), row.stored);
        EXPECT_FLOAT_EQ (processor->getParameter (row.index), row.shown);
        // The default reported tracks the host value after every write.
        EXPECT_FLOAT_EQ (processor->getParameterDefaultValue (row.index), row.shown);
    }

    // Whatever the store holds, a host is shown 0..1 for every parameter.
    store->setParameterNormalised (637, 1.0e9f);
    store->setParameterNormalised (3, -4.0f);
    store->setParameterNormalised (4, 7.0f);
    for (int i = 0; i < 650; ++i)
    {
        const float value = processor->getParameter (i);
        ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << i << ": " << value;
        ASSERT_EQ (processor->getParameterDefaultValue (i), value) << i;
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (ProcessorHostCalls, VendorRequests)
{
    // int32Written and int64Written say which width at the buffer's start the request fills; -1
    // means that width is not checked.
    struct Row
    {
        const char* what;
        juce::int32 index;
        juce::pointer_sized_int value;
        bool withPointer;
        juce::pointer_sized_int result;
        int64_t int32Written;    // -1: not looked at
        int64_t int64Written;    // -1: not looked at
    };

    // Under NI, requests 12, 13 and 32 answer 1 and write 3, 0 and a 64-bit 1 when given a buffer,
    // and answer 0 on a null one. Request 28 with its flag clear, an unknown number, tag ni with
    // value 4, another tag and tag 0 all answer 0.
    const Row rows[] = {
        { "NI 12 null", request (NI, 12), 0, false, 0, -1, -1 },
        { "NI 12", request (NI, 12), 0, true, 1, 3, -1 },
        { "NI 13 null", request (NI, 13), 0, false, 0, -1, -1 },
        { "NI 13", request (NI, 13), 0, true, 1, 0, -1 },
        { "NI 32 null", request (NI, 32), 0, false, 0, -1, -1 },
        { "NI 32", request (NI, 32), 0, true, 1, -1, 1 },
        { "NI 28 with the flag clear", request (NI, 28), 0, true, 0, -1, -1 },
        { "NI 99", request (NI, 99), 0, true, 0, -1, -1 },
        { "ni 12", request (ni, 12), 4, true, 0, -1, -1 },
        { "AB", request (0x4142, 12), 0, true, 0, -1, -1 },
        { "tag 0", 12, 0, true, 0, -1, -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The 0xAB fill lets the checks see exactly which bytes a request wrote.
        unsigned char memory[16];
        std::memset (memory, 0xAB, sizeof (memory));
        const auto result = processor->handleVstManufacturerSpecific (row.index, row.value,
                                                                      row.withPointer ? memory : nullptr, 0.0f);
        EXPECT_EQ (result, row.result);

        if (row.int32Written >= 0)
        {
            int32_t v;
            std::memcpy (&v, memory, 4);
            EXPECT_EQ (v, row.int32Written);
            EXPECT_EQ (memory[4], 0xAB);   // nothing past the int32
        }
        else if (row.int64Written >= 0)
        {
            int64_t v;
            std::memcpy (&v, memory, 8);
            EXPECT_EQ (v, row.int64Written);
        }
        else
        {
            // A request that is not answered leaves all 16 bytes untouched.
            for (auto b : memory)
                ASSERT_EQ (b, 0xAB);
        }
    }
}

TEST_F (ProcessorHostCalls, VendorRecordsForTagNi)
{
    struct Row
    {
        juce::int32 number;
        juce::pointer_sized_int result;
        uint64_t size;
        bool flag;
        bool written;
    };

    // Under Ni each answered request writes a record: an 8-byte size and then one flag byte. For
    // example, 32 gives size 8 with the flag set. Requests 28 and 14 answer 0 and write nothing.
    const Row rows[] = {
        { 12, 1, 4, false, true },
        { 13, 1, 4, true, true },
        { 32, 1, 8, true, true },
        { 28, 0, 0, false, false },   // flag clear
        { 14, 0, 0, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.number);
        unsigned char memory[16];
        std::memset (memory, 0xAB, sizeof (memory));
        EXPECT_EQ (processor->handleVstManufacturerSpecific (request (Ni, row.number), 0, memory, 0.0f), row.result);

        if (row.written)
        {
            uint64_t size;
            std::memcpy (&size, memory, 8);
            EXPECT_EQ (size, row.size);
            EXPECT_EQ (memory[8], row.flag ? 1 : 0);
            // Byte 9 keeps 0xAB, so the record is exactly 9 bytes long.
            EXPECT_EQ (memory[9], 0xAB);
        }
        else
        {
            for (auto b : memory)
                ASSERT_EQ (b, 0xAB);
        }

        // A null pointer: the result stands, nothing is written.
        EXPECT_EQ (processor->handleVstManufacturerSpecific (request (Ni, row.number), 0, nullptr, 0.0f), row.result);
    }
}

TEST_F (ProcessorHostCalls, VendorPrintingRequestsWriteOneLineToStandardOutput)
{
    // stored is placed in the buffer before the call, as an int32 for request 13 and as 64 bits
    // for 32; printed is the exact line expected on standard output.
    struct Row
    {
        const char* what;
        juce::int32 number;
        juce::pointer_sized_int value;
        int64_t stored;
        bool withPointer;
        juce::pointer_sized_int result;
        std::string printed;
    };

    // Request 13 under ni reads a view code when value is 4: 2 prints compact, 1 big and 7 not
    // embedded. Value 8 or a null buffer answers 0 and prints nothing. Request 32 needs value 8
    // and prints the 64-bit number.
    const Row rows[] = {
        { "compact view", 13, 4, 2, true, 1, "Set the plugin to compact view\n" },
        { "big view", 13, 4, 1, true, 1, "Set the plugin to big view\n" },
        { "not embedded", 13, 4, 7, true, 1, "Set the plugin to not embedded view\n" },
        { "value 8 for request 13", 13, 8, 2, true, 0, "" },
        { "null pointer", 13, 4, 2, false, 0, "" },
        { "host version", 32, 8, 1234567890123LL, true, 1, "Current nks version of the host is: 1234567890123\n" },
        { "host version, value 4", 32, 4, 5, true, 0, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The buffer is zero-filled here rather than 0xAB because it carries the input the request
        // reads.
        unsigned char memory[16] = {};
        if (row.number == 13)
        {
            const auto v = static_cast<int32_t> (row.stored);
            std::memcpy (memory, &v, 4);
        }
        else
        {
            const auto v = static_cast<uint64_t> (row.stored);
            std::memcpy (memory, &v, 8);
        }

        std::string printed;
        juce::pointer_sized_int result;
        {
            // The capture covers only the call and ends at the closing brace, before anything is
            // compared.
            StdoutCapture capture;
            result = processor->handleVstManufacturerSpecific (request (ni, row.number), row.value,
                                                               row.withPointer ? memory : nullptr, 0.0f);
            printed = capture.text();
        }
        EXPECT_EQ (result, row.result);
        EXPECT_EQ (printed, row.printed);
    }
}
} // namespace processor_host_calls_test
