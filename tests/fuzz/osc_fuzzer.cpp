// One UDP datagram to the OSC server, over real loopback: whatever it holds,
// the server delivers only parameter indexes 0..649 with finite values 0..1,
// drops and counts it when it is not laid out as OSC, keeps running, and
// still delivers the well-formed message sent after it.
#include "app/OscDatagramCheck.h"
#include "app/OscServer.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ParameterInfo.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/MessageManagerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int sentinelParameter = 7;

struct Delivery
{
    int index;
    float value;
};

struct Recorder : ZEKMessageListener
{
    long handleZEKMessage (ZEKMessage* message) override
    {
        if (message != nullptr && message->type == ZEKMessageType::msgOscParameterValue)
            received.push_back ({ message->intParam1, message->floatParam1 });
        return 0;
    }
    std::vector<Delivery> received;
};

// A free UDP port of this host, as the system picks one.
int freePort()
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int port = 0;
    if (fd >= 0 && ::bind (fd, (sockaddr*) &address, sizeof (address)) == 0
        && ::getsockname (fd, (sockaddr*) &address, &length) == 0)
        port = ntohs (address.sin_port);
    if (fd >= 0)
        ::close (fd);
    return port;
}

// "/address" ",f" value, as any client would send it.
std::vector<uint8_t> floatMessage (const juce::String& address, float value)
{
    std::vector<uint8_t> bytes;
    auto addString = [&bytes] (const char* text)
    {
        do
            bytes.push_back ((uint8_t) *text);
        while (*text++ != 0);
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
    };
    addString (address.toRawUTF8());
    addString (",f");
    uint32_t bits;
    std::memcpy (&bits, &value, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back ((uint8_t) (bits >> shift));
    return bytes;
}

struct Rig
{
    Rig()
    {
        OrvaneParameterInfo catalogue;
        for (int i = 0; i < 650; ++i)
        {
            ParameterInfo info;
            catalogue.getParameterInfo (i, &info);
            server.addAddress (i, info.identifier);
            if (i == sentinelParameter)
                sentinelAddress = "/" + info.identifier;
        }
        server.addListener (&recorder);

        for (int attempt = 0; attempt < 20 && ! server.isRunning(); ++attempt)
        {
            port = freePort();
            if (port != 0)
                server.start (juce::String (port));
        }
        FUZZ_CHECK (server.isRunning(), "the server starts on a loopback port");

        socket = ::socket (AF_INET, SOCK_DGRAM, 0);
        FUZZ_CHECK (socket >= 0, "a client socket");
        to.sin_family = AF_INET;
        to.sin_port = htons ((uint16_t) port);
        to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    }

    ~Rig()
    {
        server.removeListener (&recorder);
        server.stop();
        ::close (socket);
    }

    void send (const void* data, size_t size)
    {
        ::sendto (socket, data, size, 0, (const sockaddr*) &to, sizeof (to));
    }

    OscServer server;
    Recorder recorder;
    juce::String sentinelAddress;
    int port = 0;
    int socket = -1;
    sockaddr_in to {};
    uint32_t round = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    static Rig rig;

    // A datagram holds at most 65,507 bytes of payload over IPv4.
    if (size > 65507)
        return 0;

    rig.recorder.received.clear();
    const auto malformedBefore = rig.server.getDropCount (OscServer::DropReason::malformedDatagram);
    rig.send (data, size);

    // Datagrams on loopback arrive in order: once this one is delivered,
    // everything of the fuzzed one has been handled.
    const float mark = (float) (++rig.round % 1000000u + 1) / 1048576.0f;
    const auto sentinel = floatMessage (rig.sentinelAddress, mark);
    rig.send (sentinel.data(), sentinel.size());

    auto arrived = [&]
    {
        for (const auto& d : rig.recorder.received)
            if (d.index == sentinelParameter && d.value == mark)
                return true;
        return false;
    };
    // A harness starved of the CPU (harnesses sharing two cores) took over
    // 5 s for it; the wait ends as soon as it arrives.
    FUZZ_CHECK (testsupport::pumpMessages (arrived, 60000), "a well-formed message after the datagram is delivered");
    FUZZ_CHECK (rig.server.isRunning(), "the server keeps running");

    const bool wellFormed = OSC::isWellFormedDatagram (data, size);
    const auto malformed = rig.server.getDropCount (OscServer::DropReason::malformedDatagram) - malformedBefore;
    FUZZ_CHECK (malformed == (wellFormed ? 0 : 1), "malformed drops " + juce::String (malformed));
    if (! wellFormed)
        FUZZ_CHECK (rig.recorder.received.size() == 1, "nothing of a malformed datagram is delivered");

    for (const auto& d : rig.recorder.received)
    {
        FUZZ_CHECK (d.index >= 0 && d.index <= 649, "delivered index " + juce::String (d.index));
        FUZZ_CHECK (std::isfinite (d.value) && d.value >= 0.0f && d.value <= 1.0f, "delivered value " + juce::String (d.value));
    }
    return 0;
}
