#include "tests/support/TempFolder.h"

#include <unistd.h>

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
    // The process id keeps test processes that run in parallel apart: two of
    // them could otherwise pick the same free name and share (and delete, or
    // make writable for all) each other's files.
    folder = base.getNonexistentChildFile ("orvane-test-" + juce::String (static_cast<int> (::getpid())), "", false);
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
