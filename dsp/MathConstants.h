#pragma once

// pi, once for the whole program, in the double the DSP computes in; code
// that needs a float narrows it where it uses it.
namespace maths
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;
} // namespace maths
