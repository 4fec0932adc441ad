#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// A fresh folder below the system temporary folder, removed with its contents.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& getFile() const noexcept { return folder; }
    // Joined as text: getChildFile reads a path that starts with "~" as a
    // home folder.
    juce::File operator/ (const juce::String& relative) const { return juce::File (folder.getFullPathName() + "/" + relative); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

private:
    juce::File folder;
};
} // namespace testsupport
