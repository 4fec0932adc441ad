#pragma once

#include "dsp/MathConstants.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

// An in-place radix-2 FFT of a power-of-two length, for code that runs once
// (the table generator at build time, measurements in the tests): plain, and
// exact to the last bit from one run to the next. The inverse divides by the
// length.
namespace fourier
{
inline void transform (std::vector<std::complex<double>>& a, bool inverse = false)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = 2.0 * maths::pi / static_cast<double> (len) * (inverse ? 1.0 : -1.0);
        for (size_t i = 0; i < n; i += len)
        {
            for (size_t k = 0; k < len / 2; ++k)
            {
                // Twiddles from the angle directly: no accumulated rounding.
                const std::complex<double> w (std::cos (angle * static_cast<double> (k)), std::sin (angle * static_cast<double> (k)));
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }

    if (inverse)
        for (auto& x : a)
            x /= static_cast<double> (n);
}
} // namespace fourier
