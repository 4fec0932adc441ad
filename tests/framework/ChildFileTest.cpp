// Paths made from outside names stay in their folder: joined as text, and
// checked as the system resolves them before anything is deleted or replaced.

#include "framework/ChildFile.h"
#include "tests/support/HostileEntries.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace child_file_test
{
// entryFile joins a name to its folder as plain text, so the expected path is simple
// concatenation. A leading "~" taken as a home folder, or a backslash, newline or "..." rewritten,
// would show up as a mismatch. Only names that are empty, are "." or "..", or hold a "/" are
// refused, and so is a parent with no path.
TEST (ChildFile, AnyListedNameIsJoinedAsTextAndOnlyPathsStayOut)
{
    const testsupport::TempFolder root;
    for (const char* name : { "~", "~root", "~x.op2", "line\nbreak", " ", "...", "a\\b" })
    {
        const auto file = childfile::entryFile (root.getFile(), juce::String::fromUTF8 (name));
        ASSERT_TRUE (file.has_value()) << name;
        EXPECT_EQ (file->getFullPathName(), root.getFile().getFullPathName() + "/" + juce::String::fromUTF8 (name));
    }
    for (const char* name : { "", ".", "..", "a/b", "/x" })
        EXPECT_FALSE (childfile::entryFile (root.getFile(), name).has_value()) << name;
    // A default juce::File has an empty path, so there is no folder to join the name to and
    // nothing is returned.
    EXPECT_FALSE (childfile::entryFile (juce::File(), "x").has_value());
}

// One row of the table below: a folder and a path, both under the sandbox, and whether liesWithin
// should find the path inside the folder.
struct WithinRow
{
    const char* name;
    const char* folder;   // below the sandbox
    const char* path;     // joined to the sandbox as text, or taken through getChildFile when it starts with "~"
    bool within;
};

void PrintTo (const WithinRow& row, std::ostream* os) { *os << row.name; }

// The sandbox: Bank/{Own, Sub/Deep, Out -> ../Elsewhere, Dot -> ., Loop -> Loop},
// Elsewhere/Theirs, Linked -> Bank.
struct LiesWithin : ::testing::TestWithParam<WithinRow>
{
    // Link targets are relative to the folder holding the link, so "../Elsewhere" from Bank
    // reaches the sandbox's Elsewhere. Loop names itself, so resolving it never ends.
    void SetUp() override
    {
        const auto base = root.getFile().getFullPathName().toStdString();
        ASSERT_TRUE ((root / "Bank/Sub").createDirectory().wasOk());
        ASSERT_TRUE ((root / "Elsewhere").createDirectory().wasOk());
        ASSERT_TRUE ((root / "Bank/Own").replaceWithText ("own"));
        ASSERT_TRUE ((root / "Bank/Sub/Deep").replaceWithText ("deep"));
        ASSERT_TRUE ((root / "Elsewhere/Theirs").replaceWithText ("theirs"));
        ASSERT_EQ (::symlink ("../Elsewhere", (base + "/Bank/Out").c_str()), 0);
        ASSERT_EQ (::symlink (".", (base + "/Bank/Dot").c_str()), 0);
        ASSERT_EQ (::symlink ("Loop", (base + "/Bank/Loop").c_str()), 0);
        ASSERT_EQ (::symlink ("Bank", (base + "/Linked").c_str()), 0);
    }

    const testsupport::SandboxHome home;
    const testsupport::TempFolder root;
};

TEST_P (LiesWithin, ResolvesTheFoldersButNotTheEntry)
{
    const auto& row = GetParam();
    const auto folder = juce::File (root.getFile().getFullPathName() + "/" + row.folder);
    const juce::String path (row.path);
    // Rows starting with "~" go through getChildFile, which takes them as home folders, so
    // liesWithin is handed a file outside the folder.
    const auto file = path.startsWithChar ('~') ? folder.getChildFile (path)
                                                : juce::File (root.getFile().getFullPathName() + "/" + path);
    EXPECT_EQ (childfile::liesWithin (folder, file), row.within) << file.getFullPathName();
}

// Only the folders on the way are resolved. A link that is itself the entry counts as inside even
// when it leads out or loops, while Out/Theirs, resolved through Out, lands in Elsewhere and
// Dot/Own lands back in Bank. The folder itself, its "..", and a folder that does not exist are
// not inside.
INSTANTIATE_TEST_SUITE_P (ChildFile, LiesWithin, ::testing::ValuesIn (std::vector<WithinRow> {
    { "a file in it", "Bank", "Bank/Own", true },
    { "a file below it", "Bank", "Bank/Sub/Deep", true },
    { "a missing entry in it", "Bank", "Bank/Gone", true },
    { "a link in it leading out", "Bank", "Bank/Out", true },
    { "a link in it to itself", "Bank", "Bank/Loop", true },
    { "through a link in it", "Bank", "Bank/Out/Theirs", false },
    { "through a link to dot", "Bank", "Bank/Dot/Own", true },
    { "the folder itself", "Bank", "Bank", false },
    { "dot dot", "Bank", "Bank/..", false },
    { "a file beside it", "Bank", "Elsewhere/Theirs", false },
    { "home through getChildFile", "Bank", "~", false },
    { "root's home through getChildFile", "Bank", "~root", false },
    { "in a folder reached through a link", "Linked", "Linked/Own", true },
    { "a missing folder", "Missing", "Missing/x", false },
}), testsupport::RowName());
} // namespace child_file_test
