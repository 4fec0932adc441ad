#pragma once

#include <juce_core/juce_core.h>

struct WavetableEntry;

// The engine's wavetable list: entries ordered by number, owned by the
// synthesizer, read once by the engine build and never changed afterwards.

// Reads the wavetable files of `folder` into `list` (which it empties first).
// A missing folder, an empty path or a path that is not a folder leaves the
// list empty. Never creates the folder.
void loadWavetables (const juce::File& folder, juce::Array<WavetableEntry*>& list);

// Why `folder` gives an empty list, naming it: it is missing, is no folder,
// cannot be read (the system's reason) or holds no wavetable file.
juce::String describeEmptyFolder (const juce::File& folder);

// Deletes every entry of the list and empties it.
void deleteWavetables (juce::Array<WavetableEntry*>& list);
