#include "tests/support/TempFolder.h"

namespace testsupport
{
TempFolder::TempFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder = base.getNonexistentChildFile ("orvane-test", "", false);
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // Make read-only leftovers of a test removable again before deleting.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entry.getFile().setReadOnly (false, false);
    folder.setReadOnly (false, false);
    folder.deleteRecursively();
}
} // namespace testsupport
