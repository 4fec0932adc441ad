#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace testsupport
{
// Every file below the folder, by its path relative to the folder, with its
// bytes: two readings compare equal when nothing was made, changed or
// deleted in between.
inline std::map<juce::String, juce::MemoryBlock> folderContents (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        file.loadFileAsData (files[file.getRelativePathFrom (folder)]);
    return files;
}
} // namespace testsupport
