/*
 * Builds deterministic float test signals, each a vector whose size comes from a signed length,
 * where a length of zero or less gives an empty vector. Samples are computed in double from the
 * absolute sample index and cast to float only at the end, so no state carries over from one
 * sample to the next. A separate group of helpers lists the Hostile kinds, names them and gives
 * the value each kind puts at a given index.
 */
#include "tests/dsp/kit/Signals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace dspkit
{
namespace
{
// Held in double so that the phase term is computed at double precision before the cast to float.
constexpr double twoPi = 6.283185307179586476925;

// Negative lengths become 0, so a length such as -5 gives an empty vector instead of a huge
// size_t.
size_t sizeOf (int64_t length) { return length > 0 ? static_cast<size_t> (length) : 0u; }
} // namespace

std::vector<float> sine (double frequency, double sampleRate, int64_t length, double amplitude, double phase)
{
    // Each sample takes its phase from n directly rather than adding to a running phase, so error
    // does not pile up; at 1000 Hz and 48000 Hz, n = 12 gives π/2 and a sample equal to the
    // amplitude.
    std::vector<float> x (sizeOf (length));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (n) / sampleRate + phase));
    return x;
}

std::vector<float> sawtooth (double frequency, double sampleRate, int64_t length, double amplitude)
{
    std::vector<float> x (sizeOf (length));
    for (size_t n = 0; n < x.size(); ++n)
    {
        // The fractional part of the cycle count maps onto -1..+1; at 1000 Hz and 48000 Hz, n = 24
        // gives 0.5 cycles and a sample of 0.
        const double cycles = frequency * static_cast<double> (n) / sampleRate;
        x[n] = static_cast<float> (amplitude * (2.0 * (cycles - std::floor (cycles)) - 1.0));
    }
    return x;
}

std::vector<float> impulse (int64_t length, int64_t at, float amplitude)
{
    std::vector<float> x (sizeOf (length), 0.0f);
    // Compared with the signed length, so an `at` that is negative or past the end leaves the
    // vector all zeros.
    if (at >= 0 && at < length)
        x[static_cast<size_t> (at)] = amplitude;
    return x;
}

std::vector<float> step (int64_t length, int64_t at, float level)
{
    std::vector<float> x (sizeOf (length), 0.0f);
    // Starting at max(at, 0) means a negative `at` fills the whole vector, and an `at` at or past
    // the length fills nothing.
    for (int64_t n = std::max<int64_t> (at, 0); n < length; ++n)
        x[static_cast<size_t> (n)] = level;
    return x;
}

std::vector<float> clickTrain (int64_t length, int64_t period, float amplitude)
{
    std::vector<float> x (sizeOf (length), 0.0f);
    // A period of zero or less would never move n forward, so it gives silence; length 10 with
    // period 4 puts clicks at 0, 4 and 8.
    if (period > 0)
        for (int64_t n = 0; n < length; n += period)
            x[static_cast<size_t> (n)] = amplitude;
    return x;
}

std::vector<float> whiteNoise (int64_t length, uint32_t seed, float amplitude)
{
    // The mt19937 sequence for a given seed is fixed by the standard, and the conversion below is
    // written out instead of coming from a library distribution, so the output depends only on the
    // seed.
    std::mt19937 random (seed);
    std::vector<float> x (sizeOf (length));
    for (auto& v : x)
        v = amplitude * static_cast<float> (static_cast<double> (random()) / 2147483648.0 - 1.0);
    return x;
}

std::vector<float> constant (int64_t length, float value)
{
    return std::vector<float> (sizeOf (length), value);
}

std::vector<float> silence (int64_t length)
{
    return constant (length, 0.0f);
}

std::function<float (int64_t)> sineFunction (double frequency, double sampleRate, double amplitude, double phase)
{
    // Captures by value and keeps no state, so calls in any order give the same result that sine()
    // gives at that index.
    return [=] (int64_t n) {
        return static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (n) / sampleRate + phase));
    };
}

const std::vector<Hostile>& allHostileKinds()
{
    // A function-local static, built once on its first use; it holds the six enumerators in the
    // order they are declared.
    static const std::vector<Hostile> kinds { Hostile::plusHuge, Hostile::minusHuge, Hostile::alternatingHuge,
                                              Hostile::notANumber, Hostile::plusInfinity, Hostile::minusInfinity };
    return kinds;
}

const char* nameOf (Hostile kind)
{
    switch (kind)
    {
        case Hostile::plusHuge: return "+1e5";
        case Hostile::minusHuge: return "-1e5";
        case Hostile::alternatingHuge: return "alternating 1e5";
        case Hostile::notANumber: return "NaN";
        case Hostile::plusInfinity: return "+inf";
        case Hostile::minusInfinity: return "-inf";
    }
    // Reached only for a value outside the listed enumerators, which an enum class can still hold.
    return "?";
}

float hostileValue (Hostile kind, int64_t index)
{
    switch (kind)
    {
        case Hostile::plusHuge: return 1e5f;
        case Hostile::minusHuge: return -1e5f;
        // Even indexes give +1e5 and odd ones -1e5; in two's complement -1 & 1 is 1, so index -1
        // gives -1e5.
        case Hostile::alternatingHuge: return (index & 1) == 0 ? 1e5f : -1e5f;
        case Hostile::notANumber: return std::numeric_limits<float>::quiet_NaN();
        case Hostile::plusInfinity: return std::numeric_limits<float>::infinity();
        case Hostile::minusInfinity: return -std::numeric_limits<float>::infinity();
    }
    return 0.0f;
}
} // namespace dspkit
