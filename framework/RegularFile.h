#pragma once

#include <juce_core/juce_core.h>

// The one way every file the program reads is opened: settings, preferences,
// the mapping file, presets, snapshots, wavetables, states and banks taken
// from files. Only a regular file is read, directly or through symbolic
// links: the path is opened with O_NONBLOCK (a named pipe would block the
// open itself) and the open descriptor is checked with fstat, so what is
// checked is what is read. It is read in bounded chunks up to one byte past
// the limit of its kind, so a file that grows meanwhile, or one whose size
// says 0 but which never ends, is refused as too large instead of read on.
namespace regularfile
{
enum class Status
{
    ok,
    missing,      // nothing at the path (a dangling link too)
    notRegular,   // a folder, pipe, socket or device
    tooLarge,     // more bytes than the limit given
    unreadable    // it cannot be opened or read
};

// Reads the whole of `file` into `data` (emptied first, and left empty unless
// the result is ok). `maxBytes` is the limit of the file's kind.
Status read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

// The same for a kind whose files are read up to a fixed length (wavetables):
// at most `count` bytes, a longer file is not refused.
Status readStart (const juce::File& file, juce::int64 count, juce::MemoryBlock& data);

// "missing", "not a regular file", "too large", "cannot be read".
const char* describe (Status status) noexcept;
} // namespace regularfile
