#pragma once

#include "dsp/WavetableEntry.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

// The factory wavetable set: 64 tables made from formulas, each a set of
// partials written into the eleven levels so that level k (2048 / 2^k
// samples) holds the harmonics below a quarter of its size and level 10 is
// silent. Level 0 peaks at 1.0. Double-precision synthesis and fixed seeds:
// the same bytes on every run and machine.
namespace factorywavetables
{
inline constexpr int32_t count = 64;
inline constexpr int32_t maxHarmonic = 512;

// Sine and cosine coefficients of harmonics 1..512 (index 0 unused, no DC):
// x(t) = sum_h sinePart[h] sin (2 pi h t) + cosinePart[h] cos (2 pi h t).
struct Partials
{
    std::array<double, maxHarmonic + 1> sinePart {};
    std::array<double, maxHarmonic + 1> cosinePart {};
};

// The display name and the partials of table i (0..63).
juce::String nameOf (int32_t index);
Partials partialsOf (int32_t index);

// The highest harmonic that level k holds: a quarter of its size.
constexpr int32_t harmonicsOfLevel (int32_t level) noexcept { return WavetableEntry::levelSize (level) / 4; }

// Table i as the loader would give it (number i + 1).
std::unique_ptr<WavetableEntry> makeTable (int32_t index);

// "001 Sine.wdf" ...
juce::String fileNameOf (int32_t index);

// The file's 16,376 bytes: the levels as little-endian float32.
juce::MemoryBlock fileBytes (const WavetableEntry& table);

// Writes the 64 files into the folder (created when missing), each through a
// temporary file and a rename, so no file is ever half-written. Existing
// files of the same names are replaced. True when all were written.
bool writeSet (const juce::File& folder, juce::String& error);

enum class InstallResult
{
    installed,       // the folder was missing or held no table: the set is there now
    leftAlone,       // the folder holds tables of the user's: nothing was touched
    failed
};

// The set-up's rule: writes the set only into a folder that is missing or
// holds no ".wdf" file (any letter case); never adds beside a user's tables.
// A missing folder is made whole elsewhere and renamed into place.
InstallResult install (const juce::File& folder, juce::String& message);

// True when the folder holds a file whose name ends in ".wdf" in any case.
bool holdsWavetables (const juce::File& folder);
} // namespace factorywavetables
