#pragma once

// The fifth-order series of the exponential, 1 + x + x^2/2 + ... + x^5/120,
// evaluated as ((((x + 5) x + 20) x + 60) x + 120) x + 120, times 1/120. The
// ladder, formant and allpass-stage coefficients are 1 - E(x) with
// x = -2 pi f / rate, a cheap stand-in for 1 - e^x that every one of them is
// tuned to.
inline double exponentialSeries5 (double x) noexcept
{
    return (((((x + 5.0) * x + 20.0) * x + 60.0) * x + 120.0) * x + 120.0) * (1.0 / 120.0);
}
