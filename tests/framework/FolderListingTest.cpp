// Folders are listed with readdir, and names that are not UTF-8 never become
// strings: JUCE's iterator overflows its buffer on an over-long sequence.
// Runs in the sanitizer build as well, on real folders.

#include "framework/FolderListing.h"
#include "tests/support/HostileEntries.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace folder_listing_test
{
namespace
{
// Concatenates s the given number of times; a count of 0 or less gives the empty string.
std::string repeat (const std::string& s, int times)
{
    std::string r;
    for (int i = 0; i < times; ++i)
        r += s;
    return r;
}

// The two names that broke JUCE, and more that are not UTF-8.
const std::vector<std::string>& hostileNames()
{
    // Built on the first call and kept, so each caller gets the same vector by reference.
    static const std::vector<std::string> names {
        "1 x\xC0\x80" + repeat ("y", 40) + ".wdf",   // over-long NUL
        repeat ("\xE8" "ab", 10) + ".wdf",           // cut three-byte sequences
        "\xff.op2",
        "\xed\xa0\x80.op2",                           // a surrogate
        "\xf4\x90\x80\x80.op2",                       // above U+10FFFF
        "tail\xe2\x99",                               // cut at the end
    };
    return names;
}

// Creates the file with open and write on the raw bytes, so the name reaches the file system
// unchanged without ever becoming a juce::String. A failing ASSERT here leaves only this helper,
// not the test that called it.
void makeFile (const juce::File& folder, const std::string& name)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, "x", 1), 1);
    ::close (fd);
}

// Sorted, so comparisons do not depend on the order in which the folder hands back its entries.
std::vector<std::string> namesOf (const juce::Array<juce::File>& files)
{
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back (f.getFileName().toStdString());
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

// The six hostileNames files and the Bad folder make up the 7 skipped entries expected by every
// row. The count stays 7 for files and folders alike, so skipped entries are counted whatever kind
// is asked for. Dangling is listed with the files and Link with the folders, and .hidden is listed
// too.
TEST (FolderListing, NamesThatAreNotUtf8AreSkippedWithOneLinePerFolder)
{
    testsupport::TempFolder root;
    for (const auto& name : hostileNames())
        makeFile (root.getFile(), name);
    for (const std::string name : { "Pad.op2", "Gl\xc3\xbc" "ck \xf0\x9f\x8e\xb9.op2", ".hidden", "1 Saw.wdf" })
        makeFile (root.getFile(), name);
    ASSERT_EQ (::mkdir ((root.getFile().getFullPathName().toStdString() + "/Bank \xc3\xa9").c_str(), 0755), 0);
    ASSERT_EQ (::mkdir ((root.getFile().getFullPathName().toStdString() + "/Bad \xc0\xaf").c_str(), 0755), 0);
    ASSERT_EQ (::symlink ("Bank \xc3\xa9", (root.getFile().getFullPathName().toStdString() + "/Link").c_str()), 0);
    ASSERT_EQ (::symlink ("nowhere", (root.getFile().getFullPathName().toStdString() + "/Dangling").c_str()), 0);

    struct Row
    {
        folderlisting::Kind kind;
        std::vector<std::string> names;
        int skipped;
    };
    const Row rows[] = {
        { folderlisting::Kind::files,
          { ".hidden", "1 Saw.wdf", "Dangling", "Gl\xc3\xbc" "ck \xf0\x9f\x8e\xb9.op2", "Pad.op2" }, 7 },
        { folderlisting::Kind::folders, { "Bank \xc3\xa9", "Link" }, 7 },
        { folderlisting::Kind::both,
          { ".hidden", "1 Saw.wdf", "Bank \xc3\xa9", "Dangling", "Gl\xc3\xbc" "ck \xf0\x9f\x8e\xb9.op2", "Link", "Pad.op2" }, 7 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.kind);
        // Capture is per row, so each row's list call must print its own report.
        testsupport::StderrCapture errors;
        const auto files = folderlisting::list (root.getFile(), row.kind);
        EXPECT_EQ (namesOf (files), row.names);
        for (const auto& f : files)
            EXPECT_EQ (f.getParentDirectory(), root.getFile());

        const auto text = errors.text();
        // A single line per call, however many names are skipped, carrying the reason and the
        // count.
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE (text.find ("file name is not UTF-8"), std::string::npos) << text;
        EXPECT_NE (text.find ("7 entries"), std::string::npos) << text;
    }
}

// The capture spans all three calls, so the missing folder and the default File, which has no
// path, must also come back empty without printing anything.
TEST (FolderListing, AFolderOfValidNamesSaysNothingAndAMissingOneIsEmpty)
{
    testsupport::TempFolder root;
    makeFile (root.getFile(), "A.op2");
    testsupport::StderrCapture errors;
    EXPECT_EQ (namesOf (folderlisting::list (root.getFile(), folderlisting::Kind::files)), std::vector<std::string> { "A.op2" });
    EXPECT_TRUE (folderlisting::list (root / "missing", folderlisting::Kind::both).isEmpty());
    EXPECT_TRUE (folderlisting::list (juce::File(), folderlisting::Kind::both).isEmpty());
    EXPECT_EQ (errors.text(), "");
}

// Each entry is joined to its folder with its own bytes: JUCE's getChildFile
// took "~" for the home folder and "~root" for root's.
struct FolderListingEntries : ::testing::TestWithParam<testsupport::HostileEntry> {};

// Every listed file's full path must be the root's path, a slash and the entry's own bytes, so a
// name such as "~" that getChildFile would take for a home folder shows up as a wrong prefix. Kind
// both must list exactly the entries of a listed row, and none for a row that is not listed. Files
// and folders may each list only some of them.
TEST_P (FolderListingEntries, EachLiesInItsFolderWithItsOwnBytes)
{
    const testsupport::SandboxHome home;
    const testsupport::TempFolder root;
    testsupport::makeEntries (root.getFile(), GetParam());
    const auto prefix = root.getFile().getFullPathName().toStdString() + "/";

    std::vector<std::string> expected;
    if (GetParam().listed)
        for (const auto& entry : GetParam().entries)
            expected.push_back (entry.name);
    std::sort (expected.begin(), expected.end());

    for (const auto kind : { folderlisting::Kind::both, folderlisting::Kind::files, folderlisting::Kind::folders })
    {
        SCOPED_TRACE ((int) kind);
        testsupport::StderrCapture quiet;
        std::vector<std::string> names;
        for (const auto& file : folderlisting::list (root.getFile(), kind))
        {
            // toRawUTF8 gives the path's bytes, which are compared with the prefix byte for byte.
            const std::string path (file.getFullPathName().toRawUTF8());
            ASSERT_EQ (path.compare (0, prefix.size(), prefix), 0) << path;
            names.push_back (path.substr (prefix.size()));
            EXPECT_EQ (file.getParentDirectory(), root.getFile()) << path;
        }
        // std::includes needs both ranges sorted, and the equality check needs the same order as
        // expected.
        std::sort (names.begin(), names.end());
        if (kind == folderlisting::Kind::both)
            EXPECT_EQ (names, expected);
        else
            EXPECT_TRUE (std::includes (expected.begin(), expected.end(), names.begin(), names.end()));
    }
    EXPECT_TRUE (home.canaryIsThere());
}

INSTANTIATE_TEST_SUITE_P (FolderListing, FolderListingEntries, ::testing::ValuesIn (testsupport::hostileEntries()),
                          testsupport::RowName());

// One isValidUtf8 case, named by its label. bytes is a std::string so it can hold a zero byte.
struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo (const Utf8Case& c, std::ostream* os) { *os << c.name; }

class FolderListingUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P (FolderListingUtf8, ShortestFormOnly)
{
    const auto& c = GetParam();
    // isValidUtf8 is given the length, so a zero byte inside the name is seen and refused rather
    // than ending the string.
    EXPECT_EQ (folderlisting::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid);
}

// Only shortest-form sequences up to the highest code point pass. The zero byte row builds its
// string with an explicit length of 3, since a literal alone would stop at the zero.
INSTANTIATE_TEST_SUITE_P (FolderListing, FolderListingUtf8, ::testing::ValuesIn (std::vector<Utf8Case> {
    { "ascii", "Pad 1.op2", true },
    { "two three and four bytes", "\xc3\xa9\xe2\x99\xab\xf0\x9f\x8e\xb9", true },
    { "highest code point", "\xf4\x8f\xbf\xbf", true },
    { "over-long NUL", "\xc0\x80", false },
    { "over-long slash", "\xe0\x80\xaf", false },
    { "over-long four bytes", "\xf0\x8f\xbf\xbf", false },
    { "surrogate", "\xed\xb0\x80", false },
    { "above U+10FFFF", "\xf4\x90\x80\x80", false },
    { "lone continuation", "a\x80", false },
    { "cut sequence", "\xe8" "ab", false },
    { "cut at the end", "\xe2\x99", false },
    { "invalid lead byte", "\xf8\x88\x80\x80\x80", false },
    { "zero byte", std::string ("a\0b", 3), false },
}), testsupport::RowName());
} // namespace folder_listing_test
