#pragma once

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Entries whose names JUCE's path parsing takes for other places ("~" the
// home folder, "~root" root's), links that lead round in circles or out of
// their folder, and names that are no plain text: what a listing, a scan and
// a delete must keep inside the folder they work on.
namespace testsupport
{
struct HostileEntry
{
    enum class Kind
    {
        file,
        folder,   // holding one file, "inner"
        link
    };

    struct Made
    {
        std::string name;     // the bytes
        Kind kind;
        std::string target;   // what a link leads to
    };

    std::string name;         // the row's
    std::vector<Made> entries;
    bool listed = true;       // false: its name is not UTF-8, so it stays unlisted
};

// The name of the user running the tests.
std::string currentUserName();

// The rows, "~<the user running the tests>" among them.
const std::vector<HostileEntry>& hostileEntries();

void PrintTo (const HostileEntry& row, std::ostream* os);

// Makes the row's entries in `folder` (a failed step fails the test).
void makeEntries (const juce::File& folder, const HostileEntry& row);

// Every path below `folder` relative to it (links not followed), a file's
// with its size: "a", "a/inner 1", "link -> target". Bytes kept, sorted.
std::vector<std::string> treeBytes (const juce::File& folder);

// HOME points at a fresh folder holding one file, the canary, while it lives.
class SandboxHome
{
public:
    SandboxHome();

    const juce::File& getFolder() const noexcept { return folder.getFile(); }
    bool canaryIsThere() const;

private:
    TempFolder folder;
    ScopedEnv home;
};
} // namespace testsupport
