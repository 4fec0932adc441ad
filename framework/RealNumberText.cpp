#include "framework/RealNumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

// std::to_chars and std::from_chars never look at the process's locale: a
// host or a desktop in a decimal-comma language must not change what a
// stored document says, or how it is read back.

juce::String formatRealNumber (double value, int decimals)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0.0 ? "-inf" : "inf";

    decimals = juce::jlimit (1, 40, decimals);

    // The largest double has 309 integer digits.
    char text[400];
    const auto written = std::to_chars (text, text + sizeof (text) - 1, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        return "0.0";
    int length = static_cast<int> (written.ptr - text);
    text[length] = '\0';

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
    const auto written = std::to_chars (text, text + sizeof (text) - 1, value, std::chars_format::general, 20);
    if (written.ec != std::errc())
        return "0";
    *written.ptr = '\0';
    return juce::String (text);
}

namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Beyond the range of a double: what strtod gives (an infinity, or 0 and the
// values below the smallest normal one), in the C locale whatever the
// process's is.
double readOutOfRange (const char* first, const char* last)
{
    static const locale_t cLocale = ::newlocale (LC_ALL_MASK, "C", nullptr);
    const std::string digits (first, last);
    return cLocale != nullptr ? ::strtod_l (digits.c_str(), nullptr, cLocale) : 0.0;
}
} // namespace

double readRealNumber (const juce::String& text, bool& isNumber)
{
    isNumber = false;
    const auto* first = text.toRawUTF8();
    const auto* last = first + std::strlen (first);

    while (first < last && isBlank (*first))
        ++first;

    bool negative = false;
    if (first < last && (*first == '-' || *first == '+'))
    {
        negative = *first == '-';
        ++first;
    }
    // One sign only; from_chars would take a second minus.
    if (first == last || *first == '-' || *first == '+')
        return 0.0;

    double value = 0.0;
    const auto read = std::from_chars (first, last, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument)
        return 0.0;

    isNumber = true;
    if (read.ec == std::errc::result_out_of_range)
        value = readOutOfRange (first, read.ptr);
    return negative ? -value : value;
}
