#include "tests/support/TempFolder.h"

namespace testsupport
{
TempFolder::TempFolder()
{
    // $TMPDIR first: scripts/test.sh points it into its sandbox. JUCE's own
    // choice on Linux ignores it (/var/tmp).
    const auto tmpDir = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    auto base = tmpDir.startsWithChar ('/') && juce::File (tmpDir).isDirectory()
                    ? juce::File (tmpDir)
                    : juce::File::getSpecialLocation (juce::File::tempDirectory);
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
