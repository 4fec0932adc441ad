#include "framework/RealNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <clocale>

namespace
{
// printf writes the C locale's decimal point: a host or library that set a
// locale with a decimal comma would have "1,5" written into documents that
// must read "1.5". Puts "." in its place; returns the new length.
int withDecimalPoint (char* text, int length)
{
    const auto* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr)
        return length;
    const char* point = conventions->decimal_point;
    const auto pointLength = static_cast<int> (std::strlen (point));
    if (pointLength == 0 || std::strcmp (point, ".") == 0)
        return length;

    char* found = std::strstr (text, point);
    if (found == nullptr)
        return length;
    *found = '.';
    // A point of several bytes (a multibyte character) leaves a gap.
    std::memmove (found + 1, found + pointLength, static_cast<size_t> (length - (found - text) - pointLength + 1));
    return length - pointLength + 1;
}
} // namespace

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
    length = withDecimalPoint (text, length);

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

juce::String formatRealNumberGeneral (double value)
{
    char text[64];
    const int length = std::snprintf (text, sizeof (text), "%.20g", value);
    if (length <= 0 || length >= static_cast<int> (sizeof (text)))
        return "0";
    withDecimalPoint (text, length);

    return juce::String (text);
}
