/*
 * Checks ZEKFolders, which, given a root, sets rootFolder and its Presets, SubPresets and
 * Wavetables children, creates the folders that are missing and prints one stderr line for each
 * path it cannot create. A table of starting states checks which folders exist afterwards, which
 * stay absent and what is reported. Further tests check that created folders are not
 * world-writable, that getPlatformRoot follows HOME and XDG_DATA_HOME without creating anything,
 * and that getInstance is fixed by its first call.
 */
#include "framework/ZEKFolders.h"
#include "tests/support/RowName.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace folders_test
{
using testsupport::TempFolder;

namespace
{
using testsupport::ScopedEnv;

// When prepare is empty the root does not exist yet, and an empty reported list means the
// constructor must print nothing.
struct FolderCase
{
    const char* name;
    std::function<void (const juce::File& root)> prepare;
    std::vector<const char*> folders;     // relative to the root, must be folders afterwards
    std::vector<const char*> absent;      // must not exist afterwards
    std::vector<const char*> reported;    // paths named on stderr (relative to the root)
    const char* cause = nullptr;          // words the report says the cause in
};

void PrintTo (const FolderCase& c, std::ostream* os) { *os << c.name; }
} // namespace

class FolderStates : public ::testing::TestWithParam<FolderCase> {};

TEST_P (FolderStates, CreateWhatIsMissingAndReportWhatCannotBe)
{
    const auto& c = GetParam();
    TempFolder temp;
    // The root lies two levels under the temporary folder, so in the empty case the constructor
    // must create its parents too.
    const auto root = temp.getFile().getChildFile ("ZEK").getChildFile ("Orvane-2");
    if (c.prepare)
        c.prepare (root);

    // Only the constructor's output is captured, so the line count below counts its reports alone.
    testing::internal::CaptureStderr();
    ZEKFolders folders (root);
    const auto err = testing::internal::GetCapturedStderr();

    // The four folders are set the same way in every case, even where the root turns out to be a
    // file.
    EXPECT_EQ (folders.rootFolder, root);
    EXPECT_EQ (folders.presetsFolder, root.getChildFile ("Presets"));
    EXPECT_EQ (folders.subPresetsFolder, root.getChildFile ("SubPresets"));
    EXPECT_EQ (folders.wavetablesFolder, root.getChildFile ("Wavetables"));

    for (auto* f : c.folders)
        EXPECT_TRUE (root.getChildFile (f).isDirectory()) << f;
    for (auto* f : c.absent)
        EXPECT_FALSE (root.getChildFile (f).exists()) << f;

    int lines = 0;
    for (auto ch : err)
        lines += ch == '\n' ? 1 : 0;
    // Each report is one line, so the count must equal the number of reported paths.
    EXPECT_EQ (lines, (int) c.reported.size()) << err;
    for (auto* f : c.reported)
        EXPECT_NE (err.find (root.getChildFile (f).getFullPathName().toStdString()), std::string::npos) << err;
    if (c.cause != nullptr)
    {
        EXPECT_NE (err.find (c.cause), std::string::npos) << err;
    }
}

// In these rows Presets/User is made only when Presets holds no folder, a hidden one included, and
// files there do not count. Wavetables, where checked, is left missing unless it was already
// there. SubPresets is still made when Presets is a file, but when the root itself is a file
// nothing is made.
INSTANTIATE_TEST_SUITE_P (Folders, FolderStates, ::testing::ValuesIn (std::vector<FolderCase> {
    { "nothing there", nullptr,
      { ".", "Presets", "Presets/User", "SubPresets" }, { "Wavetables" }, {} },
    { "presets with only a hidden bank",
      [] (const juce::File& r) { r.getChildFile ("Presets/.hidden").createDirectory(); },
      { "Presets/.hidden", "SubPresets" }, { "Presets/User", "Wavetables" }, {} },
    { "presets with a bank",
      [] (const juce::File& r) { r.getChildFile ("Presets/Factory").createDirectory(); },
      { "Presets/Factory", "SubPresets" }, { "Presets/User" }, {} },
    { "presets with only files",
      [] (const juce::File& r)
      {
          r.getChildFile ("Presets").createDirectory();
          r.getChildFile ("Presets/Lead.op2").replaceWithText ("x");
          r.getChildFile ("Presets/.hiddenfile").replaceWithText ("x");
      },
      { "Presets/User", "SubPresets" }, {}, {} },
    { "empty presets",
      [] (const juce::File& r) { r.getChildFile ("Presets").createDirectory(); },
      { "Presets/User", "SubPresets" }, {}, {} },
    { "a file named Presets",
      [] (const juce::File& r)
      {
          r.createDirectory();
          r.getChildFile ("Presets").replaceWithText ("not a folder");
      },
      { "SubPresets" }, { "Presets/User" }, { "Presets" }, "\" is a file, not a folder" },
    { "a file named SubPresets",
      [] (const juce::File& r)
      {
          r.getChildFile ("Presets/Factory").createDirectory();
          r.getChildFile ("SubPresets").replaceWithText ("not a folder");
      },
      { "Presets/Factory" }, { "Presets/User" }, { "SubPresets" }, "\" is a file, not a folder" },
    { "a file where the root should be",
      [] (const juce::File& r)
      {
          // The parent is made so that a plain file can be written where the root should be.
          r.getParentDirectory().createDirectory();
          r.replaceWithText ("not a folder");
      },
      {}, { "Presets", "SubPresets" }, { "." }, "\" is a file, not a folder" },
    { "SubPresets already there, Wavetables too",
      [] (const juce::File& r)
      {
          r.getChildFile ("SubPresets").createDirectory();
          r.getChildFile ("Wavetables").createDirectory();
      },
      { "Presets/User", "SubPresets", "Wavetables" }, {}, {} },
}), testsupport::RowName());

TEST (Folders, CreatedFoldersAreNeverWorldWritable)
{
    TempFolder temp;
    // With the mask at 0 only the modes the code asks for apply, so a world-writable folder would
    // show up. The mask is restored right after construction.
    const auto oldMask = ::umask (0);
    ZEKFolders folders (temp.getFile().getChildFile ("a/b/ZEK/Orvane-2"));
    ::umask (oldMask);

    // The check covers the intermediate folder "a" as well as the root and the folders made under
    // it.
    for (auto f : { folders.rootFolder, folders.presetsFolder, folders.subPresetsFolder,
                    folders.presetsFolder.getChildFile ("User"), temp.getFile().getChildFile ("a") })
    {
        struct stat st {};
        ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &st), 0) << f.getFullPathName();
        // 0022 is the group and others write bits.
        EXPECT_EQ (st.st_mode & 0022, 0u) << f.getFullPathName();
    }
}

struct RootCase
{
    const char* name;
    const char* dataHome;   // nullptr: unset
    bool useDefault;
};

void PrintTo (const RootCase& c, std::ostream* os) { *os << c.name; }

class PlatformRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P (PlatformRoot, FollowsXdgDataHome)
{
    const auto& c = GetParam();
    TempFolder home;
    ScopedEnv homeEnv ("HOME", home.getFile().getFullPathName().toRawUTF8());
    ScopedEnv dataEnv ("XDG_DATA_HOME", c.dataHome);

    // XDG_DATA_HOME is used only when it is an absolute path. Unset, empty, relative and
    // "~"-prefixed values all fall back to .local/share under HOME.
    const auto expected = c.useDefault ? home.getFile().getChildFile (".local/share/ZEK/Orvane-2")
                                       : juce::File (c.dataHome).getChildFile ("ZEK/Orvane-2");
    EXPECT_EQ (ZEKFolders::getPlatformRoot ("Orvane-2"), expected);
    EXPECT_FALSE (expected.exists()) << "asking for the root creates nothing";
}

INSTANTIATE_TEST_SUITE_P (Folders, PlatformRoot, ::testing::Values (
    RootCase { "unset", nullptr, true },
    RootCase { "empty", "", true },
    RootCase { "relative", "data/here", true },
    RootCase { "tilde is not absolute", "~/data", true },
    RootCase { "absolute", "/tmp/orvane-absent-data-home", false },
    RootCase { "absolute with a trailing slash", "/tmp/orvane-absent-data-home/", false }), testsupport::RowName());

TEST (Folders, EmptyProductNamePutsTheFoldersUnderTheMakersFolder)
{
    // With an empty product name no product level is added, and home is not used because a data
    // home is given.
    EXPECT_EQ (ZEKFolders::rootForDataHome ("/data", juce::File ("/home/u"), ""), juce::File ("/data/ZEK"));
}

// The one test of this program that builds the process-wide instance: nothing
// else here asks for it, so this is its first call in whatever order the
// tests run.
TEST (Folders, InstanceIsFixedByTheFirstCall)
{
    TempFolder temp;
    ScopedEnv dataEnv ("XDG_DATA_HOME", temp.getFile().getFullPathName().toRawUTF8());
    // Set before the first getInstance call, which builds its folders under XDG_DATA_HOME, here
    // the temporary folder.
    ZEKFolders::productFolderName = "Orvane-2";

    auto* first = ZEKFolders::getInstance();
    ASSERT_NE (first, nullptr);
    const auto root = temp.getFile().getChildFile ("ZEK/Orvane-2");
    EXPECT_EQ (first->rootFolder, root);
    EXPECT_TRUE (root.getChildFile ("Presets/User").isDirectory());
    EXPECT_TRUE (root.getChildFile ("SubPresets").isDirectory());

    // A later name change must neither move the instance nor create a folder for the new name.
    ZEKFolders::productFolderName = "Something-Else";
    auto* second = ZEKFolders::getInstance();
    EXPECT_EQ (second, first);
    EXPECT_EQ (second->rootFolder, root);
    EXPECT_EQ (second->presetsFolder, root.getChildFile ("Presets"));
    EXPECT_FALSE (temp.getFile().getChildFile ("ZEK/Something-Else").exists());
    // Restored because the name is process-wide state.
    ZEKFolders::productFolderName = "Orvane-2";
}
} // namespace folders_test
