#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    // Through std::filesystem, not JUCE: a test may leave names that are not
    // UTF-8, which JUCE's directory iterator cannot take. Read-only leftovers
    // of a test are made removable again first.
    namespace fs = std::filesystem;
    const fs::path root (folder.getFullPathName().toStdString());
    std::error_code error;
    fs::permissions (root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
    {
        std::error_code ignored;
        if (it->is_directory (ignored) && ! it->is_symlink (ignored))
            fs::permissions (it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all (root, error);
}
} // namespace testsupport
