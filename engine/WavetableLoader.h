#pragma once

#include "dsp/WavetableEntry.h"
#include "engine/WavetableList.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// The parts of loading the wavetable files (loadWavetables in
// WavetableList.h), for tests and tools.
namespace wavetablefiles
{
// Every file holds one table: eleven levels of float32 little-endian samples,
// 2048 down to 2, one after another. Only this much of a file is read.
inline constexpr int64_t fileSize = WavetableEntry::totalSamples * 4;   // 16,376 bytes

// Samples from disk are limited to this magnitude (a table spans -1..1); a
// sample that is not finite reads as 0.
inline constexpr float sampleLimit = 16.0f;

// True for a file name ending in ".wdf" in any letter case.
bool isWavetableFileName (const juce::String& fileName);

// Splits a file name into the table's number and display name: the leading
// decimal digits are the number (0 without digits, at most 2,147,483,647),
// the one character after them is dropped, the rest (before the extension)
// is the display name. `numberText`, when given, gets the digits as written
// ("044"), which is how the chooser shows the number.
void parseFileName (const juce::String& fileName, int32_t& number, juce::String& displayName,
                    juce::String* numberText = nullptr);

enum class ReadResult
{
    complete,
    shortFile,    // fewer bytes than a table: the rest stays silent
    longFile,     // more bytes than a table: its first table is read
    unreadable    // not a regular file, or it cannot be opened: all silent
};

// Reads a file's samples into the entry's levels; what the file does not
// supply stays 0. Past a table, one byte is read to tell a longer file, never
// the rest of it. Unless complete, the entry's readProblem says why.
ReadResult readSamples (const juce::File& file, WavetableEntry& entry, int64_t& bytesRead);

// Where an entry with this number goes in a list sorted by number: after
// every entry whose number is lower, and after the entry of the same number
// that a binary search meets first, so equal numbers stay side by side.
int32_t insertPosition (const juce::Array<WavetableEntry*>& list, int32_t number);
} // namespace wavetablefiles
