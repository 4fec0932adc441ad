#include "app/OscPort.h"

namespace OSC
{
int parsePortText (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    if (*p < '0' || *p > '9')
        return 0;

    while (*p == '0')
        ++p;

    int value = 0, digits = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        if (++digits > 5)
            return 0;
        value = value * 10 + (int) (*p - '0');
    }

    while (p.isWhitespace())
        ++p;

    if (! p.isEmpty() || value < 1 || value > 65535)
        return 0;

    return value;
}
} // namespace OSC
