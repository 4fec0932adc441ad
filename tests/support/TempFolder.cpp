#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

    // mkdtemp picks and creates the name in one step: ctest runs tests in
    // parallel processes, and a "first free name" check races between them.
    std::string pattern = base.getChildFile ("orvane-test-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        // Carrying on would let the test write relative to the working folder.
        std::fprintf (stderr, "TempFolder: cannot create %s\n", pattern.c_str());
        std::abort();
    }
    folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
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
