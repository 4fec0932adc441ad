/*
 * Sends one value through the whole chain with real OSC peers. oscsend sends a datagram to an
 * OscServer whose addresses come from the parameter manager's identifiers. The processor double
 * applies it to the manager, and the manager's message-thread notification reaches an OscClient,
 * which forwards the change to oscdump. A second send checks that a value the server rejects as
 * out of range never reaches the parameter store.
 */
#include "app/OscClient.h"
#include "app/OscServer.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/support/EngineDoubles.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

namespace osc_end_to_end_test
{
namespace
{
// The road a remote surface takes: oscsend -> server -> processor (double)
// -> parameter store -> client -> oscdump, wired as the processor wires it.
TEST (OscEndToEnd, OscsendDrivesAParameterAndOscdumpHearsTheChange)
{
    ParameterManagerBase manager;
    testsupport::SynthesizerDouble synthesizer;
    testsupport::OscClientDouble clientDouble;
    testsupport::ProcessorDouble processor (manager, synthesizer, clientDouble);
    processor.fill();

    OscServer server;
    // Each row is registered under its own identifier, so the server's indices are the manager's
    // row numbers.
    for (int i = 0; i < manager.getNumParameters(); ++i)
        server.addAddress (i, manager.getParameterInfo (i)->identifier);
    server.addListener (&processor);
    EXPECT_EQ (server.getNumAddresses(), testsupport::numTestRows);

    OscClient client;
    manager.addMessageThreadListener (&client);

    const int dumpPort = osctest::findFreeUdpPort();
    osctest::ChildProcess dump ({ "oscdump", "-L", std::to_string (dumpPort) }, true);
    // A datagram sent before oscdump has bound its port would be lost.
    ASSERT_TRUE (osctest::waitForUdpPortBound (dumpPort));
    client.port = juce::String (dumpPort);
    client.sending = 1;

    const int serverPort = osctest::findFreeUdpPort();
    ASSERT_EQ (server.start (juce::String (serverPort)), ZEKResult::oscServerStarted);

    // Row 196 carries "KeyboardFollow1/Glide1_Time" in the test table.
    ASSERT_EQ (osctest::runOscSend (serverPort, { "/KeyboardFollow1/Glide1_Time", "f", "0.25" }), 0);

    float value = -1.0f;
    // The value travels through queued messages, so the message loop is pumped until row 196 reads
    // 0.25 or 3 s pass.
    EXPECT_TRUE (testsupport::pumpMessages ([&] {
        manager.getParameterNormalised (196, &value);
        return value == 0.25f; }, 3000));

    const auto output = dump.readOutputUntil ("\n", 3000);
    EXPECT_NE (output.find (" /KeyboardFollow1/Glide1_Time f 0.250000\n"), std::string::npos) << output;

    // The tempo row takes 120 from the editor, but over OSC only 0..1.
    ASSERT_EQ (osctest::runOscSend (serverPort, { "/Synthesizer1/PresetBpm", "f", "120" }), 0);
    // 120 lies outside 0..1, so the server drops it under valueOutOfRange. The drain that follows
    // delivers anything still queued before the row is read.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return server.getDropCount (OscServer::DropReason::valueOutOfRange) == 1; }));
    testsupport::drainMessages();
    manager.getParameterNormalised (637, &value);
    // The row still reads 0, so nothing of the dropped value reached the manager.
    EXPECT_EQ (value, 0.0f);

    server.stop();
    // Removed before the client goes out of scope, which happens before the manager's, so the
    // manager keeps no pointer to it.
    manager.removeMessageThreadListener (&client);
}
} // namespace
} // namespace osc_end_to_end_test
