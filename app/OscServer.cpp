#include "app/OscServer.h"

#include "app/OscDatagramCheck.h"
#include "app/OscPort.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
// liblo reports errors through one plain function without user data. While a
// server is being opened on the message thread the report is kept for the
// error line; on the receive thread (malformed datagrams) it is dropped.
struct OpenError
{
    int number = 0;
    std::string text;
};

thread_local OpenError* currentOpenError = nullptr;

void errorHandler (int number, const char* message, const char* /*where*/)
{
    if (currentOpenError != nullptr)
    {
        currentOpenError->number = number;
        currentOpenError->text = message != nullptr ? message : "";
    }
}

bool holdsReservedCharacter (const juce::String& identifier)
{
    return identifier.containsAnyOf (" #*,?[]{}");
}

// liblo 0.31 leaks sixteen sockets each time it fails to bind a port (in use,
// or privileged), so the port is tried here first, the way liblo binds it
// (IPv4 UDP, all interfaces), and liblo is asked only for a port that was free.
bool canBindUdpPort (int number, std::string& reason)
{
    const int fd = socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
    {
        reason = std::strerror (errno);
        return false;
    }

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    address.sin_port = htons ((uint16_t) number);

    const bool bound = bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (! bound)
        reason = std::strerror (errno);

    close (fd);
    return bound;
}
} // namespace

//==============================================================================
// Owns the liblo server while it is open and receives on it. Its address map
// is built before the thread starts and not changed while it runs.
class OscServerThread : public juce::Thread
{
public:
    OscServerThread (OscServer& ownerToUse, lo_server serverToUse,
                     std::unordered_map<std::string, int> addressMapToUse)
        : juce::Thread (OscServer::threadName),
          owner (ownerToUse),
          server (serverToUse),
          addressMap (std::move (addressMapToUse))
    {
        // One catch-all method; the path is looked up in the exact map, so
        // liblo's pattern matching and type coercion never apply.
        lo_server_add_method (server, nullptr, nullptr, &OscServerThread::methodHandler, this);
    }

    ~OscServerThread() override
    {
        stopAndClose();
    }

    bool startReceiving()
    {
        running.store (1);
        if (startThread())
            return true;

        running.store (0);
        return false;
    }

    // Ends the loop and only then frees the server, so no handler runs once
    // this returns. The loop waits at most 10 ms per round; the thread is
    // never killed, since it may hold liblo's or JUCE's locks.
    void stopAndClose()
    {
        running.store (0);
        signalThreadShouldExit();

        if (! waitForThreadToExit (1000))
        {
            std::fprintf (stderr, "OSC server: the receive thread is slow to end; still waiting\n");
            std::fflush (stderr);
            waitForThreadToExit (-1);
        }

        if (server != nullptr)
        {
            lo_server_free (server);
            server = nullptr;
        }
    }

    bool isReceiving() const noexcept { return running.load() != 0; }

    bool endedNormally() const noexcept { return loopEnded.load(); }

private:
    void run() override
    {
        // The system shows 15 characters of a thread name; JUCE's longer one is refused.
        pthread_setname_np (pthread_self(), "ZEK OSC Server");

        // Received here, not by liblo: it reads past the end of some malformed
        // datagrams, so it only ever sees one that passed the layout check.
        const int fd = lo_server_get_socket_fd (server);
        while (running.load() != 0)
        {
            pollfd waiting { fd, POLLIN, 0 };
            if (::poll (&waiting, 1, 10) <= 0 || (waiting.revents & POLLIN) == 0)
                continue;

            // MSG_TRUNC: the length of the whole datagram, even when longer than the buffer.
            const auto length = ::recv (fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
            if (length < 0)
                continue;

            if ((std::size_t) length > buffer.size() || ! OSC::isWellFormedDatagram (buffer.data(), (std::size_t) length))
            {
                owner.countDrop (OscServer::DropReason::malformedDatagram);
                continue;
            }
            lo_server_dispatch_data (server, buffer.data(), (std::size_t) length);
        }

        loopEnded.store (true);
    }

    static int methodHandler (const char* path, const char* types, lo_arg** argv, int argc,
                              lo_message /*message*/, void* userData)
    {
        auto& self = *static_cast<OscServerThread*> (userData);
        self.handle (path, types, argv, argc);
        return 0;   // handled: no other method is tried
    }

    void handle (const char* path, const char* types, lo_arg** argv, int argc)
    {
        const auto found = path != nullptr ? addressMap.find (path) : addressMap.end();

        if (found == addressMap.end())
            return owner.countDrop (OscServer::DropReason::unknownAddress);

        if (types == nullptr || std::strcmp (types, "f") != 0 || argc != 1 || argv == nullptr)
            return owner.countDrop (OscServer::DropReason::wrongTypes);

        const float value = argv[0]->f;

        // The processor sets the value as it comes, so this is the only range check on the OSC road.
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            return owner.countDrop (OscServer::DropReason::valueOutOfRange);

        owner.deliver (found->second, value == 0.0f ? 0.0f : value);
    }

    OscServer& owner;
    lo_server server;
    std::array<uint8_t, 65536> buffer {};   // the largest UDP datagram
    const std::unordered_map<std::string, int> addressMap;
    std::atomic<int> running { 0 };
    std::atomic<bool> loopEnded { false };
};

//==============================================================================
OscServer::OscServer() = default;

OscServer::~OscServer()
{
    stop();
    deleteThread();
}

long OscServer::start (const juce::String& portText)
{
    // Never two receive threads or two sockets: a running server restarts.
    stop();
    deleteThread();

    const int number = OSC::parsePortText (portText);

    if (number == 0)
    {
        std::fprintf (stderr, "OSC server: \"%s\" is not a UDP port number (1 to 65535)\n",
                      portText.toRawUTF8());
        std::fflush (stderr);
        return ZEKResult::oscPortUnavailable;
    }

    const auto canonical = juce::String (number);

    if (std::string reason; ! canBindUdpPort (number, reason))
    {
        std::fprintf (stderr, "OSC server: cannot open UDP port %d: %s\n", number, reason.c_str());
        std::fflush (stderr);
        return ZEKResult::oscPortUnavailable;
    }

    OpenError openError;
    currentOpenError = &openError;
    lo_server server = lo_server_new_with_proto (canonical.toRawUTF8(), LO_UDP, errorHandler);
    currentOpenError = nullptr;

    if (server == nullptr)
    {
        std::fprintf (stderr, "OSC server: cannot open UDP port %d: %s (liblo error %d)\n",
                      number, openError.text.empty() ? "unknown error" : openError.text.c_str(),
                      openError.number);
        std::fflush (stderr);
        return ZEKResult::oscPortUnavailable;
    }

    // Deliver every message of a datagram at once, whatever its bundle's time tag.
    lo_server_enable_queue (server, 0, 1);

    // Child processes must not inherit the socket: they would keep the port open.
    const int fd = lo_server_get_socket_fd (server);
    if (fd >= 0)
        fcntl (fd, F_SETFD, fcntl (fd, F_GETFD) | FD_CLOEXEC);

    std::unordered_map<std::string, int> addressMap;
    addressMap.reserve (addresses.size());

    // A repeated identifier keeps its first index, so every path names one parameter.
    for (const auto& record : addresses)
        if (record.identifier.isNotEmpty() && ! holdsReservedCharacter (record.identifier))
            addressMap.emplace ("/" + record.identifier.toStdString(), record.parameterIndex);

    serverThread = std::make_unique<OscServerThread> (*this, server, std::move (addressMap));

    if (! serverThread->startReceiving())
    {
        std::fprintf (stderr, "OSC server: cannot start the receive thread for port %d\n", number);
        std::fflush (stderr);
        deleteThread();
        return ZEKResult::oscPortUnavailable;
    }

    port = canonical;
    OSC::addListeningPort (number);
    return ZEKResult::oscServerStarted;
}

void OscServer::stop()
{
    if (! isRunning())
        return;

    serverThread->stopAndClose();
    OSC::removeListeningPort (OSC::parsePortText (port));
}

long OscServer::restart (const juce::String& portText)
{
    return start (portText);
}

bool OscServer::isRunning() const
{
    return serverThread != nullptr && serverThread->isReceiving();
}

juce::String OscServer::getPort() const
{
    return port;
}

void OscServer::addAddress (int parameterIndex, const juce::String& identifier)
{
    addresses.push_back ({ parameterIndex, identifier });
}

int64_t OscServer::getDropCount (DropReason reason) const noexcept
{
    return dropCounts[(int) reason].load();
}

int64_t OscServer::getDropCount() const noexcept
{
    int64_t total = 0;
    for (const auto& count : dropCounts)
        total += count.load();
    return total;
}

const juce::Thread* OscServer::getServerThread() const noexcept
{
    return serverThread.get();
}

bool OscServer::hasReceiveLoopEnded() const noexcept
{
    return serverThread != nullptr && serverThread->endedNormally();
}

void OscServer::countDrop (DropReason reason) noexcept
{
    dropCounts[(int) reason].fetch_add (1);
}

void OscServer::deliver (int parameterIndex, float value)
{
    auto* message = new ZEKMessage();
    message->type = ZEKMessageType::msgOscParameterValue;
    message->intParam1 = parameterIndex;
    message->intParam2 = 0;
    message->floatParam1 = value;
    sendMessage (message, SendMode::queued);
}

void OscServer::deleteThread()
{
    serverThread.reset();
}
