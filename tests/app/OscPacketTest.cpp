/*
 * Checks the bytes that OSC::Message and OSC::Bundle write. getSize() computes a packet's length
 * and sizes its buffer, and getBytes() then fills that buffer, which is why bytesOf calls them in
 * that order. A parameterised table pins message encoding: NUL padding to four bytes, big-endian
 * integers and floats, and values taken in tag order. Further tests cover buffer reuse, fields
 * that disagree with the tags, bundle headers and nesting, and equality with the datagram liblo's
 * oscsend makes.
 */
#include "app/OscPacket.h"
#include "tests/support/OscPeers.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace osc_packet_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

Bytes bytesOf (OSC::OscBase& packet)
{
    const auto size = packet.getSize();
    const auto* data = packet.getBytes();
    // getBytes() is null when no buffer has been sized. An empty vector then makes the comparison
    // fail plainly instead of reading through null.
    return data == nullptr ? Bytes() : Bytes (data, data + size);
}

Bytes text (const std::string& s)
{
    return Bytes (s.begin(), s.end());
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

std::unique_ptr<OSC::Message> floatMessage (const std::string& address, float value)
{
    auto m = std::make_unique<OSC::Message>();
    m->address = address;
    m->typeTags = ",f";
    m->floats = { value };
    return m;
}

// The expected datagram for "/a" with the single float 1.0, reused by several tests.
const Bytes slashAOneBytes { 0x2F, 0x61, 0x00, 0x00, 0x2C, 0x66, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00 };

struct MessageCase
{
    const char* name;
    std::string address;
    std::string tags;
    std::vector<int64_t> integers;
    std::vector<float> floats;
    std::vector<std::string> strings;
    Bytes expected;
};

class MessageBytes : public ::testing::TestWithParam<MessageCase> {};

TEST_P (MessageBytes, WritesOscOnePointZeroBytes)
{
    const auto& c = GetParam();
    OSC::Message m;
    m.address = c.address;
    m.typeTags = c.tags;
    m.integers = c.integers;
    m.floats = c.floats;
    m.strings = c.strings;

    // The size reported must match the expected length, not just the written bytes.
    EXPECT_EQ (m.getSize(), (int64_t) c.expected.size());
    EXPECT_EQ (bytesOf (m), c.expected);
}

const Bytes nul4 { 0, 0, 0, 0 };

// Each string ends with at least one NUL and is padded to a multiple of four: "/ab" takes one NUL,
// while "/abc" and "abcd" take four, and an empty address or string is four NULs. Integers keep
// their low 32 bits big-endian, so 0x123456789 becomes 23 45 67 89. A tag with no value type, like
// T, adds nothing after the tag string.
INSTANTIATE_TEST_SUITE_P (Writer, MessageBytes, ::testing::Values (
    MessageCase { "SlashAFloatOne", "/a", ",f", {}, { 1.0f }, {}, slashAOneBytes },
    MessageCase { "EmptyAddress", "", ",", {}, {}, {}, concat ({ nul4, text (","), { 0, 0, 0 } }) },
    MessageCase { "AddressOfThree", "/ab", ",", {}, {}, {}, concat ({ text ("/ab"), { 0 }, text (","), { 0, 0, 0 } }) },
    MessageCase { "AddressOfFour", "/abc", ",", {}, {}, {}, concat ({ text ("/abc"), nul4, text (","), { 0, 0, 0 } }) },
    MessageCase { "StringOfThree", "/a", ",s", {}, {}, { "abc" },
                  concat ({ text ("/a"), { 0, 0 }, text (",s"), { 0, 0 }, text ("abc"), { 0 } }) },
    MessageCase { "StringOfFour", "/a", ",s", {}, {}, { "abcd" },
                  concat ({ text ("/a"), { 0, 0 }, text (",s"), { 0, 0 }, text ("abcd"), nul4 }) },
    MessageCase { "EmptyString", "/a", ",s", {}, {}, { "" },
                  concat ({ text ("/a"), { 0, 0 }, text (",s"), { 0, 0 }, nul4 }) },
    MessageCase { "IntegersOneAndMinusOne", "/a", ",ii", { 1, -1 }, {}, {},
                  concat ({ text ("/a"), { 0, 0 }, text (",ii"), { 0 }, { 0, 0, 0, 1 }, { 0xFF, 0xFF, 0xFF, 0xFF } }) },
    MessageCase { "IntegerKeepsLow32Bits", "/a", ",i", { 0x123456789LL }, {}, {},
                  concat ({ text ("/a"), { 0, 0 }, text (",i"), { 0, 0 }, { 0x23, 0x45, 0x67, 0x89 } }) },
    MessageCase { "MixedInTagOrder", "/m", ",isf", { 7 }, { -2.0f }, { "x" },
                  concat ({ text ("/m"), { 0, 0 }, text (",isf"), nul4, { 0, 0, 0, 7 }, text ("x"), { 0, 0, 0 },
                            { 0xC0, 0, 0, 0 } }) },
    MessageCase { "UnknownTagWritesNothing", "/a", ",T", {}, {}, {},
                  concat ({ text ("/a"), { 0, 0 }, text (",T"), { 0, 0 } }) },
    // Each Glide parameter change the client sends: 28 + 4 NULs, ",f" + 2 NULs, 0.5.
    MessageCase { "GlideTimeHalf", "/KeyboardFollow1/Glide1_Time", ",f", {}, { 0.5f }, {},
                  concat ({ text ("/KeyboardFollow1/Glide1_Time"), nul4, text (",f"), { 0, 0 }, { 0x3F, 0, 0, 0 } }) }),
    [] (const auto& info) { return std::string (info.param.name); });

// getBytes() stays null until getSize() has sized the buffer, so getSize() must come first.
TEST (OscMessage, NoBufferBeforeGetSize)
{
    OSC::Message m;
    m.address = "/a";
    EXPECT_EQ (m.getBytes(), nullptr);
}

TEST (OscMessage, BufferNeverShrinksAndSmallerPacketIsWrittenExactly)
{
    auto m = floatMessage ("/KeyboardFollow1/Glide1_Time", 0.5f);
    // 32 for the padded address, 4 for ",f" and 4 for the float.
    ASSERT_EQ (m->getSize(), 40);
    m->getBytes();
    // A second call, so firstBuffer is the pointer that repeated calls return.
    const auto* firstBuffer = m->getBytes();

    m->address = "/a";
    m->floats = { 1.0f };
    EXPECT_EQ (m->getSize(), 12);
    // After shrinking to 12 bytes the capacity stays at 40.
    EXPECT_EQ (m->getCapacity(), 40);

    // From here no allocation may happen: 12 bytes fit the 40-byte buffer already held, and the
    // same pointer comes back.
    testsupport::ScopedAllocationCount allocations;
    const auto* bytes = m->getBytes();
    m->getSize();
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (bytes, firstBuffer);
    EXPECT_EQ (Bytes (bytes, bytes + 12), slashAOneBytes);
}

// Fields that disagree with the tags, or change after getSize(), must never
// write past the buffer nor send stale heap bytes.
TEST (OscMessage, InconsistentFieldsStayWithinTheComputedSize)
{
    OSC::Message missingValue;          // a tag with no value behind it
    missingValue.address = "/a";
    missingValue.typeTags = ",ff";
    missingValue.floats = { 1.0f };
    // ",ff" with one float: the second tag is written but has no value behind it, so the packet is
    // 12 bytes, not 16.
    EXPECT_EQ (bytesOf (missingValue), concat ({ text ("/a"), { 0, 0 }, text (",ff"), { 0 }, { 0x3F, 0x80, 0, 0 } }));

    OSC::Message extraValue;            // a value with no tag: counted, zeroed
    extraValue.address = "/a";
    extraValue.typeTags = ",f";
    extraValue.floats = { 1.0f, 2.0f };
    // Two floats under one tag: the size counts the second value's 4 bytes, which are written as
    // zeros, 16 bytes in all.
    EXPECT_EQ (bytesOf (extraValue), concat ({ slashAOneBytes, nul4 }));

    auto grown = floatMessage ("/a", 1.0f);
    // Sized while the address is still "/a", so 12 bytes.
    const auto size = grown->getSize();
    grown->address = std::string (200, 'x');   // changed after getSize
    const auto* bytes = grown->getBytes();     // ASan would catch an overrun
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (size, 12);
    // Writing stays within the 12 bytes sized before, so only the start of the new address appears
    // where the address goes.
    EXPECT_EQ (Bytes (bytes, bytes + 4), text ("xxxx"));
}

TEST (OscBundle, ImmediateBundleWithOneMessage)
{
    OSC::Bundle b;
    b.messages.push_back (floatMessage ("/a", 1.0f));

    // A default bundle writes time tag 0 seconds, fraction 1. Each element follows as a big-endian
    // size, here 12, and then its bytes: 16 + 4 + 12 = 32.
    const auto expected = concat ({ text ("#bundle"), { 0 }, { 0, 0, 0, 0, 0, 0, 0, 1 }, { 0, 0, 0, 0x0C }, slashAOneBytes });
    EXPECT_EQ (b.getSize(), 32);
    EXPECT_EQ (bytesOf (b), expected);
}

TEST (OscBundle, EmptyBundleIsTheHeaderAlone)
{
    OSC::Bundle b;
    b.timeTagSeconds = 0x01020304;
    b.timeTagFraction = 0xA0B0C0D0;
    EXPECT_EQ (b.getSize(), 16);
    // Seconds first, then fraction, each big-endian.
    EXPECT_EQ (bytesOf (b), concat ({ text ("#bundle"), { 0 }, { 1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0 } }));
}

TEST (OscBundle, MessagesComeBeforeSubBundlesWhateverTheInsertionOrder)
{
    auto inner = std::make_unique<OSC::Bundle>();
    inner->messages.push_back (floatMessage ("/b", 1.0f));

    OSC::Bundle outer;
    outer.bundles.push_back (std::move (inner));
    outer.messages.push_back (floatMessage ("/a", 1.0f));

    auto innerBytes = concat ({ text ("#bundle"), { 0 }, { 0, 0, 0, 0, 0, 0, 0, 1 }, { 0, 0, 0, 0x0C }, slashAOneBytes });
    // Index 21 is the letter after '/' in the inner message (16 header bytes, 4 size bytes, then
    // offset 1 of its address), so the copy of "/a" becomes "/b".
    innerBytes[16 + 4 + 1] = 'b';
    const auto expected = concat ({ text ("#bundle"), { 0 }, { 0, 0, 0, 0, 0, 0, 0, 1 },
                                    { 0, 0, 0, 0x0C }, slashAOneBytes,
                                    { 0, 0, 0, 32 }, innerBytes });
    // Header 16, the "/a" element 4 + 12, and the inner bundle element 4 + 32, 68 bytes in all.
    // The message comes first although the bundle was added first.
    EXPECT_EQ (outer.getSize(), 16 + 4 + 12 + 4 + 32);
    EXPECT_EQ (bytesOf (outer), expected);
}

// The datagram oscsend (liblo) makes for the same address and value.
TEST (OscMessage, ByteIdenticalToLiblosOscsend)
{
    const struct
    {
        std::string address;
        float value;
        std::string valueText;
    } cases[] = { { "/KeyboardFollow1/Glide1_Time", 0.5f, "0.5" }, { "/a", 1.0f, "1.0" } };

    for (const auto& c : cases)
    {
        osctest::UdpReceiver receiver;
        ASSERT_GT (receiver.getPort(), 0);
        ASSERT_EQ (osctest::runOscSend (receiver.getPort(), { c.address, "f", c.valueText }), 0);

        const auto datagram = receiver.receive (3000);
        ASSERT_TRUE (datagram.has_value()) << c.address;

        auto m = floatMessage (c.address, c.value);
        // Compared with what liblo produced from the text arguments, such as "0.5" for 0.5f.
        EXPECT_EQ (bytesOf (*m), *datagram) << c.address;
    }
}
} // namespace
} // namespace osc_packet_test
