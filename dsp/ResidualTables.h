#pragma once

#include <cstdint>

// Band-limited correction residuals for the analog oscillator's edges, made by
// dsp/generators/ResidualTableGenerator.cpp at build time. Both tables sit on
// one grid: 64 entries per output sample, 72 samples long, the discontinuity
// at entry 256 (four samples of pre-ringing before it).

inline constexpr int32_t residualOversampling = 64;
inline constexpr int32_t residualStepEntry = 256;

// Band-limited unit step minus the ideal unit step. `slope` is the increase of
// the band-limited step from entry i to entry i + 1 (at 255 that of the step
// itself, not of the residual), so value + r * slope interpolates between
// entries.
struct BlepResidualEntry
{
    float value;
    float slope;
};

inline constexpr int32_t blepResidualSize = 4608;
extern const BlepResidualEntry BlepResidualTable[blepResidualSize];

// The running sum of the step residual, in samples: the residual of a unit
// change of slope (band-limited ramp minus ideal ramp). Zero at both ends.
inline constexpr int32_t blampResidualSize = 4548;
extern const float BlampResidualTable[blampResidualSize];
