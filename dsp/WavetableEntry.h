#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// One loaded wavetable: its display name, the number its file name begins
// with, and eleven band-limited levels of one cycle each, level k holding
// 2048 / 2^k samples (2048 down to 2). The engine's wavetable list owns the
// entries; the wavetable oscillators read the levels through their configs.
struct WavetableEntry
{
    static constexpr int32_t numLevels = 11;
    static constexpr int32_t level0Size = 2048;
    static constexpr int32_t totalSamples = 2 * level0Size - 2;   // 4094, 16,376 bytes as float32

    static constexpr int32_t levelSize (int32_t level) noexcept { return level0Size >> level; }
    // Where a level starts among the samples of all levels laid end to end.
    static constexpr int32_t levelOffset (int32_t level) noexcept { return 2 * level0Size - 2 * levelSize (level); }

    WavetableEntry()
    {
        for (int32_t k = 0; k < numLevels; ++k)
            levels[static_cast<size_t> (k)].assign (static_cast<size_t> (levelSize (k)), 0.0f);
    }

    juce::String displayName;
    int32_t number = 0;
    // The digits the file name begins with, as written there ("044"); empty
    // when it begins with none. The chooser shows them.
    juce::String numberText;
    // Why the file gave no whole table ("holds 0 of 16376 bytes"); empty when
    // it did. The chooser shows it in place of the table.
    juce::String readProblem;
    std::array<std::vector<float>, numLevels> levels;   // every level at its full size, zeros where nothing was read
};
