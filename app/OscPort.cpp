/*
 * Parses port texts and keeps a process-wide record of ports OSC servers listen on. The record is
 * a function-local static multiset guarded by a mutex. A port added twice must be removed twice
 * before isListeningPort returns false.
 */
#include "app/OscPort.h"

#include <mutex>
#include <set>

namespace OSC
{
int parsePortText (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    if (*p < '0' || *p > '9')
        return 0;

    // Leading zeros are skipped before counting digits, so "005124" counts four.
    while (*p == '0')
        ++p;

    int value = 0, digits = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // More than five digits is rejected before value can grow large, e.g. "123456" gives 0.
        if (++digits > 5)
            return 0;
        value = value * 10 + (int) (*p - '0');
    }

    while (p.isWhitespace())
        ++p;

    // Trailing characters reject the text, e.g. "80x"; all zeros leave value 0, also rejected.
    if (! p.isEmpty() || value < 1 || value > 65535)
        return 0;

    return value;
}
} // namespace OSC

namespace OSC
{
namespace
{
struct ListeningPorts
{
    std::mutex lock;
    std::multiset<int> ports;
};

ListeningPorts& listeningPorts()
{
    // Built on first use.
    static ListeningPorts registry;
    return registry;
}
} // namespace

void addListeningPort (int port)
{
    auto& r = listeningPorts();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.ports.insert (port);
}

void removeListeningPort (int port)
{
    auto& r = listeningPorts();
    const std::lock_guard<std::mutex> guard (r.lock);
    const auto it = r.ports.find (port);
    // Erasing by iterator removes one entry, not every entry of that port.
    if (it != r.ports.end())
        r.ports.erase (it);
}

bool isListeningPort (int port)
{
    auto& r = listeningPorts();
    const std::lock_guard<std::mutex> guard (r.lock);
    return r.ports.count (port) != 0;
}
} // namespace OSC
