/*
 * Sends each parameter change as one OSC datagram over a UDP socket created in the constructor.
 * handleZEKMessage passes parameter-change messages to sendValue. sendValue calls
 * updateDestination, which resolves the host and port again only when their texts changed since
 * the last resolve. It then declines any local destination whose port this process registers as
 * listening, warning once per resolved destination. Otherwise it fills the reused one-float
 * message and sends it. setResolver swaps the resolver and forces the next send to resolve again.
 */
#include "app/OscClient.h"

#include "app/OscPort.h"
#include "framework/ZEKMessage.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

bool OscClient::isLocalAddress (in_addr address)
{
    const auto hostOrder = ntohl (address.s_addr);

    if ((hostOrder >> 24) == 127 || hostOrder == INADDR_ANY)
        return true;

    // Interface addresses are compared as raw network-order values, so no conversion is needed in
    // the loop; when the interfaces cannot be listed the address counts as not local.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs (&interfaces) != 0)
        return false;

    bool local = false;

    // Stops at the first match; entries without an address or not IPv4 are skipped.
    for (auto* i = interfaces; i != nullptr && ! local; i = i->ifa_next)
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET)
            local = reinterpret_cast<const sockaddr_in*> (i->ifa_addr)->sin_addr.s_addr == address.s_addr;

    freeifaddrs (interfaces);
    return local;
}

OscClient::OscClient()
    : socketFd (socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      resolver (&OscClient::resolveWithSystem)
{
    // Tags and one float slot are set once here; sendValue overwrites only the address and that
    // float.
    message.typeTags = ",f";
    message.floats.assign (1, 0.0f);
    bundle.timeTagSeconds = 0;
    bundle.timeTagFraction = 1;
}

OscClient::~OscClient()
{
    if (socketFd >= 0)
        close (socketFd);
}

juce::String OscClient::getPort() const
{
    return port;
}

juce::String OscClient::getHost() const
{
    return host;
}

long OscClient::handleZEKMessage (ZEKMessage* m)
{
    if (m != nullptr && m->type == ZEKMessageType::msgParameterChanged && m->pointerParam != nullptr)
    {
        // The identifier belongs to the parameter store; it is copied, never kept.
        sendValue (*static_cast<const juce::String*> (m->pointerParam), m->floatParam1);
    }

    return 0;
}

void OscClient::setResolver (Resolver newResolver)
{
    // A null resolver falls back to the system one, so the resolver is never empty when called;
    // clearing haveResolved makes the next send resolve even if host and port are unchanged.
    resolver = newResolver != nullptr ? std::move (newResolver) : Resolver (&OscClient::resolveWithSystem);
    haveResolved = false;
}

bool OscClient::resolveWithSystem (const juce::String& hostText, in_addr& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;

    if (getaddrinfo (hostText.toRawUTF8(), nullptr, &hints, &result) != 0 || result == nullptr)
        return false;

    // Only the first IPv4 result is used.
    address = reinterpret_cast<const sockaddr_in*> (result->ai_addr)->sin_addr;
    freeaddrinfo (result);
    return true;
}

void OscClient::updateDestination()
{
    if (haveResolved && host == resolvedHost && port == resolvedPort)
        return;

    // The texts are recorded before resolving, so a failed resolve is remembered too: an
    // unresolvable host is not retried, and nothing is sent, until the host or port text changes.
    haveResolved = true;
    resolvedHost = host;
    resolvedPort = port;
    hostName = host.toStdString();
    // Invalid text gives 0, e.g. "70000" or "abc", which ends the resolve below.
    portNumber = (uint16_t) OSC::parsePortText (port);
    destinationValid = false;
    // A new destination may warn once again.
    warnedAboutEcho = false;

    in_addr address {};
    if (portNumber == 0 || host.isEmpty() || ! resolver (host, address))
        return;

    destination = {};
    destination.sin_family = AF_INET;
    destination.sin_port = htons (portNumber);
    destination.sin_addr = address;
    destinationIsLocal = isLocalAddress (address);
    destinationValid = true;
}

bool OscClient::sendsToOwnServer() const
{
    return destinationIsLocal && OSC::isListeningPort (portNumber);
}

void OscClient::sendValue (const juce::String& identifier, float value)
{
    if (sending == 0 || socketFd < 0)
        return;

    updateDestination();

    if (! destinationValid)
        return;

    // Every value the server receives is sent out again, so sending to our own
    // server would loop for ever.
    if (sendsToOwnServer())
    {
        if (! warnedAboutEcho)
        {
            std::fprintf (stderr, "OSC client: not sending to %s:%d, where this program's OSC server "
                                  "listens (every value would come back)\n",
                          hostName.c_str(), (int) portNumber);
            std::fflush (stderr);
            warnedAboutEcho = true;
        }
        return;
    }

    // The address is "/" plus the identifier, e.g. "volume" becomes "/volume".
    message.address.assign (1, '/');
    message.address += identifier.toRawUTF8();
    message.floats.assign (1, value);

    // getSize must come before getBytes: it sizes the buffer and sets the length getBytes writes.
    // For "/volume": 8 + 4 (",f") + 4 = 16 bytes.
    const auto size = message.getSize();
    const auto* bytes = message.getBytes();

    // Send errors (no route, full buffer) are not reported: a silent remote end is the only sign.
    if (sendto (socketFd, bytes, (size_t) size, 0, reinterpret_cast<const sockaddr*> (&destination),
                sizeof (destination)) == (ssize_t) size)
        ++sentCount;
}
