#pragma once

// Every alpha the interface computes from a float becomes a byte here, so
// 0.7 gives 179 and 0.1 gives 25 everywhere (JUCE's withAlpha (float)
// rounds instead). Use with juce::Colour::withAlpha (juce::uint8).

#include <cmath>
#include <cstdint>

inline std::uint8_t alphaByte (float a) noexcept
{
    if (! (a > 0.0f)) // also NaN
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<std::uint8_t> (a * 255.996f);
}
