#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/OutputCapture.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Real peers and socket probes for the OSC tests: liblo's oscsend and oscdump
// as child processes, a plain UDP receiver, stderr capture and counts of this
// process's sockets and threads.
namespace osctest
{
// A UDP port that was free a moment ago: an ephemeral socket is bound, its
// port read, and the socket closed. Parallel test runs get different ports.
int findFreeUdpPort();

// True when some socket on this machine is bound to the UDP port (IPv4 or
// IPv6). A hint only: the system's table is read in pieces.
bool isUdpPortBound (int port);

// Waits until the port is bound (a peer has started listening).
bool waitForUdpPortBound (int port, int timeoutMs = 3000);

// UDP sockets open in this process; with a port, only those bound to it.
int countOwnUdpSockets (int port = 0);

// Open file descriptors of this process.
int countOwnDescriptors();

// True when every socket of this process bound to the UDP port is closed on
// exec, so a child process cannot keep the port open.
bool ownUdpSocketsCloseOnExec (int port);

// Threads of this process whose system name is `name`.
int countOwnThreadsNamed (const std::string& name);

// Runs oscsend to 127.0.0.1 and waits for it; returns its exit code.
int runOscSend (int port, const std::vector<std::string>& addressTypesValues);

// A datagram socket bound to 127.0.0.1 on an ephemeral port.
class UdpReceiver
{
public:
    UdpReceiver();
    ~UdpReceiver();

    int getPort() const noexcept { return port; }
    std::optional<std::vector<uint8_t>> receive (int timeoutMs);

    UdpReceiver (const UdpReceiver&) = delete;
    UdpReceiver& operator= (const UdpReceiver&) = delete;

private:
    int fd = -1;
    int port = 0;
};

// Sends one datagram to 127.0.0.1:port from a fresh socket.
bool sendDatagram (int port, const void* data, size_t size);

using testsupport::ChildProcess;
using testsupport::StderrCapture;
} // namespace osctest
