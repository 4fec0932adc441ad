#pragma once

// The LFO shapes as the wavetable-LFO module plays them: 16 tables of 256
// points of one cycle (dsp/DspTables.h). Position 256 is point 0 again, for
// the wrap-around; there is no stored copy.

#include "dsp/DspTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lfowave
{
constexpr int numShapes = lfoShapeCount;
constexpr int length = lfoShapeLength;

// Shape k's points, null outside 0..15.
inline const float* shape (int k) noexcept
{
    return k >= 0 && k < numShapes ? LfoShapeTable.values[k] : nullptr;
}

// Point i (0..256) of a shape; 256 reads point 0.
inline float at (const float* table, int i) noexcept
{
    return table[i >= length ? i - length : (i < 0 ? 0 : i)];
}

// The table index a phase and offset reach: integer part of (offset + 256
// phase), folded back once when above 256.
inline int indexAt (double offset, float phase) noexcept
{
    int idx = (int) (offset + 256.0 * (double) phase);
    if (idx > length)
        idx -= length;
    return juce::jlimit (0, length, idx);
}
} // namespace lfowave

// Strokes one cycle of a shape into (x0, yTop, w, h), width 2 in the current
// colour, starting at `phase`; positive values go up. Nothing for a null table or w <= 0.
void drawLfoWave (juce::Graphics& g, const float* table, float phase, float x0, float yTop, float w, float h);
