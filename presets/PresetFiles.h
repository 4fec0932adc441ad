#pragma once

#include "framework/AtomicFile.h"

#include <juce_core/juce_core.h>

#include <optional>

// The two file helpers of the preset library, shared with the module panels
// and the browser: every path built from a user's name goes through childFile,
// every file the library writes goes through writeFileAtomically.
namespace presetfiles
{
// The file or folder `name` directly inside `folder`, or nothing when the name
// could lead anywhere else or is not a plain name: "", ".", "..", a name
// holding "/" or "\", a leading "~", a control character (below 0x20, and
// 0x7F), bytes that are not valid UTF-8, or a name that with its extension is
// longer than maxNameBytes. The
// path is joined as text, with no tilde expansion; inner dots are kept
// ("Pad v1.2"). `extension` (e.g. ".op2") is appended after the check, so an
// empty name never becomes a hidden file.
constexpr int maxNameBytes = 255;

std::optional<juce::File> childFile (const juce::File& folder, const juce::String& name,
                                     const juce::String& extension = {});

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

// Deletes one file (not a folder). False when it is missing or stays; then
// `systemError`, when given, gets the system's errno (ENOENT when it was
// missing, 0 when the system gave none).
bool deleteFile (const juce::File& file, int* systemError = nullptr);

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

// Deletes a folder with everything in it, without following links: a link
// inside is removed, not what it points to. False when anything stays; then
// `failures`, when given, gets every entry that stayed and why (not the
// folders holding them, which stay too).
bool deleteFolder (const juce::File& folder, juce::Array<DeleteFailure>* failures = nullptr);

// Test seam of the one file writer, shared with the mapping and settings files.
using atomicfile::WriteStep;
using atomicfile::WriteFailureHook;
using atomicfile::setWriteFailureHook;

// Test seam: when set, deleteFile and deleteFolder leave every file or
// folder for which it answers true where it is. Never set outside tests.
using DeleteFailureHook = bool (*) (const juce::File& file);
void setDeleteFailureHook (DeleteFailureHook hook) noexcept;
} // namespace presetfiles
