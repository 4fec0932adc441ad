#pragma once

#include "framework/ParameterInfo.h"

#include <cstdint>

// Curve codes of ParameterInfo::curve: how a normalised value becomes the
// plain value. Every code not listed is the identity.
enum ParameterCurve : int32_t
{
    curveLinearOrStepped = 0,      // n = 1: linear; otherwise lo + trunc(v * trunc(n))
    curvePercent = 3,              // 100 * v
    curveExponentialFrequency = 7, // lo * 1.059 ^ (hi * v)
    curveLinear = 9,               // linear, n ignored
    curveSemitoneRatio = 10,       // pitch ratio of lo + trunc(v * trunc(n)) semitones
    curveExponential = 24,         // lo + (hi - lo) * E(v)
    curveExponentialScaled = 26,   // lo + hi * E(v)
    curveLinearAlt = 27,           // linear, n ignored
    curveExponentialAlt = 28,      // as 24
    curveReversedExponential = 29, // lo + (hi - lo) * R(v)
    curveIdentity = 30,            // v
    curveRatioOfLinear = 31,       // 1.059 ^ L(v)
    curveTaper = 32                // lo + (hi - lo) * T(v)
};

// Shared read-only tables.
// PitchRatioTable[i] is the frequency ratio of i - 120 semitones (-120 .. +192).
constexpr int pitchRatioTableSize = 313;
constexpr int curveTableSize = 12;
constexpr int wideCurveTableSize = 20;

extern const float PitchRatioTable[pitchRatioTableSize];
extern const float ExponentialCurveTable[curveTableSize];          // E
extern const float ReversedExponentialCurveTable[curveTableSize];  // R
extern const float TaperCurveTable[curveTableSize];                // T
extern const float WideCurveTable[wideCurveTableSize];             // connection amounts only

// The plain value of normalised v under a curve with the constants lo (minimum),
// hi (maximum) and n (numSteps). v is not clamped; NaN and +-inf count as 0.
// Safe for every input (no undefined float-to-int conversion).
float mapParameterCurve (int32_t curve, float lo, float hi, float n, float v) noexcept;
float mapParameterCurve (const ParameterInfo& info, float v) noexcept;

// The 12-point lookup: last entry for v >= 1, first for v < 0 (and NaN),
// otherwise linear interpolation at v * 11.
float lookupCurveTable (const float (&table)[curveTableSize], float v) noexcept;

// Ratio of a semitone value through PitchRatioTable: 65534.88 from +192 up,
// 0.000977 from -120 down (and for NaN), interpolated between entries.
float lookupPitchRatio (float semitones) noexcept;
