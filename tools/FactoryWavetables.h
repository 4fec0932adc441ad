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

// The size of a whole table file: the levels as float32.
inline constexpr juce::int64 wholeFileSize = (juce::int64) WavetableEntry::totalSamples * 4;

// Writes the 64 files into the folder (created when missing), all or none:
// the set is made whole in a staging folder first, each file through the
// atomic writer, then moved in (a missing folder is renamed into place
// whole). Existing files of the same names are replaced. On failure the
// error names the table and the cause, the staging folder is removed and
// the error says what became of the folder: as it was, or, when a move
// failed and putting the tables back failed too, which tables stay the new
// ones. A staging folder an earlier run left (a crash) is removed first.
// Writes and installs lock the folder's parent while they work, so that
// instances starting together take turns.
bool writeSet (const juce::File& folder, juce::String& error);

enum class InstallResult
{
    installed,       // the folder was missing or held no table: the set is there now
    repaired,        // factory tables cut short, or left out by an install cut off, are whole again
    leftAlone,       // the folder holds whole tables: nothing was touched
    failed
};

// The set-up's rule: writes the set only into a folder that is missing or
// holds no ".wdf" file (any letter case); never adds beside a user's tables,
// except the tables that an install cut off (a crash while its tables moved
// in, told by the staging folder it left) had still to move in. A table
// shorter than a whole one is not taken for one: a factory table (its
// factory name, a regular file) is written again whole, one of the user's is
// named and the result is failed. The writing is all or none as in
// writeSet, and its failure says what became of the folder in the same
// words; a user's table that is not whole fails the install only after the
// factory tables were repaired, and they stay repaired.
InstallResult install (const juce::File& folder, juce::String& message);

// True when the folder holds a file whose name ends in ".wdf" in any case
// (as the loader lists the folder).
bool holdsWavetables (const juce::File& folder);

// Test seam: when set, the move of a staged set into the folder asks it
// before each step of table `index` (linking a table it replaces into the
// staging folder, moving a table in, putting one back in an undo) and fails
// that step (as with EIO) when it answers true. Never set outside tests.
enum class MoveStep
{
    keepOld,
    moveIn,
    undo
};

using MoveFailureHook = bool (*) (MoveStep step, int32_t index);
void setMoveFailureHook (MoveFailureHook hook) noexcept;
} // namespace factorywavetables
