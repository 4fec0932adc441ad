#pragma once

// Values that reach a control from outside (the store, a preset, OSC) can be
// anything; every control cleans them here before it converts them to ints.

#include <cmath>

namespace widgetvalues
{
// NaN and the infinities become 0; everything else is kept.
inline double finiteOrZero (double v) noexcept { return std::isfinite (v) ? v : 0.0; }

// A normalised value: NaN and infinities give 0, the rest is clamped to 0..1.
inline double unit (double v) noexcept
{
    v = finiteOrZero (v);
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Cleaned and clamped to lo..hi.
inline double clamped (double v, double lo, double hi) noexcept
{
    v = finiteOrZero (v);
    return v < lo ? lo : (v > hi ? hi : v);
}

// The step of a table of `steps` entries whose boundaries are the floats
// nearest k / steps, compared in double: a value on a boundary takes the
// upper step, the next smaller double the lower one.
inline int tableStep (double normalised, int steps) noexcept
{
    const double v = finiteOrZero (normalised);
    int step = 0;
    for (int k = 1; k < steps; ++k)
        if (v >= (double) ((float) k / (float) steps))
            step = k;
    return step;
}
} // namespace widgetvalues
