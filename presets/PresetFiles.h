#pragma once

#include "framework/AtomicFile.h"
#include "framework/ChildFile.h"

#include <juce_core/juce_core.h>

#include <optional>

// The file helpers of the preset library, shared with the module panels and
// the browser: every path built from a user's name goes through childFile,
// every file the library writes goes through writeFileAtomically, and
// whatever it deletes must lie within the folder the caller works on.
namespace presetfiles
{
// Every path built from a user's name: the plain-name check and the join
// of the framework (childfile::childFile).
using childfile::childFile;
using childfile::maxNameBytes;

// Writes `data` as the whole content of `target`: the parent folder is
// created when missing, then atomicfile::replaceFileContent writes it (a
// hidden temporary file beside it, fsync, rename). On any failure the target
// keeps its old content byte for byte, the temporary file (and the folder,
// when this call made it) is removed, one line goes to standard error and
// false is returned, with the system's errno in `systemError` when given (0
// when the system gave none).
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data, int* systemError = nullptr);

// Regular files only: a folder, pipe, device or dangling link is not one.
bool isRegularFile (const juce::File& file);

enum class ReadResult
{
    ok,
    missing,      // nothing at the path
    unreadable,   // not a regular file, or it cannot be read
    tooLarge      // larger than the limit given
};

// Reads the whole file into `data` (emptied first).
ReadResult readFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& data);

// The "system error" of a path refused because it does not lie within the
// folder the delete works on (childfile::liesWithin); no errno is negative.
constexpr int notWithinFolder = -1;

// Deletes one file (not a folder) that lies within `folder`. False when it is
// missing, stays or lies elsewhere; then `systemError`, when given, gets the
// system's errno (ENOENT when it was missing, notWithinFolder, 0 when the
// system gave none).
bool deleteFile (const juce::File& folder, const juce::File& file, int* systemError = nullptr);

// The cause of a failed change of a file in the bank folder `bank`, in plain
// words for the window: the bank "Pads" is read-only, the disk is full, or
// the system's own reason.
juce::String describeFailure (int systemError, const juce::String& bank);

// What a delete left, with the system's errno for it (as deleteFile gives it).
struct DeleteFailure
{
    juce::File file;
    int systemError = 0;
};

// Deletes `target`, which must lie within `folder`, with everything in it,
// without following links: a link (also `target` itself) is removed, not what
// it leads to, and no entry below `target` is touched unless it lies within
// `target`. False when anything stays; then `failures`, when given, gets every
// entry that stayed and why (not the folders holding them, which stay too).
bool deleteFolder (const juce::File& folder, const juce::File& target, juce::Array<DeleteFailure>* failures = nullptr);

// Test seam of the one file writer, shared with the mapping and settings files.
using atomicfile::WriteStep;
using atomicfile::WriteFailureHook;
using atomicfile::setWriteFailureHook;

// Test seam: when set, deleteFile and deleteFolder leave every file or
// folder for which it answers true where it is. Never set outside tests.
using DeleteFailureHook = bool (*) (const juce::File& file);
void setDeleteFailureHook (DeleteFailureHook hook) noexcept;
} // namespace presetfiles
