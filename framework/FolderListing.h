#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Every folder the program lists is read here, with readdir, and a name
// becomes a juce::String only after it is checked to be valid shortest-form
// UTF-8: JUCE's own directory iterator makes strings of any bytes, and a name
// holding an over-long sequence overflows its buffer.
namespace folderlisting
{
enum class Kind
{
    files,     // everything that is not a folder (through links), as JUCE lists them
    folders,   // folders, also through a link
    both
};

// The entries of `folder` of the kind asked for, hidden ones included, "."
// and ".." not, in the order the file system gives them, each joined to
// `folder` with its own bytes (childfile::entryFile). Names that are not
// valid UTF-8 are skipped, and one line on stderr names the folder and how
// many there were ("file name is not UTF-8"); `skippedNames`, when given,
// gets that count (of every kind). A folder that cannot be read gives an
// empty list.
juce::Array<juce::File> list (const juce::File& folder, Kind kind, int* skippedNames = nullptr);

// Strict UTF-8: no over-long forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short. A zero byte is not allowed either.
bool isValidUtf8 (const void* bytes, std::size_t size) noexcept;
} // namespace folderlisting
