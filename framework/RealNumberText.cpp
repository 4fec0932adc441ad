#include "framework/RealNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <clocale>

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

juce::String formatRealNumberGeneral (double value)
{
    char text[64];
    const int length = std::snprintf (text, sizeof (text), "%.20g", value);
    if (length <= 0 || length >= static_cast<int> (sizeof (text)))
        return "0";

    // A locale with a decimal comma would write "1,5".
    if (const auto* conventions = std::localeconv(); conventions != nullptr && conventions->decimal_point != nullptr
                                                      && conventions->decimal_point[0] != '.'
                                                      && conventions->decimal_point[0] != '\0')
        for (int i = 0; i < length; ++i)
            if (text[i] == conventions->decimal_point[0])
                text[i] = '.';

    return juce::String (text);
}
