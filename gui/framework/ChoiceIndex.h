#pragma once

// Choices stored in normalised parameters: position i of n buttons or items
// as i / (n - 1), a wavetable or LFO shape i as i / 8191. Reading back takes
// the nearest whole number, ties to even (2.5 -> 2, 3.5 -> 4), as the FPU
// rounds; a result outside the list (also from NaN or infinity) is -1 and
// leaves the control as it was.

#include <cmath>

namespace choiceindex
{
// round (v * scale) in single precision, when it lies in 0..count-1; else -1.
inline int position (float v, float scale, int count) noexcept
{
    const float product = v * scale;
    const double r = std::nearbyint ((double) product);
    if (! (r >= 0.0 && r < (double) count))
        return -1;
    return (int) r;
}

// Position among n buttons or items.
inline int ofChoices (float v, int count) noexcept { return position (v, (float) (count - 1), count); }

// Position in a list stored as i / 8191 (wavetables, LFO shapes).
inline int ofTable (float v, int entries) noexcept { return position (v, 8191.0f, entries); }

// The value a list position is stored as.
inline float tableValue (int i) noexcept { return (float) i / 8191.0f; }
} // namespace choiceindex
