#pragma once

#include "framework/PortType.h"

#include <cstdint>

// How a connection's knob value becomes its amount: a scale and a curve kind
// for each pair of source output PortType (row, 0..6) and destination input
// PortType (column, 0..8).
struct ConnectionAmountTables
{
    enum CurveKind : int32_t
    {
        linear = 0,
        exponential = 1,
        reversedExponential = 2,
        zero = 3,
        pitchRatio = 4,
        wide = 5,
        taper = 6
    };

    static const float scale[PortTypes::numSourceTypes][PortTypes::numDestinationTypes];
    static const int32_t curveKind[PortTypes::numSourceTypes][PortTypes::numDestinationTypes];

    // The amount of knob value x for a curve kind and scale. A value that is
    // not finite counts as 0 in every kind, so a bad stored amount cannot
    // poison a voice.
    static float applyCurve (int32_t kind, float scale, float x) noexcept;

    // The amount of knob value x for a connection between these port types;
    // 0 for types outside the tables.
    static float computeAmount (int64_t sourceType, int64_t destinationType, float x) noexcept;
};
