#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its files. One instance per process, built by the
// first getInstance() and fixed from then on:
//   root        macOS: /Library/Application Support/ZEK/<productFolderName>
//               elsewhere: $XDG_DATA_HOME/ZEK/<productFolderName>, or
//               ~/.local/share/ZEK/<productFolderName> when XDG_DATA_HOME is
//               unset, empty or relative
//   Presets     created when missing, with a "User" bank when it holds no folder
//   SubPresets  created when missing
//   Wavetables  never created
// A folder that cannot be created is reported on stderr; the paths are
// handed out all the same and the callers' file operations fail on their own.
class ZEKFolders
{
public:
    juce::File presetsFolder;
    juce::File wavetablesFolder;
    juce::File subPresetsFolder;
    juce::File rootFolder;

    // Set once, before the first getInstance(); later changes have no effect.
    static juce::String productFolderName;

    static ZEKFolders* getInstance();

    // Builds the folders under an explicit root (getInstance uses the platform
    // root); for tests and tools.
    explicit ZEKFolders (const juce::File& root);

    // The platform root for a product folder name, from the current environment.
    static juce::File getPlatformRoot (const juce::String& productName);

    // Creates a folder and any missing parents, rwx for the owner and
    // read-only for the others. Fails with the system's reason ("a file
    // stands in its place" when something that is no folder is there).
    static juce::Result makeFolder (const juce::File& folder);

    // The Linux rule on its own: dataHome is the value of XDG_DATA_HOME.
    static juce::File rootForDataHome (const juce::String& dataHome, const juce::File& homeFolder,
                                       const juce::String& productName);

    JUCE_DECLARE_NON_COPYABLE (ZEKFolders)
};
