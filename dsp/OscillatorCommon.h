#pragma once

#include "dsp/DspHelpers.h"

#include <cmath>

// What the oscillators share: the frequency formula and the sync signal.

// Base frequencies of the normal and the sub-audio range.
inline constexpr float oscillatorBaseFrequency = 261.62f;
inline constexpr float oscillatorSubFrequency = 6.125f;

// A sync sample of at least this value marks a cycle start; the value minus
// this offset is how many samples before the end of the sample it began.
inline constexpr float syncEventThreshold = 1.0e-20f;
inline constexpr double syncOffset = 1.0e-20;

// The detune factor 1 + 0.1 * spread * globalDetune of a module's context.
inline float detuneFactor (const ModuleBase& module) noexcept
{
    return 1.0f + 0.1f * module.detuneSpread * finiteOrZero (module.globalDetune);
}

// coarse x base x ((1 + linear FM) x fine) x detune x masterTune x pitch
// ratio, in single precision in that order. The result is finite and never
// negative: there is no through-zero FM, and a frequency that overflowed
// counts as 0.
inline float oscillatorFrequency (float coarse, float base, float fine, float linearFm, float detune,
                                  float masterTune, float pitchRatio) noexcept
{
    const float f = coarse * base * ((1.0f + linearFm) * fine) * detune * finiteOr (masterTune, 1.0f) * pitchRatio;
    return std::isfinite (f) && f > 0.0f ? f : 0.0f;
}

// x reduced to its fractional part; used where a phase could still be a
// whole cycle or more ahead after its one wrap of a sample.
inline double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}
