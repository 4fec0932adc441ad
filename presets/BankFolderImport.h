#pragma once

// A folder dropped on the bank list becomes a bank: a folder of the same
// name in the presets folder, holding copies of the preset files directly
// inside the dropped folder. Nothing else is followed or copied: links,
// sub-folders, other files and files above the preset size limit are left
// out, a dropped path that is not UTF-8 is not taken, and every name goes
// through presetfiles::childFile. Each copy is written atomically, so a
// failed copy keeps an older file of that name.
// Every path or file left out gets one line on standard output.

#include <juce_core/juce_core.h>

namespace bankfolderimport
{
struct Result
{
    bool accepted = false;     // the bank folder exists now: list it and rescan
    juce::String bankName;
    int copied = 0;
    int skipped = 0;
    juce::StringArray reasons; // one per skip: "<name as dropped>": <why>
};

Result importFolder (const juce::File& presetsFolder, const juce::String& droppedPath);
} // namespace bankfolderimport
