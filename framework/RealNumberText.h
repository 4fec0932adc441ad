#pragma once

#include <juce_core/juce_core.h>

// The one text form of real numbers in the documents the program writes:
// fixed-point with `decimals` digits after the point (1..40), then trailing
// zeros dropped while at least one digit stays after the point. 0.5 gives
// "0.5", 1 gives "1.0", 120 gives "120.0", the float nearest 0.3 widened to
// double gives "0.30000001192092895508" at 20 decimals. A value that rounds to
// zero, -0 included, gives "0.0". Not-a-number and the infinities give "nan",
// "inf" and "-inf". Always "." whatever the C locale says. Allocates only the
// returned string.
juce::String formatRealNumber (double value, int decimals = 20);

// The general form of the settings values: up to 20 significant digits,
// trailing zeros and a trailing point dropped, exponent form for very large
// or small values: 1.0 gives "1", 1.5 gives "1.5", the float nearest 0.6
// widened to double gives "0.60000002384185791016", 1e-7 gives
// "9.9999999999999995475e-08".
juce::String formatRealNumberGeneral (double value);

// The real number a stored text starts with, read as the program has always
// read them: white space, one optional sign, then a decimal number with an
// optional point and exponent, or "nan" or "inf" in any case; the rest of
// the text is ignored. A value beyond the double range gives an infinity
// (or 0 when too small). `isNumber` is false, and the result 0, when the text
// starts with no number. Every digit counts (the nearest double).
double readRealNumber (const juce::String& text, bool& isNumber);

// All three write and read "." whatever the process's locale (LC_NUMERIC)
// says: a file written by a host in a decimal-comma language reads the same
// in every other process.

// `value` limited to lo..hi, with -0 made 0: a stored "-0.0" must read as
// the same value as "0.0", or a sound applied twice would differ from itself.
template <typename Real>
Real limitStoredReal (Real value, Real lo, Real hi) noexcept
{
    value = juce::jlimit (lo, hi, value);
    return value == Real (0) ? Real (0) : value;
}
