/*
 * Tests the OSC client, which turns parameter-change messages into UDP datagrams.
 * ParameterChangeSource queues msgParameterChanged messages and drains the message queue, so the
 * client has handled a change by the time change() returns. The fixture points the client at a
 * local UdpReceiver and installs a CountingResolver, so each test can count host resolutions and
 * make some fail. Most tests compare what arrived, byte for byte, with an OSC::Message built for
 * the same address and value. They also check getSentCount, which rises only for datagrams
 * actually sent.
 */
#include "app/OscClient.h"
#include "app/OscPacket.h"
#include "app/OscServer.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <map>

namespace osc_client_test
{
namespace
{
// Stored without a leading slash, while the datagrams carry "/KeyboardFollow1/Glide1_Time", as
// receivedOne expects. Its static lifetime keeps the pointer placed in every message valid while
// the queue drains.
const juce::String glideIdentifier ("KeyboardFollow1/Glide1_Time");

// Stands in for the parameter manager: queues msgParameterChanged to its
// message-thread listeners, the identifier pointing at a string it owns.
class ParameterChangeSource : public ZEKMessageBroadcaster
{
public:
    // Both float fields get the same value. By default the identifier is glideIdentifier; passing
    // nullptr builds a change that carries no identifier.
    void change (int index, float normalised, const juce::String* identifier = &glideIdentifier)
    {
        auto* m = new ZEKMessage();
        m->type = ZEKMessageType::msgParameterChanged;
        m->intParam1 = index;
        m->floatParam1 = normalised;
        m->floatParam2 = normalised;
        m->pointerParam = const_cast<juce::String*> (identifier);
        sendMessage (m, SendMode::queued);
        // Delivers the queued message before returning, so a test can read the receiver and the
        // counters right after change() without waiting.
        testsupport::drainMessages();
    }
};

// Counts resolver calls and lets the test decide which names resolve.
struct CountingResolver
{
    int calls = 0;
    // Used as a set: only whether a host is a key matters, never the mapped value.
    std::map<juce::String, bool> unresolvable;

    OscClient::Resolver make()
    {
        // Each call is counted first. The call then fails for listed hosts and otherwise uses the
        // system resolver, so tests see both how often and with what outcome resolution ran.
        return [this] (const juce::String& host, in_addr& address) {
            ++calls;
            if (unresolvable.count (host) != 0)
                return false;
            return OscClient::resolveWithSystem (host, address);
        };
    }
};

class OscClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The listener and the resolver are in place before any change, so the very first
        // resolution is counted.
        source.addListener (&client);
        client.setResolver (resolver.make());
        client.port = juce::String (receiver.getPort());
        // Any non-zero value turns sending on.
        client.sending = 1;
    }

    // True when exactly one datagram arrived, and it is the message for `value`.
    bool receivedOne (float value, int timeoutMs = 2000)
    {
        const auto datagram = receiver.receive (timeoutMs);
        if (! datagram.has_value())
            return false;

        OSC::Message expected;
        expected.address = "/KeyboardFollow1/Glide1_Time";
        expected.typeTags = ",f";
        expected.floats = { value };
        const auto size = expected.getSize();
        const auto* bytes = expected.getBytes();
        // Equal bytes alone would also pass if the client sent twice. The extra 20 ms receive,
        // which must time out, rules out a second datagram.
        return *datagram == std::vector<uint8_t> (bytes, bytes + size) && ! receiver.receive (20).has_value();
    }

    // Silence can only be shown by a timeout, so every call costs its full wait.
    bool receivedNothing (int timeoutMs = 200) { return ! receiver.receive (timeoutMs).has_value(); }

    osctest::UdpReceiver receiver;
    OscClient client;
    ParameterChangeSource source;
    CountingResolver resolver;
};

TEST (OscClientDefaults, LoopbackPort5124SendingOff)
{
    OscClient client;
    EXPECT_EQ (client.getPort(), "5124");
    EXPECT_EQ (client.getHost(), "127.0.0.1");
    EXPECT_EQ (client.sending, 0);
    EXPECT_TRUE (client.isListening());

    client.host = "example.invalid";
    client.port = "9";
    EXPECT_EQ (client.getHost(), "example.invalid");
    EXPECT_EQ (client.getPort(), "9");
}

// liblo's oscdump, a real OSC peer, receives what the client sends.
TEST_F (OscClientFixture, OscdumpReceivesTheParameterChange)
{
    // oscdump binds a port of its own, so the client is pointed away from the fixture's receiver.
    // Waiting until that port is bound keeps the first datagram from being sent before anyone
    // listens.
    const int port = osctest::findFreeUdpPort();
    osctest::ChildProcess dump ({ "oscdump", "-L", std::to_string (port) }, true);
    ASSERT_TRUE (dump.isStarted());
    ASSERT_TRUE (osctest::waitForUdpPortBound (port));

    client.port = juce::String (port);
    source.change (0, 0.5f);

    const auto output = dump.readOutputUntil ("\n", 3000);
    // oscdump prints the address, the type tag and the float with six decimals, so 0.5 shows as "f
    // 0.500000".
    EXPECT_NE (output.find (" /KeyboardFollow1/Glide1_Time f 0.500000\n"), std::string::npos) << output;
    EXPECT_EQ (client.getSentCount(), 1);
}

TEST_F (OscClientFixture, OneChangeIsOneDatagramOfFortyBytes)
{
    source.change (0, 0.5f);

    const auto datagram = receiver.receive (2000);
    ASSERT_TRUE (datagram.has_value());
    // 40 bytes: the 28-character address plus 4 NULs makes 32, ",f" plus 2 NULs makes 4, and the
    // float takes 4.
    EXPECT_EQ (datagram->size(), 40u);
    // The last four bytes are the big-endian IEEE 754 form of 0.5.
    EXPECT_EQ (std::vector<uint8_t> (datagram->end() - 4, datagram->end()), (std::vector<uint8_t> { 0x3F, 0, 0, 0 }));
    EXPECT_TRUE (receivedNothing (50));

    // Values go out as they are, also those a surface may not take back (tempo 120).
    source.change (637, 120.0f);
    // Index 637 with 120 arrives as 120, so the client does not clamp values to 0..1.
    EXPECT_TRUE (receivedOne (120.0f));
}

TEST_F (OscClientFixture, SendingOffSendsNothing)
{
    client.sending = 0;
    source.change (0, 0.5f);
    EXPECT_TRUE (receivedNothing());
    EXPECT_EQ (client.getSentCount(), 0);

    // The same fixture client is switched back on with 7 to show that the flag is tested against
    // zero, not against 1.
    client.sending = 7;   // any value but 0 is on
    source.change (0, 0.25f);
    EXPECT_TRUE (receivedOne (0.25f));
}

TEST_F (OscClientFixture, OtherMessagesAndMissingIdentifiersAreIgnored)
{
    // Another message type that still carries a valid identifier and value. The client must filter
    // on the type, not only on the identifier.
    auto* other = new ZEKMessage();
    other->type = ZEKMessageType::msgOscParameterValue;
    other->floatParam1 = 0.5f;
    other->pointerParam = const_cast<juce::String*> (&glideIdentifier);
    source.sendMessage (other, SendMode::queued);
    testsupport::drainMessages();

    // The right type but a null identifier. Both messages are covered by one receivedNothing call,
    // so if either one were sent the test would fail.
    source.change (0, 0.5f, nullptr);
    EXPECT_TRUE (receivedNothing());
    EXPECT_EQ (client.getSentCount(), 0);
}

// The resolver runs only when the host or the port text changed since the
// last resolution, never at every send.
TEST_F (OscClientFixture, ResolvesOnlyWhenHostOrPortTextChanges)
{
    const auto port = juce::String (receiver.getPort());

    const struct
    {
        const char* step;
        juce::String host;
        juce::String port;
        int resolvesSoFar;
    } steps[] = {
        { "first send", "127.0.0.1", port, 1 },
        { "same texts", "127.0.0.1", port, 1 },
        { "same texts again", "127.0.0.1", port, 1 },
        { "host changed", "localhost", port, 2 },
        { "host unchanged", "localhost", port, 2 },
        { "port text changed, same port", "localhost", "0" + port, 3 },
        { "unchanged", "localhost", "0" + port, 3 },
        { "host changed back", "127.0.0.1", port, 4 },
    };

    // Each step sets both texts and then changes the value, so the count shows whether that step
    // resolved. Steps that repeat the previous texts leave the count alone. "0" + port names the
    // same numeric port but is different text, and it still costs one more resolution.
    for (const auto& s : steps)
    {
        client.host = s.host;
        client.port = s.port;
        source.change (0, 0.5f);
        EXPECT_EQ (resolver.calls, s.resolvesSoFar) << s.step;
        // Every step must still deliver, so an unchanged text reuses the cached address rather
        // than skipping the send.
        EXPECT_TRUE (receivedOne (0.5f)) << s.step;
    }
}

TEST_F (OscClientFixture, PortTextTable)
{
    const auto port = juce::String (receiver.getPort());

    const struct
    {
        juce::String text;
        bool sent;
    } cases[] = {
        { port, true }, { "0" + port, true }, { " " + port + " ", true },
        { "70000", false }, { "abc", false }, { "0", false }, { "", false }, { port + "x", false }, { "-1", false },
    };

    // Accepted: the plain port, a leading zero and surrounding spaces. Rejected: out of range,
    // letters, 0, empty, trailing letters and a sign. A rejected port sends nothing and leaves the
    // count unchanged.
    for (const auto& c : cases)
    {
        // Read for each row, so each row's count is checked on its own, whatever earlier rows
        // sent.
        const auto sentBefore = client.getSentCount();
        client.port = c.text;
        source.change (0, 0.5f);

        if (c.sent)
            EXPECT_TRUE (receivedOne (0.5f)) << c.text;
        else
            EXPECT_TRUE (receivedNothing (50)) << c.text;

        EXPECT_EQ (client.getSentCount(), sentBefore + (c.sent ? 1 : 0)) << c.text;
    }
}

TEST_F (OscClientFixture, UnresolvableHostSendsNothingUntilItChanges)
{
    // Only this name fails; every other host still goes through the system resolver.
    resolver.unresolvable["no-such-host.invalid"] = true;

    // A good first send (resolver call 1) shows the setup works before the failure starts.
    source.change (0, 0.5f);
    EXPECT_TRUE (receivedOne (0.5f));

    client.host = "no-such-host.invalid";
    // Two changes under the failing host. Only the first resolves, as call 2; the second finds the
    // same text and does not ask again. Neither change is sent.
    source.change (0, 0.25f);
    source.change (0, 0.75f);
    EXPECT_TRUE (receivedNothing());
    EXPECT_EQ (resolver.calls, 2);   // not asked again while the text stays
    EXPECT_EQ (client.getSentCount(), 1);

    // New host text brings call 3, which succeeds, so sending resumes with no reset.
    client.host = "127.0.0.1";
    source.change (0, 1.0f);
    EXPECT_TRUE (receivedOne (1.0f));
}

// Sending to this program's own OSC server would send every value back to
// it for ever, so the client refuses, with one line on standard error.
TEST_F (OscClientFixture, RefusesToSendToItsOwnServer)
{
    // The server maps the identifier the client sends. A datagram reaching it would therefore show
    // up as a recorded message or as a drop.
    OscServer server;
    server.addAddress (0, glideIdentifier);
    testsupport::RecordingListener received;
    server.addListener (&received);

    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server.start (juce::String (port)), ZEKResult::oscServerStarted);

    // Three loopback forms: the literal address, a name that resolves locally, and another address
    // in 127/8.
    for (const char* host : { "127.0.0.1", "localhost", "127.1.2.3" })
    {
        client.host = host;
        client.port = juce::String (port);

        // Captured per host. The two changes share one host text, so exactly one refusal line is
        // expected for them, not one per change.
        osctest::StderrCapture errors;
        source.change (0, 0.5f);
        source.change (0, 0.25f);
        testsupport::pumpFor (50);   // a fixed wait: nothing may be sent

        EXPECT_EQ (client.getSentCount(), 0) << host;
        EXPECT_TRUE ((received.count() == 0)) << host;
        EXPECT_EQ (server.getDropCount(), 0) << host;
        const auto text = errors.text();
        // One newline means the refusal was reported once for both changes.
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE (text.find (std::to_string (port)), std::string::npos) << text;
    }

    // Once the server stopped, the same destination is fine.
    server.stop();
    // Host and port text are the same as in the last pass, yet the change is sent once the server
    // is gone, so the refusal does not stay with the cached resolution. The count is 1 because
    // refused changes were never counted.
    source.change (0, 0.5f);
    EXPECT_EQ (client.getSentCount(), 1);
}
} // namespace
} // namespace osc_client_test
