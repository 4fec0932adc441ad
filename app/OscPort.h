#pragma once

#include <juce_core/juce_core.h>

namespace OSC
{
// The UDP port number a port text names: a decimal number 1..65535, surrounding
// blanks and leading zeros allowed. Returns 0 for any other text. Port texts
// come from stored state and from the settings page, so nothing else is let
// through to the socket layer (liblo would take "echo", "", "0" or a socket path).
int parsePortText (const juce::String& text) noexcept;
} // namespace OSC

namespace OSC
{
// The UDP ports on which OSC servers of this process listen. The OSC client
// refuses to send to one of them on a local address: every value the server
// received would come straight back to it, without end.
void addListeningPort (int port);
void removeListeningPort (int port);
bool isListeningPort (int port);
} // namespace OSC
