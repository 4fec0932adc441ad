#pragma once

#include "app/OscPacket.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ZEKMessageListener.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>

// The OSC remote-control output. While sending is on, every parameter change
// (msgParameterChanged, heard on the message thread) goes out as one datagram:
// "/" + identifier, ",f", the normalised value, to host and port.
class OscClient : public ZEKMessageBroadcaster,
                  public ZEKMessageListener
{
public:
    OscClient();
    ~OscClient() override;

    // Written directly by the settings page, on the message thread. Every send
    // compares them with the texts it resolved last and resolves again only
    // when one of them changed.
    juce::String port { "5124" };        // decimal 1..65535, or nothing is sent
    juce::String host { "127.0.0.1" };   // host name or dotted IPv4 address
    int32_t sending = 0;                 // 0 off, anything else on

    virtual juce::String getPort() const;
    virtual juce::String getHost() const;

    long handleZEKMessage (ZEKMessage* message) override;

    // One datagram for one value, when sending is on and the destination
    // resolves. Message thread only.
    void sendValue (const juce::String& identifier, float value);

    // Turns a host text into an IPv4 address (network byte order); false when
    // it does not resolve. The default asks the system resolver (getaddrinfo).
    using Resolver = std::function<bool (const juce::String& host, in_addr& address)>;
    void setResolver (Resolver newResolver);
    static bool resolveWithSystem (const juce::String& host, in_addr& address);

    // True for loopback (127.0.0.0/8), the wildcard address and any address of
    // this machine's interfaces: where our own OSC server may listen.
    static bool isLocalAddress (in_addr address);

    // Datagrams the system accepted for sending, for diagnostics and tests.
    int64_t getSentCount() const noexcept { return sentCount; }

private:
    void updateDestination();
    bool sendsToOwnServer() const;

    // The destination of the texts resolved last.
    juce::String resolvedHost, resolvedPort;
    bool haveResolved = false;
    bool destinationValid = false;
    bool destinationIsLocal = false;
    bool warnedAboutEcho = false;
    std::string hostName;                // copy of the host text that was resolved
    uint16_t portNumber = 0;
    sockaddr_in destination {};
    int64_t sentCount = 0;

    int socketFd = -1;
    Resolver resolver;
    OSC::Message message;                // reused, so its buffer is allocated once
    OSC::Bundle bundle;                  // immediate time tag; never filled or sent

    JUCE_DECLARE_NON_COPYABLE (OscClient)
};
