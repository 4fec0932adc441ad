// The OSC host and port texts of the control page, as any text a user may
// type: the input's lines are the out host, the out port and the in port.
// A port text names a port only when it is a decimal number 1..65535 with
// blanks around (nothing else reaches the socket layer); the client sends
// only to a host that resolves and a port that parses, never to this
// process's own server; the server starts only on a port text that parses
// and, running, reports the port it was given.
#include "app/OscClient.h"
#include "app/OscPort.h"
#include "app/OscServer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <arpa/inet.h>

namespace
{
// The rule, written out again: blanks, digits, blanks; 1..65535.
int expectedPort (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
        return 0;
    const auto digits = trimmed.trimCharactersAtStart ("0");
    if (digits.length() > 5)
        return 0;
    const int value = digits.getIntValue();
    return value >= 1 && value <= 65535 ? value : 0;
}
bool resolvesHere (const juce::String& name, in_addr& address)
{
    return ::inet_pton (AF_INET, name.toRawUTF8(), &address) == 1 && (ntohl (address.s_addr) >> 24) == 127;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return 0;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    while (lines.size() < 3)
        lines.add ({});
    const auto& host = lines[0];
    const auto& outPort = lines[1];
    const auto& inPort = lines[2];

    for (const auto& text : { outPort, inPort })
        FUZZ_CHECK (OSC::parsePortText (text) == expectedPort (text), "the port text \"" + text + "\"");

    // Names are looked up only as numbers here, and only loopback ones
    // resolve: no name server is asked and nothing leaves the machine.
    OscClient client;
    int lookups = 0;
    client.setResolver ([&lookups] (const juce::String& name, in_addr& address)
    {
        ++lookups;
        return resolvesHere (name, address);
    });
    client.host = host;
    client.port = outPort;
    client.sending = 1;

    OscServer server;
    server.start (inPort);
    if (server.isRunning())
        FUZZ_CHECK (OSC::parsePortText (server.getPort()) == OSC::parsePortText (inPort) && OSC::parsePortText (inPort) != 0,
                    "a running server listens on the port its text names");

    in_addr address {};
    const bool resolves = resolvesHere (host, address);
    const int port = OSC::parsePortText (outPort);
    client.sendValue ("Fuzz/Value", 0.5f);
    const bool toOwnServer = server.isRunning() && port == OSC::parsePortText (inPort) && OscClient::isLocalAddress (address);
    const bool shouldSend = resolves && port != 0 && ! toOwnServer;
    FUZZ_CHECK (shouldSend || client.getSentCount() == 0,
                "sent " + juce::String (client.getSentCount()) + " to \"" + host + "\":\"" + outPort + "\"");
    FUZZ_CHECK (lookups <= 1, "one look-up per text");
    server.stop();
    return 0;
}
