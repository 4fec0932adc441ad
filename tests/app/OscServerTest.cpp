/*
 * Tests the OscServer. It opens a UDP port on a thread of its own and checks each datagram before
 * liblo parses it. It maps literal OSC addresses to the indices given to addAddress and queues
 * msgOscParameterValue messages to its listeners on the message thread, counting every rejected
 * message by DropReason. The fixture registers a small address table and a RecordingListener, and
 * settle() pumps the message loop until the expected delivered and dropped counts are reached.
 * Tests send through oscsend, hand-built packets and raw bytes, and count the process's own
 * threads, sockets and descriptors to show that start, restart and stop leak nothing.
 */
#include "app/OscDatagramCheck.h"
#include "app/OscPacket.h"
#include "app/OscServer.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <thread>

namespace osc_server_test
{
namespace
{
using testsupport::RecordingListener;
using Reason = OscServer::DropReason;

constexpr const char* glideTime = "/KeyboardFollow1/Glide1_Time";
// The prefix under which the full name "ZEK OSC Server Thread" shows in the process's thread list.
constexpr const char* systemThreadName = "ZEK OSC Server";   // the 15 characters the system keeps

// Rows of the parameter table the tests address. Rows 0 and 196 share one
// identifier (the note and the program keyboard follow); the first row wins.
void addTestAddresses (OscServer& server)
{
    server.addAddress (0, "KeyboardFollow1/Glide1_Time");
    server.addAddress (3, "AdsrEnv1/Attack");
    server.addAddress (56, "AnalogOsc1/Volume");
    server.addAddress (196, "KeyboardFollow1/Glide1_Time");
    server.addAddress (300, "Odd Name/Level");     // reserved characters: no address
    server.addAddress (301, "Star*/Level");
    // '*' and an empty identifier also get no address, as the ReservedStar and EmptyIdentifier
    // cases show.
    server.addAddress (302, "");
}

std::vector<uint8_t> floatDatagram (const std::string& address, float value)
{
    OSC::Message m;
    m.address = address;
    m.typeTags = ",f";
    m.floats = { value };
    const auto size = m.getSize();
    const auto* bytes = m.getBytes();
    return { bytes, bytes + size };
}

class OscServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addTestAddresses (server);
        server.addListener (&listener);
    }

    void TearDown() override
    {
        server.stop();
    }

    int startOnFreePort()
    {
        // A port found free may be another program's by the time it is opened.
        constexpr int tries = 5;
        for (int attempt = 0; attempt < tries; ++attempt)
        {
            const int port = osctest::findFreeUdpPort();
            const auto result = server.start (juce::String (port));
            // Only oscPortUnavailable leads to another try; any other result must be
            // oscServerStarted and ends the loop.
            if (result != ZEKResult::oscPortUnavailable)
            {
                EXPECT_EQ (result, ZEKResult::oscServerStarted);
                return port;
            }
        }
        ADD_FAILURE() << "no free UDP port in " << tries << " tries";
        return -1;
    }

    // Waits until the server has seen `count` more messages (delivered or
    // dropped), then delivers everything queued on the message thread.
    bool settle (size_t delivered, int64_t dropped, int timeoutMs = testsupport::settleTimeoutMs)
    {
        // The condition uses >=, so extra arrivals do not stall it until the timeout; callers
        // check exact counts afterwards. The drain that follows delivers whatever the last poll
        // left queued.
        const bool ok = testsupport::pumpMessages ([&] {
            return listener.count() >= delivered && server.getDropCount() >= dropped;
        }, timeoutMs);
        testsupport::drainMessages();
        return ok;
    }

    OscServer server;
    RecordingListener listener;
};

//==============================================================================
struct PeerCase
{
    const char* name;
    std::vector<std::string> oscsendArguments;
    bool queued;
    int index;
    float value;
    Reason reason;
};

class OscServerPeers : public OscServerFixture,
                       public ::testing::WithParamInterface<PeerCase> {};

TEST_P (OscServerPeers, OscsendMessageIsQueuedOrDropped)
{
    const auto& c = GetParam();
    const int port = startOnFreePort();
    ASSERT_TRUE (server.isRunning());

    ASSERT_EQ (osctest::runOscSend (port, c.oscsendArguments), 0);

    if (c.queued)
    {
        ASSERT_TRUE (settle (1, 0));
        ASSERT_EQ (listener.count(), 1u);
        const auto e = listener.received()[0];
        EXPECT_EQ (e.data.type, ZEKMessageType::msgOscParameterValue);
        EXPECT_EQ (e.data.intParam1, c.index);
        // Every queued case expects intParam2 0 and delivery on the message thread, not on the
        // server thread.
        EXPECT_EQ (e.data.intParam2, 0);
        EXPECT_EQ (e.data.floatParam1, c.value);
        EXPECT_TRUE (e.onMessageThread);
        EXPECT_EQ (server.getDropCount(), 0);
    }
    else
    {
        ASSERT_TRUE (settle (0, 1));
        EXPECT_TRUE ((listener.count() == 0));
        EXPECT_EQ (server.getDropCount (c.reason), 1);
        // The total must equal the count for one reason, so the drop was counted under exactly one
        // reason.
        EXPECT_EQ (server.getDropCount(), 1);
    }
}

// Only a single f argument in 0..1, sent to an exact, literal, case-sensitive address, is queued.
// Other types or argument counts give wrongTypes. NaN, infinities and values outside 0..1,
// tempo-like 120 among them, give valueOutOfRange. Wildcards, unknown or differently cased
// addresses, a trailing slash, and identifiers that are empty or hold reserved characters give
// unknownAddress. Glide resolves to index 0 although row 196 shares it.
INSTANTIATE_TEST_SUITE_P (OscServer, OscServerPeers, ::testing::Values (
    PeerCase { "ValidFloat", { glideTime, "f", "0.25" }, true, 0, 0.25f, {} },
    PeerCase { "Zero", { "/AdsrEnv1/Attack", "f", "0" }, true, 3, 0.0f, {} },
    PeerCase { "One", { "/AnalogOsc1/Volume", "f", "1" }, true, 56, 1.0f, {} },
    PeerCase { "Int", { glideTime, "i", "0" }, false, 0, 0, Reason::wrongTypes },
    PeerCase { "Double", { glideTime, "d", "0.5" }, false, 0, 0, Reason::wrongTypes },
    PeerCase { "Int64", { glideTime, "h", "1" }, false, 0, 0, Reason::wrongTypes },
    PeerCase { "TwoFloats", { glideTime, "ff", "0.1", "0.2" }, false, 0, 0, Reason::wrongTypes },
    PeerCase { "String", { glideTime, "s", "x" }, false, 0, 0, Reason::wrongTypes },
    PeerCase { "NaN", { glideTime, "f", "nan" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "Inf", { glideTime, "f", "inf" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "MinusInf", { glideTime, "f", "-inf" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "AboveOne", { glideTime, "f", "1.5" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "BelowZero", { glideTime, "f", "-0.1" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "TempoValue", { "/AdsrEnv1/Attack", "f", "120" }, false, 0, 0, Reason::valueOutOfRange },
    PeerCase { "WildcardLast", { "/KeyboardFollow1/*", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "WildcardBoth", { "/*/*", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "WildcardChoice", { "/KeyboardFollow1/Glide1_Tim?", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "Unknown", { "/Nothing1/Here", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "OtherCase", { "/keyboardfollow1/glide1_time", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "TrailingSlash", { "/KeyboardFollow1/Glide1_Time/", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "ReservedSpace", { "/Odd Name/Level", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "ReservedStar", { "/Star*/Level", "f", "0.5" }, false, 0, 0, Reason::unknownAddress },
    PeerCase { "EmptyIdentifier", { "/", "f", "0.5" }, false, 0, 0, Reason::unknownAddress }),
    [] (const auto& info) { return std::string (info.param.name); });

// Values oscsend cannot write: exact NaN payloads, a denormal, negative zero,
// and no argument at all.
TEST_F (OscServerFixture, HandBuiltValuesAreCheckedLikeAnyOther)
{
    const int port = startOnFreePort();

    // nextafter (1, 2) is the smallest float above 1, so it is out of range. The negative denormal
    // is below 0 and dropped, while the positive one is kept. NaN is dropped whatever its sign or
    // payload.
    const struct
    {
        float value;
        bool queued;
    } cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), false },
        { -std::numeric_limits<float>::quiet_NaN(), false },
        { std::numeric_limits<float>::signaling_NaN(), false },
        { std::nextafter (1.0f, 2.0f), false },
        { -std::numeric_limits<float>::denorm_min(), false },
        { std::numeric_limits<float>::denorm_min(), true },
        { -0.0f, true },
    };

    size_t delivered = 0;
    int64_t dropped = 0;

    for (const auto& c : cases)
    {
        const auto bytes = floatDatagram (glideTime, c.value);
        ASSERT_TRUE (osctest::sendDatagram (port, bytes.data(), bytes.size()));
        if (c.queued)
            ++delivered;
        else
            ++dropped;
        // The totals run on, so each check covers this case's datagram only.
        ASSERT_TRUE (settle (delivered, dropped)) << c.value;
        EXPECT_EQ (listener.count(), delivered) << c.value;
        EXPECT_EQ (server.getDropCount (Reason::valueOutOfRange), dropped) << c.value;
    }

    // -0 arrives as +0.
    EXPECT_FALSE (std::signbit (listener.received().back().data.floatParam1));

    // The last queued case was -0.0f, and the value that arrived has no sign bit.
    OSC::Message noArgument;
    noArgument.address = glideTime;
    // A bare "," tag string with no argument counts as wrongTypes, not as malformed.
    noArgument.typeTags = ",";
    const auto size = noArgument.getSize();
    ASSERT_TRUE (osctest::sendDatagram (port, noArgument.getBytes(), (size_t) size));
    ASSERT_TRUE (settle (delivered, dropped + 1));
    EXPECT_EQ (server.getDropCount (Reason::wrongTypes), 1);
    EXPECT_EQ (listener.count(), delivered);
}

// Bundles are dispatched at once, whatever their time tag, one message each in order.
TEST_F (OscServerFixture, BundleOfTwoValidMessagesGivesTwoMessagesInOrder)
{
    const int port = startOnFreePort();

    const struct
    {
        uint32_t seconds;
        uint32_t fraction;
    } timeTags[] = { { 0, 1 }, { 0xFFFFFFFF, 0 } };   // immediately, and far in the future

    for (const auto& tag : timeTags)
    {
        // Cleared so the second pass counts from zero.
        listener.clear();

        OSC::Bundle bundle;
        bundle.timeTagSeconds = tag.seconds;
        bundle.timeTagFraction = tag.fraction;

        for (const auto& [address, value] : { std::pair<const char*, float> { "/AnalogOsc1/Volume", 0.75f },
                                              std::pair<const char*, float> { "/AdsrEnv1/Attack", 0.125f } })
        {
            auto m = std::make_unique<OSC::Message>();
            m->address = address;
            m->typeTags = ",f";
            m->floats = { value };
            bundle.messages.push_back (std::move (m));
        }

        const auto size = bundle.getSize();
        ASSERT_TRUE (osctest::sendDatagram (port, bundle.getBytes(), (size_t) size));
        ASSERT_TRUE (settle (2, 0)) << tag.seconds;
        ASSERT_EQ (listener.count(), 2u);
        // Bundle order is kept: Volume (56) first, Attack (3) second.
        EXPECT_EQ (listener.received()[0].data.intParam1, 56);
        EXPECT_EQ (listener.received()[0].data.floatParam1, 0.75f);
        EXPECT_EQ (listener.received()[1].data.intParam1, 3);
        EXPECT_EQ (listener.received()[1].data.floatParam1, 0.125f);
    }
}

TEST_F (OscServerFixture, BundleChecksEachMessage)
{
    const int port = startOnFreePort();

    OSC::Bundle bundle;
    for (const auto& [address, value] : { std::pair<const char*, float> { "/AnalogOsc1/Volume", 2.0f },
                                          std::pair<const char*, float> { "/AnalogOsc1/*", 0.5f },
                                          std::pair<const char*, float> { "/AdsrEnv1/Attack", 0.5f } })
    {
        auto m = std::make_unique<OSC::Message>();
        m->address = address;
        m->typeTags = ",f";
        m->floats = { value };
        bundle.messages.push_back (std::move (m));
    }

    const auto size = bundle.getSize();
    ASSERT_TRUE (osctest::sendDatagram (port, bundle.getBytes(), (size_t) size));
    // One of three is delivered: 2.0 is out of range and the wildcard address is unknown, yet the
    // third message still goes through, so the bundle is judged message by message.
    ASSERT_TRUE (settle (1, 2));
    ASSERT_EQ (listener.count(), 1u);
    EXPECT_EQ (listener.received()[0].data.intParam1, 3);
    EXPECT_EQ (server.getDropCount (Reason::valueOutOfRange), 1);
    EXPECT_EQ (server.getDropCount (Reason::unknownAddress), 1);
}

// Datagrams that are not OSC are dropped by liblo without a word; the
// server goes on receiving.
TEST_F (OscServerFixture, GarbageAndTruncatedDatagramsAreDroppedQuietly)
{
    const int port = startOnFreePort();
    const auto valid = floatDatagram (glideTime, 0.5f);

    std::vector<std::vector<uint8_t>> garbage {
        { 'h', 'e', 'l', 'l', 'o' },
        { 0xFF, 0xFE, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05 },
        std::vector<uint8_t> (valid.begin(), valid.begin() + 30),   // cut inside the type tags
        std::vector<uint8_t> (valid.begin(), valid.end() - 2),      // cut inside the value
        { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0 },              // cut inside the time tag
        { '/', 'a' },                                                // address without its NUL
    };

    // A bundle whose element claims more bytes than it holds.
    std::vector<uint8_t> lyingBundle { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0 };
    // Its size field (00 00 01 00) claims 256 bytes, while only the 40 bytes of valid follow.
    lyingBundle.insert (lyingBundle.end(), valid.begin(), valid.end());
    garbage.push_back (lyingBundle);

    // Covers the whole batch, so a diagnostic from liblo or the server on any of them would fail
    // the empty-text check.
    osctest::StderrCapture errors;

    for (const auto& datagram : garbage)
        ASSERT_TRUE (osctest::sendDatagram (port, datagram.data(), datagram.size()));

    // Sent after all the garbage, so its arrival shows the server was still receiving.
    ASSERT_TRUE (osctest::sendDatagram (port, valid.data(), valid.size()));
    ASSERT_TRUE (settle (1, 0));
    testsupport::pumpFor (50);   // a fixed wait: nothing more may arrive

    ASSERT_EQ (listener.count(), 1u);
    EXPECT_EQ (listener.received()[0].data.intParam1, 0);
    EXPECT_EQ (errors.text(), "");
    EXPECT_TRUE (server.isRunning());
}

//==============================================================================
TEST_F (OscServerFixture, IdleServerHasDefaultPortAndNoThread)
{
    // The server's default port text is 5123, one below the client's 5124.
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getPort(), "5123");
    EXPECT_EQ (server.getServerThread(), nullptr);
    server.stop();   // harmless
    EXPECT_FALSE (server.isRunning());
}

TEST_F (OscServerFixture, StartRunsOneNamedThreadOnOneSocket)
{
    // Counted before start, so only the thread this server adds is measured.
    const int threadsBefore = osctest::countOwnThreadsNamed (systemThreadName);
    const int port = startOnFreePort();

    EXPECT_TRUE (server.isRunning());
    EXPECT_EQ (server.getPort(), juce::String (port));
    ASSERT_NE (server.getServerThread(), nullptr);
    // The full name as the thread object keeps it.
    EXPECT_EQ (server.getServerThread()->getThreadName(), "ZEK OSC Server Thread");
    EXPECT_TRUE (server.getServerThread()->isThreadRunning());
    // Polls the process's thread list until the count matches, instead of checking once.
    EXPECT_TRUE (testsupport::pumpMessages ([&] {
        return osctest::countOwnThreadsNamed (systemThreadName) == threadsBefore + 1; }));
    EXPECT_EQ (osctest::countOwnUdpSockets (port), 1);
    // Close-on-exec keeps the socket out of child processes such as the oscsend and oscdump runs
    // these tests start.
    EXPECT_TRUE (osctest::ownUdpSocketsCloseOnExec (port));
}

TEST_F (OscServerFixture, StopTwiceIsHarmlessAndFreesThePort)
{
    const int port = startOnFreePort();

    server.stop();
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (osctest::countOwnUdpSockets (port), 0);
    // The thread object outlives stop(), so getServerThread() is not null and can be asked whether
    // it runs.
    EXPECT_FALSE (server.getServerThread()->isThreadRunning());
    EXPECT_TRUE (server.hasReceiveLoopEnded());
    EXPECT_EQ (server.getPort(), juce::String (port));   // the last successful start

    server.stop();
    EXPECT_FALSE (server.isRunning());
}

TEST_F (OscServerFixture, RestartAndStartWhileRunningLeaveOneThreadAndOneSocket)
{
    // Each step must end with exactly one socket and one server thread more than these baselines,
    // so a start while running replaces the socket instead of adding one.
    const int threadsBefore = osctest::countOwnThreadsNamed (systemThreadName);
    const int socketsBefore = osctest::countOwnUdpSockets();
    const int port = startOnFreePort();
    const int otherPort = osctest::findFreeUdpPort();

    const struct
    {
        const char* name;
        int port;
        bool viaRestart;
    } steps[] = { { "restart on the same port", port, true },
                  { "start on the same port", port, false },
                  { "start on another port", otherPort, false },
                  { "restart on the first port", port, true } };

    int expectedPort = port;

    for (const auto& step : steps)
    {
        const auto text = juce::String (step.port);
        // start() and restart() on a running server both end with a single server on the step's
        // port.
        EXPECT_EQ (step.viaRestart ? server.restart (text) : server.start (text), ZEKResult::oscServerStarted) << step.name;
        EXPECT_TRUE (server.isRunning()) << step.name;
        EXPECT_EQ (server.getPort(), text) << step.name;
        EXPECT_EQ (osctest::countOwnUdpSockets(), socketsBefore + 1) << step.name;
        EXPECT_EQ (osctest::countOwnUdpSockets (step.port), 1) << step.name;
        EXPECT_TRUE (testsupport::pumpMessages ([&] {
            return osctest::countOwnThreadsNamed (systemThreadName) == threadsBefore + 1; })) << step.name;
        // The last step's port, which the send after the loop targets.
        expectedPort = step.port;
    }

    // Still receiving after all that.
    ASSERT_EQ (osctest::runOscSend (expectedPort, { glideTime, "f", "0.5" }), 0);
    ASSERT_TRUE (settle (1, 0));
    EXPECT_EQ (listener.count(), 1u);

    // A restart from the stopped state starts again.
    server.stop();
    // restart() from the stopped state acts like start().
    EXPECT_EQ (server.restart (juce::String (port)), ZEKResult::oscServerStarted);
    EXPECT_TRUE (server.isRunning());
}

TEST_F (OscServerFixture, HundredStartStopCyclesLeakNoThreadAndNoSocket)
{
    const int threadsBefore = osctest::countOwnThreadsNamed (systemThreadName);
    const int socketsBefore = osctest::countOwnUdpSockets();
    const int descriptorsBefore = osctest::countOwnDescriptors();
    // One port for all cycles: a socket left open by a stop would make the next start on it fail.
    const int port = osctest::findFreeUdpPort();

    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (server.start (juce::String (port)), ZEKResult::oscServerStarted) << i;
        server.stop();
    }

    EXPECT_EQ (osctest::countOwnUdpSockets(), socketsBefore);
    // All descriptors are counted too, so a leak of anything other than UDP sockets also shows.
    EXPECT_EQ (osctest::countOwnDescriptors(), descriptorsBefore);
    // The last stopped thread leaves the task list a moment after its join.
    EXPECT_TRUE (testsupport::pumpMessages ([&] {
        return osctest::countOwnThreadsNamed (systemThreadName) == threadsBefore; }));

    // After the cycles the port still opens and receives.
    ASSERT_EQ (server.start (juce::String (port)), ZEKResult::oscServerStarted);
    ASSERT_EQ (osctest::runOscSend (port, { glideTime, "f", "0.5" }), 0);
    ASSERT_TRUE (settle (1, 0));
}

// Texts that are not a decimal port 1..65535 are refused before liblo sees
// them: liblo would open an ephemeral port for "0" or "", a service port for
// "echo" and a UNIX socket for a path.
TEST_F (OscServerFixture, PortTextTable)
{
    // The path lies in a temporary folder. The final check that no file appeared there shows the
    // path never became a UNIX socket.
    testsupport::TempFolder folder;
    const auto socketPath = (folder / "osc.sock").getFullPathName();
    const int free = osctest::findFreeUdpPort();
    const auto p = juce::String (free);

    // Rejected rows come first. getPort() keeps the text of the last successful start, so "5123"
    // is expected only while no row has started yet; moving an accepted row earlier would change
    // what the later rejected rows must expect.
    const struct
    {
        juce::String text;
        bool accepted;
    } cases[] = {
        { "echo", false }, { socketPath, false }, { "0", false }, { "", false }, { "70000", false },
        { p + "abc", false }, { "-" + p, false }, { "0x10", false },
        { "0" + p, true }, { " " + p + " ", true }, { p, true },
    };

    const int socketsBefore = osctest::countOwnUdpSockets();
    osctest::StderrCapture errors;

    for (const auto& c : cases)
    {
        // Stopped before each start, so every row begins from the same not-running state.
        server.stop();
        const auto result = server.start (c.text);

        if (c.accepted)
        {
            EXPECT_EQ (result, ZEKResult::oscServerStarted) << c.text;
            EXPECT_TRUE (server.isRunning()) << c.text;
            // The accepted forms "0" + p and " " + p + " " are stored as plain p.
            EXPECT_EQ (server.getPort(), p) << c.text;                // canonical text
            EXPECT_EQ (osctest::countOwnUdpSockets (free), 1) << c.text;
        }
        else
        {
            EXPECT_EQ (result, ZEKResult::oscPortUnavailable) << c.text;
            EXPECT_FALSE (server.isRunning()) << c.text;
            EXPECT_EQ (server.getPort(), "5123") << c.text;
            EXPECT_EQ (osctest::countOwnUdpSockets(), socketsBefore) << c.text;
        }
    }

    EXPECT_FALSE (folder.getFile().getChildFile ("osc.sock").exists());
    // The refused text is quoted on standard error.
    EXPECT_TRUE (errors.text().find ("\"70000\" is not a UDP port") != std::string::npos) << errors.text();
}

// Another program or another processor holds the port: -10211, the state
// stays as it was, and one line on standard error says why.
TEST_F (OscServerFixture, PortHeldElsewhereIsReported)
{
    const int held = osctest::findFreeUdpPort();
    const auto heldText = juce::String (held);

    // A first start elsewhere, so "unchanged" means a real previous port.
    int previous = startOnFreePort();
    server.stop();

    const struct
    {
        const char* name;
        // Each holder returns its owner as shared_ptr<void>, so an oscdump process and an
        // OscServer fit one type. The port stays held until holding goes out of scope at the end
        // of the pass.
        std::function<std::shared_ptr<void>()> hold;
    } holders[] = {
        { "oscdump", [&] {
              auto dump = std::make_shared<osctest::ChildProcess> (std::vector<std::string> { "oscdump", "-L", std::to_string (held) });
              EXPECT_TRUE (osctest::waitForUdpPortBound (held));
              return std::static_pointer_cast<void> (dump); } },
        { "another OscServer", [&] {
              auto other = std::make_shared<OscServer>();
              EXPECT_EQ (other->start (heldText), ZEKResult::oscServerStarted);
              return std::static_pointer_cast<void> (other); } },
    };

    for (const auto& holder : holders)
    {
        auto holding = holder.hold();
        // Taken after the holder bound its port, so it counts only what the failed starts might
        // add.
        const int socketsBefore = osctest::countOwnUdpSockets();

        for (const bool wasRunning : { false, true })
        {
            // Second pass: the server is running on another port when the failing start comes.
            if (wasRunning)
            {
                // Not the port given up above: another program may hold it by now.
                previous = startOnFreePort();
                ASSERT_TRUE (server.isRunning());
            }

            osctest::StderrCapture errors;
            EXPECT_EQ (server.start (heldText), ZEKResult::oscPortUnavailable) << holder.name;
            const auto line = errors.text();

            // A failed start leaves even a running server stopped, yet keeps the previous port
            // text.
            EXPECT_FALSE (server.isRunning()) << holder.name;
            EXPECT_EQ (server.getPort(), juce::String (previous)) << holder.name;
            EXPECT_EQ (osctest::countOwnUdpSockets(), socketsBefore) << holder.name;
            EXPECT_NE (line.find ("port " + std::to_string (held)), std::string::npos) << line;
            EXPECT_NE (line.find ("Address already in use"), std::string::npos) << line;
            EXPECT_EQ (std::count (line.begin(), line.end(), '\n'), 1) << line;
        }

        // liblo itself leaks sockets on each failed bind; repeated attempts
        // (a user pressing connect again and again) must not.
        {
            // The twenty error lines go into this capture of their own.
            osctest::StderrCapture repeatedErrors;
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ (server.start (heldText), ZEKResult::oscPortUnavailable);
        }
        EXPECT_EQ (osctest::countOwnUdpSockets(), socketsBefore) << holder.name;
    }

    // The default text is kept when nothing was ever opened.
    OscServer fresh;
    // A second server holds the port, so the fresh one fails without ever having opened anything.
    OscServer holder;
    ASSERT_EQ (holder.start (heldText), ZEKResult::oscServerStarted);
    osctest::StderrCapture quiet;
    EXPECT_EQ (fresh.start (heldText), ZEKResult::oscPortUnavailable);
    EXPECT_EQ (fresh.getPort(), "5123");
    EXPECT_FALSE (fresh.isRunning());
}

// stop() returns in about one 10 ms wait under a flood, ends the thread by
// itself and frees the socket; the server can then be deleted while datagrams
// keep coming.
TEST (OscServerStop, StopIsQuickAndSafeUnderAFlood)
{
    auto server = std::make_unique<OscServer>();
    addTestAddresses (*server);
    RecordingListener listener;
    server->addListener (&listener);

    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server->start (juce::String (port)), ZEKResult::oscServerStarted);

    std::atomic<bool> flooding { true };
    std::atomic<int64_t> sent { 0 };

    // Two floods: raw datagrams sent as fast as possible and repeated oscsend runs to another
    // address, so both are under way when stop() is called.
    std::thread rawFlood ([&] {
        const auto valid = floatDatagram (glideTime, 0.5f);
        while (flooding.load())
            if (osctest::sendDatagram (port, valid.data(), valid.size()))
                sent.fetch_add (1);
    });

    std::thread oscsendFlood ([&] {
        while (flooding.load())
            osctest::runOscSend (port, { "/AdsrEnv1/Attack", "f", "0.5" });
    });

    // Stop only once the flood is being received and queued.
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return listener.count() > 500; }, 10000));

    const auto before = std::chrono::steady_clock::now();
    server->stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - before);

    // The bound is taken with the clock readings taken around stop() alone.
    EXPECT_LT (took.count(), 50);
    EXPECT_FALSE (server->isRunning());
    ASSERT_NE (server->getServerThread(), nullptr);
    EXPECT_FALSE (server->getServerThread()->isThreadRunning());
    EXPECT_TRUE (server->hasReceiveLoopEnded());
    EXPECT_EQ (osctest::countOwnUdpSockets (port), 0);

    // Deleted while datagrams keep arriving at its port.
    server.reset();
    // A fixed wait: the flood goes on at the deleted server's port, and
    // nothing of it may reach the server's remains.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    // The floods stop only after the wait, so they cover the deletion.
    flooding.store (false);
    rawFlood.join();
    oscsendFlood.join();

    testsupport::drainMessages();   // what was queued for the deleted server goes nowhere
    // Shows the raw flood really sent.
    EXPECT_GT (sent.load(), 0);
}

// A running server deleted without stop() stops first.
TEST (OscServerStop, DeletingARunningServerStopsIt)
{
    const int port = osctest::findFreeUdpPort();
    {
        // Leaves scope still running; the destructor must close the socket.
        OscServer server;
        ASSERT_EQ (server.start (juce::String (port)), ZEKResult::oscServerStarted);
    }
    EXPECT_EQ (osctest::countOwnUdpSockets (port), 0);
}
} // namespace

//==============================================================================
// Datagrams liblo would read past the end of, and truncations, sent over
// real loopback UDP: each is dropped and counted before liblo sees it, and
// the next valid message still arrives.
namespace
{
using Bytes = std::vector<uint8_t>;

void appendBigEndian32 (Bytes& b, uint32_t v)
{
    // High byte first, as OSC sizes and numbers are big-endian.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back ((uint8_t) (v >> shift));
}

Bytes bundleOf (const std::vector<Bytes>& elements)
{
    // "#bundle" with its NUL, then time tag 0 seconds, fraction 1.
    Bytes b { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    for (const auto& e : elements)
    {
        // Each element is preceded by its size in bytes, the same layout OSC::Bundle writes.
        appendBigEndian32 (b, (uint32_t) e.size());
        b.insert (b.end(), e.begin(), e.end());
    }
    return b;
}

Bytes cut (const Bytes& b, size_t keep) { return Bytes (b.begin(), b.begin() + (std::ptrdiff_t) keep); }

// Depth 0 is the 40-byte message. Each level wraps the previous bytes as the only element of a new
// bundle, adding 20 bytes (a 16-byte header and a 4-byte size), so depth 8 is 200 bytes.
Bytes nestedBundle (int depth)
{
    Bytes b = floatDatagram (glideTime, 0.5f);
    for (int i = 0; i < depth; ++i)
        b = bundleOf ({ b });
    return b;
}

struct DatagramCase
{
    const char* name;
    Bytes bytes;
};

// gtest prints parameters through PrintTo, so a failure names the case instead of dumping its
// bytes.
void PrintTo (const DatagramCase& c, std::ostream* os) { *os << c.name; }

// Layout: address at 0..27, NULs at 28..31, ",f" at 32..33, padding at 34..35, the float at
// 36..39.
const Bytes valid = floatDatagram (glideTime, 0.5f);                         // 40 bytes
// 16 + 4 + 40 + 4 + 28 = 92 bytes; the second message is 28 because its 16-character address pads
// to 20.
const Bytes validBundle = bundleOf ({ valid, floatDatagram ("/AdsrEnv1/Attack", 0.25f) });

std::vector<DatagramCase> malformedDatagrams()
{
    // b[19] is the low byte of the first element's size (bytes 16..19), so 40 becomes 44 while
    // only 40 follow. b[33] is the 'f' after the comma and b[32] the comma itself. 0xfffffffc read
    // as a signed 32-bit size is -4. Nine levels of nesting are refused, while eight pass further
    // down.
    std::vector<DatagramCase> cases {
        { "bundle_whose_last_element_is_empty", [] { auto b = bundleOf ({ valid }); appendBigEndian32 (b, 0); return b; }() },
        { "blob_with_nothing_left", { '/', 'a', 0, 0, ',', 'b', 0, 0 } },
        { "blob_longer_than_the_packet", [] { Bytes b { '/', 'a', 0, 0, ',', 'b', 0, 0 }; appendBigEndian32 (b, 8); appendBigEndian32 (b, 0); return b; }() },
        { "blob_of_negative_size", [] { Bytes b { '/', 'a', 0, 0, ',', 'b', 0, 0 }; appendBigEndian32 (b, 0xfffffffcu); return b; }() },
        { "string_argument_unterminated", { '/', 'a', 0, 0, ',', 's', 0, 0, 'a', 'b', 'c', 'd' } },
        { "bundle_element_of_size_2", [] { auto b = bundleOf ({}); appendBigEndian32 (b, 2); b.push_back (0); b.push_back (0); b.push_back (0); b.push_back (0); return b; }() },
        { "bundle_element_larger_than_the_rest", [] { auto b = bundleOf ({ valid }); b[19] += 4; return b; }() },
        { "bundles_nested_nine_deep", nestedBundle (9) },
        { "unknown_type_tag", [] { auto b = valid; b[33] = 'x'; return b; }() },
        { "type_tags_without_comma", [] { auto b = valid; b[32] = 'f'; return b; }() },
        { "size_not_a_multiple_of_4", [] { auto b = valid; b.push_back (0); return b; }() },
    };

    // Every cut of a message, and cuts of a bundle inside its elements.
    for (size_t keep : { 1, 4, 28, 29, 32, 33, 36, 39 })
        cases.push_back ({ nullptr, cut (valid, keep) });
    // Message cuts at 1, 4, 28, 29, 32, 33, 36 and 39 stop inside the address, its padding, the
    // tag string and the float. Bundle cuts stop in the time tag (8, 12), at the first size (20),
    // inside the first element (24, 40, 56), right after the second size (64) and inside the
    // second element (80, 88).
    for (size_t keep : { 8, 12, 20, 24, 40, 56, 64, 80, 88 })
        cases.push_back ({ nullptr, cut (validBundle, keep) });
    for (auto& c : cases)
        if (c.name == nullptr)
        {
            // c.name keeps a pointer into the string, so the names live in a static deque, whose
            // push_back never moves existing elements.
            static std::deque<std::string> names;   // stable addresses
            // Every message cut is under 41 bytes and starts with '/'; every bundle cut starts
            // with '#'.
            names.push_back ((c.bytes.size() < 41 && c.bytes[0] == '/' ? "message_cut_to_" : "bundle_cut_to_")
                             + std::to_string (c.bytes.size()));
            c.name = names.back().c_str();
        }
    return cases;
}

class OscServerMalformed : public OscServerFixture,
                           public ::testing::WithParamInterface<DatagramCase> {};
} // namespace

TEST_P (OscServerMalformed, IsDroppedAndCountedBeforeLibloSeesIt)
{
    const auto& c = GetParam();
    // The check itself is called first, so each case is shown to be rejected by it before the
    // server gets it.
    ASSERT_FALSE (OSC::isWellFormedDatagram (c.bytes.data(), c.bytes.size()));

    const int port = startOnFreePort();
    ASSERT_TRUE (osctest::sendDatagram (port, c.bytes.data(), c.bytes.size()));
    ASSERT_TRUE (osctest::sendDatagram (port, valid.data(), valid.size()));
    // One drop and one delivery: the malformed datagram counted, then the valid one passed on.
    ASSERT_TRUE (settle (1, 1));

    EXPECT_EQ (server.getDropCount (Reason::malformedDatagram), 1);
    EXPECT_EQ (server.getDropCount(), 1);
    ASSERT_EQ (listener.count(), 1u);
    EXPECT_EQ (listener.received()[0].data.intParam1, 0);
    EXPECT_TRUE (server.isRunning());
}

INSTANTIATE_TEST_SUITE_P (OscServer, OscServerMalformed, ::testing::ValuesIn (malformedDatagrams()),
                          [] (const ::testing::TestParamInfo<DatagramCase>& info) { return std::string (info.param.name); });

TEST_F (OscServerFixture, WellFormedPacketsOfEveryKindPassTheCheck)
{
    // Tags b, s, i, T, [ and ]: a 3-byte blob with size 3 and one padding NUL, "x" padded to 4,
    // the integer 7, while T and the brackets carry no data.
    Bytes blob { '/', 'a', 0, 0, ',', 'b', 's', 'i', 'T', '[', ']', 0 };
    appendBigEndian32 (blob, 3);
    blob.insert (blob.end(), { 1, 2, 3, 0, 'x', 0, 0, 0, 0, 0, 0, 7 });
    // A blob of size 0 with no data passes, unlike blob_with_nothing_left, which lacks even the
    // size.
    Bytes emptyBlob { '/', 'a', 0, 0, ',', 'b', 0, 0 };
    appendBigEndian32 (emptyBlob, 0);

    // bundleOf ({}) is a bare 16-byte header, and the last packet is "/a" with an empty tag
    // string.
    for (const auto& bytes : { valid, validBundle, nestedBundle (8), bundleOf ({}), blob, emptyBlob,
                               Bytes { '/', 'a', 0, 0, ',', 0, 0, 0 } })
        EXPECT_TRUE (OSC::isWellFormedDatagram (bytes.data(), bytes.size())) << bytes.size();

    // The deepest bundle accepted still delivers its message.
    const int port = startOnFreePort();
    const auto deep = nestedBundle (8);
    ASSERT_TRUE (osctest::sendDatagram (port, deep.data(), deep.size()));
    ASSERT_TRUE (settle (1, 0));
    EXPECT_EQ (listener.count(), 1u);
    EXPECT_EQ (server.getDropCount(), 0);
}
} // namespace osc_server_test
