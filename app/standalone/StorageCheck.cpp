/*
 * Finds the first of the program's folders that is neither a directory nor can be made, and words
 * the failure for the user with a path shortened against the home folder.
 */
#include "app/standalone/StorageCheck.h"

#include "framework/ZEKFolders.h"

namespace storagecheck
{
juce::String displayPath (const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (file == home)
        return "~";
    // A home of "/" has length one and would turn every absolute path into a "~/..." one, so only
    // a longer home is abbreviated.
    if (home.getFullPathName().length() > 1 && file.isAChildOf (home))
        return "~/" + file.getRelativePathFrom (home);
    return file.getFullPathName();
}

juce::String problem (const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
    {
        if (folder == juce::File() || folder.isDirectory())
            continue;
        const auto made = ZEKFolders::makeFolder (folder);
        if (made.failed())
            return "Sound and presets cannot be saved: " + displayPath (folder) + " cannot be made ("
                   + made.getErrorMessage() + ")";
    }
    return {};
}
} // namespace storagecheck
