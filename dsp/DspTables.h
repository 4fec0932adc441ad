#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Constant tables shared by the DSP modules. Every table is constant data,
// complete before any code runs: nothing is built on the audio thread.

// The mix curve read by dryWetGain at x * 12. It reaches 1 at x = 7/12 and
// gives 0.999 at x = 0.5, so a mix of 0.5 keeps both paths at 0.999.
inline constexpr int32_t dryWetCurveSize = 13;
inline constexpr float DryWetCurveTable[dryWetCurveSize] = {
    0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f
};

// Tempo-synced delay times in beats (quarter notes), shortest first. A
// normalised value of 1 picks entry 0, 0 picks the last entry.
inline constexpr double SyncDivisions15[15] = {
    1.0 / 64.0, 1.0 / 48.0, 1.0 / 32.0, 1.0 / 24.0, 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 7.0,
    1.0 / 6.0, 1.0 / 5.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 1.0, 2.0
};

// Tempo-synced periods of LFOs and sequencers in beats: the 15 above, then
// up to 64 beats.
inline constexpr double SyncDivisions27[27] = {
    1.0 / 64.0, 1.0 / 48.0, 1.0 / 32.0, 1.0 / 24.0, 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 7.0,
    1.0 / 6.0, 1.0 / 5.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 1.0, 2.0,
    3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0
};

// The keyboard curve unit: entry n is (n - 60) / 48, so 1.0 stands for 48
// semitones above note 60.
inline constexpr int32_t keyFollowTableSize = 128;

namespace detail
{
constexpr std::array<double, keyFollowTableSize> makeKeyFollowDefaultTable()
{
    std::array<double, keyFollowTableSize> table {};
    for (int32_t n = 0; n < keyFollowTableSize; ++n)
        table[static_cast<std::size_t> (n)] = static_cast<double> (n - 60) / 48.0;
    return table;
}
} // namespace detail

inline constexpr std::array<double, keyFollowTableSize> KeyFollowDefaultTable = detail::makeKeyFollowDefaultTable();

// The sixteen 256-point LFO shapes, read with linear interpolation and wrap
// around (point 255 is followed by point 0). Shapes 3, 4, 6, 7, 9, 11, 12 and
// 13 follow a formula; the others are monotone cubic curves through nine
// fixed points at 0, 32, ..., 224 and 255 (see DspTables.cpp).
inline constexpr int32_t lfoShapeCount = 16;
inline constexpr int32_t lfoShapeLength = 256;

struct LfoShapeData
{
    float values[lfoShapeCount][lfoShapeLength];
};

extern const LfoShapeData LfoShapeTable;
