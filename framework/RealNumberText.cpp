#include "framework/RealNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

juce::String formatRealNumber (double value, int decimals)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0.0 ? "-inf" : "inf";

    decimals = juce::jlimit (1, 40, decimals);

    // The largest double has 309 integer digits.
    char text[400];
    int length = std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    if (length <= 0 || length >= static_cast<int> (sizeof (text)))
        return "0.0";

    // Keep one digit after the point.
    const char* point = std::strchr (text, '.');
    if (point != nullptr)
    {
        const int lastKept = static_cast<int> (point - text) + 1;
        while (length - 1 > lastKept && text[length - 1] == '0')
            text[--length] = '\0';
    }

    // "-0.0": a negative value too small to show.
    if (std::strcmp (text, "-0.0") == 0)
        return "0.0";

    return juce::String (text);
}
