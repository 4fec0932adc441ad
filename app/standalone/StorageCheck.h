#pragma once

#include <juce_core/juce_core.h>

// Whether the folders that keep what the user makes can be used: the
// preferences' folder (the sound of the last quit, the window's place) and
// the application folders (presets, snapshots, interface settings). The
// window says so once, in plain words, when one cannot: otherwise everything
// is lost at the quit and only standard error would have said it.
namespace storagecheck
{
// The line the window shows, naming the first folder that is not a folder
// and cannot be made, and why; empty when every one is a folder (missing
// ones are made here, as the first save would make them).
juce::String problem (const juce::Array<juce::File>& folders);

// A path for people: "~/..." below the home folder.
juce::String displayPath (const juce::File& file);
} // namespace storagecheck
