/*
 * Turns a connection's stored amount into the value applied for a pair of port types. Two tables,
 * indexed by source then destination type, give a scale and a curve kind. computeAmount checks the
 * indices and applyCurve combines the scale and curve with the amount, so a non-finite amount or
 * an unknown kind yields 0.
 */
#include "framework/ConnectionAmountTables.h"

#include "framework/ParameterCurve.h"

#include <cmath>

// Rows are source types and columns are destination types. The last row's scale is 0 throughout.
const float ConnectionAmountTables::scale[PortTypes::numSourceTypes][PortTypes::numDestinationTypes] = {
    { 1.0f, 9.0f, 10.0f, 11.0f, 12.0f, 12.0f, 72.0f, 48.0f, 24.0f },
    { 1.0f, 12.0f, 72.0f, 13.0f, 9.0f, 12.0f, 72.0f, 48.0f, 24.0f },
    { 1.0f, 48.0f, 48.0f, 14.0f, 9.0f, 48.0f, 48.0f, 48.0f, 24.0f },
    { 1.0f, 15.0f, 16.0f, 17.0f, 9.0f, 9.0f, 16.0f, 48.0f, 24.0f },
    { 1.0f, 15.0f, 16.0f, 17.0f, 9.0f, 9.0f, 92.0f, 48.0f, 24.0f },
    { 1.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 48.0f, 24.0f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
};

// The values are applyCurve's kind constants, and the header fixes which number means which kind.
const int32_t ConnectionAmountTables::curveKind[PortTypes::numSourceTypes][PortTypes::numDestinationTypes] = {
    { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    { 0, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 1, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 0, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 0, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 1, 1, 1, 1, 1, 1, 1, 0, 0 },
    { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
};

namespace
{
// The wide curve: 20 entries read at b * 19; 0 below the range, 10 from 1 up.
float lookupWideCurve (float b) noexcept
{
    // The negated test below also sends NaN to the first entry.
    if (b >= 1.0f)
        return WideCurveTable[wideCurveTableSize - 1];
    if (! (b >= 0.0f))
        return WideCurveTable[0];

    // For b = 0.5: p = 9.5, i = 9, f = 0.5, so the result is the midpoint of entries 9 and 10.
    // Because b < 1, i + 1 never passes the last entry.
    const float p = b * static_cast<float> (wideCurveTableSize - 1);
    const auto i = static_cast<int> (p);
    const float f = p - static_cast<float> (i);
    return WideCurveTable[i] * (1.0f - f) + WideCurveTable[i + 1] * f;
}
} // namespace

float ConnectionAmountTables::applyCurve (int32_t kind, float scaleValue, float x) noexcept
{
    // A stored amount that is NaN or infinite must not poison a voice.
    const float b = std::isfinite (x) ? x : 0.0f;

    // Only pitchRatio applies the scale before its curve. wide and taper ignore scaleValue, and an
    // unknown kind returns 0.
    switch (kind)
    {
        case linear:              return scaleValue * b;
        case exponential:         return scaleValue * lookupCurveTable (ExponentialCurveTable, b);
        case reversedExponential: return scaleValue * lookupCurveTable (ReversedExponentialCurveTable, b);
        case pitchRatio:          return lookupPitchRatio (scaleValue * b);
        case wide:                return lookupWideCurve (b);
        case taper:               return lookupCurveTable (TaperCurveTable, b);
        case zero:
        default:                  return 0.0f;
    }
}

float ConnectionAmountTables::computeAmount (int64_t sourceType, int64_t destinationType, float x) noexcept
{
    // Out-of-range types return 0 instead of indexing outside the tables.
    if (sourceType < 0 || sourceType >= PortTypes::numSourceTypes
        || destinationType < 0 || destinationType >= PortTypes::numDestinationTypes)
        return 0.0f;

    const auto s = static_cast<size_t> (sourceType);
    const auto d = static_cast<size_t> (destinationType);
    // For source 1 and destination 2, this reads scale 72 and kind 0, then calls applyCurve(0, 72,
    // x).
    return applyCurve (curveKind[s][d], scale[s][d], x);
}
