/*
 * Linux probes built on /proc and POSIX sockets. readUdpTablePorts parses the system-wide UDP
 * tables and serves isUdpPortBound and waitForUdpPortBound. ownUdpSockets walks /proc/self/fd and
 * asks each descriptor about itself, which serves countOwnUdpSockets and ownUdpSocketsCloseOnExec.
 * UdpReceiver and sendDatagram work only on the loopback address, and runOscSend starts oscsend as
 * a child process and waits up to 5 s for it.
 */
#include "tests/support/OscPeers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace osctest
{
namespace
{
using Clock = std::chrono::steady_clock;

// Truncated to whole milliseconds.
int elapsedMs (Clock::time_point start)
{
    return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

// Local ports of the lines of the system's UDP tables (/proc/net/udp, udp6).
std::vector<int> readUdpTablePorts()
{
    std::vector<int> ports;

    for (const char* file : { "/proc/net/udp", "/proc/net/udp6" })
    {
        std::ifstream in (file);
        std::string line;
        // The first line of each table is a header and is dropped.
        std::getline (in, line);   // header

        while (std::getline (in, line))
        {
            std::istringstream fields (line);
            std::string slot, local;
            // The second column is the local address as hex address, colon, hex port; for example
            // "0100007F:1F90" gives port 0x1F90, 8080.
            fields >> slot >> local;
            // The last colon is taken, so the udp6 lines parse the same way.
            const auto colon = local.rfind (':');
            if (colon != std::string::npos)
                ports.push_back ((int) std::strtol (local.c_str() + colon + 1, nullptr, 16));
        }
    }

    return ports;
}

// The UDP sockets this process holds, with their bound ports. Asked of each
// descriptor itself: the system's UDP table is read in pieces and can list a
// socket twice or miss it while other processes bind and close ports.
std::vector<std::pair<int, int>> ownUdpSockets()
{
    std::vector<std::pair<int, int>> sockets;   // descriptor, port

    if (auto* dir = opendir ("/proc/self/fd"))
    {
        // opendir holds a descriptor of its own that shows up in the listing; it is skipped by
        // comparing against dirFd.
        const int dirFd = dirfd (dir);

        while (auto* entry = readdir (dir))
        {
            // Skips "." and "..".
            if (entry->d_name[0] == '.')
                continue;

            const int fd = std::atoi (entry->d_name);
            struct stat info {};
            int type = 0;
            socklen_t typeLength = sizeof (type);
            sockaddr_storage address {};
            socklen_t length = sizeof (address);

            // Each test short-circuits, so getsockopt and getsockname are only asked of
            // descriptors that are sockets, and only datagram sockets with a readable local
            // address go on.
            if (fd == dirFd || fstat (fd, &info) != 0 || ! S_ISSOCK (info.st_mode)
                || getsockopt (fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM
                || getsockname (fd, (sockaddr*) &address, &length) != 0)
                continue;

            // The port is converted from network byte order; datagram sockets of other families,
            // such as local ones, are dropped.
            if (address.ss_family == AF_INET)
                sockets.emplace_back (fd, ntohs (((sockaddr_in*) &address)->sin_port));
            else if (address.ss_family == AF_INET6)
                sockets.emplace_back (fd, ntohs (((sockaddr_in6*) &address)->sin6_port));
        }
        closedir (dir);
    }

    return sockets;
}
} // namespace

int findFreeUdpPort()
{
    // If the socket cannot be made, port stays 0 and 0 is returned.
    const int fd = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    // Port 0 asks the kernel to pick an ephemeral port.
    address.sin_port = 0;
    int port = 0;

    if (fd >= 0 && bind (fd, (sockaddr*) &address, sizeof (address)) == 0)
    {
        socklen_t length = sizeof (address);
        if (getsockname (fd, (sockaddr*) &address, &length) == 0)
            port = ntohs (address.sin_port);
    }

    // Closing releases the port, so another process can take it before the caller binds it.
    if (fd >= 0)
        close (fd);

    return port;
}

bool isUdpPortBound (int port)
{
    // Any line of either table with that local port counts, whatever its address.
    for (const auto p : readUdpTablePorts())
        if (p == port)
            return true;
    return false;
}

bool waitForUdpPortBound (int port, int timeoutMs)
{
    const auto start = Clock::now();
    while (! isUdpPortBound (port))
    {
        // Checked only after a miss, so a port already bound returns true even with a timeout of
        // 0; the wait can overrun by one 5 ms sleep and one scan.
        if (elapsedMs (start) > timeoutMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

int countOwnUdpSockets (int port)
{
    int count = 0;

    for (const auto& [fd, boundPort] : ownUdpSockets())
        if (port == 0 || boundPort == port)
            ++count;

    return count;
}

int countOwnDescriptors()
{
    int count = 0;

    // The count includes the descriptor opendir itself holds, so each call sees one more than the
    // process has otherwise.
    if (auto* dir = opendir ("/proc/self/fd"))
    {
        while (auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir (dir);
    }

    return count;
}

bool ownUdpSocketsCloseOnExec (int port)
{
    for (const auto& [fd, boundPort] : ownUdpSockets())
        if (boundPort == port && (fcntl (fd, F_GETFD) & FD_CLOEXEC) == 0)
            return false;

    return true;
}

int countOwnThreadsNamed (const std::string& name)
{
    int count = 0;

    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            // The comm file holds the thread's name, which the kernel truncates to 15 bytes, so a
            // longer `name` never matches; getline drops the newline.
            std::ifstream in (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string comm;
            std::getline (in, comm);
            if (comm == name)
                ++count;
        }
        closedir (dir);
    }

    return count;
}

int runOscSend (int port, const std::vector<std::string>& addressTypesValues)
{
    // The command line is oscsend, host, port, then the address, type tag and values exactly as
    // given.
    std::vector<std::string> arguments { "oscsend", "127.0.0.1", std::to_string (port) };
    arguments.insert (arguments.end(), addressTypesValues.begin(), addressTypesValues.end());
    ChildProcess child (arguments);
    // -1 when the child did not start; otherwise whatever waitForExit reports with a 5000 ms
    // limit.
    return child.isStarted() ? child.waitForExit (5000) : -1;
}

UdpReceiver::UdpReceiver()
{
    // Close-on-exec, so a child process cannot inherit the socket. sin_port is left 0 for an
    // ephemeral port; on any failure port stays 0.
    fd = socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    if (fd >= 0 && bind (fd, (sockaddr*) &address, sizeof (address)) == 0)
    {
        socklen_t length = sizeof (address);
        if (getsockname (fd, (sockaddr*) &address, &length) == 0)
            port = ntohs (address.sin_port);
    }
}

UdpReceiver::~UdpReceiver()
{
    if (fd >= 0)
        close (fd);
}

std::optional<std::vector<uint8_t>> UdpReceiver::receive (int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    // poll waits up to timeoutMs; a timeout, a poll error or a socket that was never made all give
    // nullopt.
    if (fd < 0 || poll (&p, 1, timeoutMs) <= 0)
        return std::nullopt;

    // 65536 bytes hold any UDP payload; the vector is then cut to the datagram's length, so an
    // empty datagram gives an empty vector rather than nullopt.
    std::vector<uint8_t> data (65536);
    const auto n = recv (fd, data.data(), data.size(), 0);
    if (n < 0)
        return std::nullopt;

    data.resize ((size_t) n);
    return data;
}

bool sendDatagram (int port, const void* data, size_t size)
{
    const int fd = socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // The port is narrowed to 16 bits and put in network byte order.
    address.sin_port = htons ((uint16_t) port);
    const auto sent = sendto (fd, data, size, 0, (sockaddr*) &address, sizeof (address));
    close (fd);
    // True only when the whole datagram went out in one send.
    return sent == (ssize_t) size;
}
} // namespace osctest
