#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Every path made from a name that comes from outside (a folder listing, the
// user, a preset, a dropped folder, OSC) is joined here, as text: JUCE's
// getChildFile and File (String) read "~x" as a home folder and "/x" as the
// root. What deletes or replaces files asks liesWithin as well, so that a path
// made any other way cannot reach outside the folder it works on.
namespace childfile
{
// The entry `name` directly inside `folder`, its bytes kept: any name the file
// system lists ("~", "~root", a line break). Nothing for "", ".", "..", a name
// holding "/", or no folder.
std::optional<juce::File> entryFile (const juce::File& folder, const juce::String& name);

// The longest name with its extension that any file system takes.
constexpr int maxNameBytes = 255;

// The file or folder a user's name (a bank, a preset, a snapshot) gives inside
// `folder`: entryFile for a plain name only, nothing for a name holding "\",
// a control character (below 0x20, and 0x7F) or bytes that are not valid
// UTF-8, or one that with its extension is longer than maxNameBytes. A
// leading "~" is an ordinary character; inner dots are kept ("Pad v1.2").
// `extension` (e.g. ".op2") is appended after the check, so an empty name
// never becomes a hidden file.
std::optional<juce::File> childFile (const juce::File& folder, const juce::String& name,
                                     const juce::String& extension = {});

// True when `path` is an entry below `folder`, compared as the system
// resolves both (links in `folder` and in the path's own folders followed),
// while the entry itself is not followed: a link inside lies within even when
// it leads elsewhere. False for a path ending in "." or "..", or when either
// folder cannot be resolved.
bool liesWithin (const juce::File& folder, const juce::File& path);
} // namespace childfile
