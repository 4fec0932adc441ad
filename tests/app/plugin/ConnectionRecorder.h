#pragma once

// Every connect() the process makes, whoever makes it (the plug-ins' X
// libraries included): the test program defines connect() itself, exported,
// so the libraries a plug-in loads bind to it, and it records the address
// before it calls the C library's.

#include <string>
#include <vector>

namespace connections
{
// The addresses connected to since the last clear, as text: a Unix socket's
// path ("@" first for an abstract name), "host:port" for IP.
std::vector<std::string> recorded();
void clear();

// Whether the address is an X server's: a Unix socket ".../.X11-unix/X<n>"
// or TCP port 6000-6063.
bool isXServer (const std::string& address);
} // namespace connections
