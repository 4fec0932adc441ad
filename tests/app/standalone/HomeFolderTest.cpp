// A home folder whose path is not UTF-8 (a Latin-1 byte, as in a home
// restored from an older system): the application's folders are made there,
// and what the application keeps (the preferences, the interface settings, a
// preset) is written there and read back.
#include "app/ZEK_ModelManager.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/PreferencesStore.h"
#include "app/standalone/StorageCheck.h"
#include "framework/ZEKFolders.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/RowName.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace home_folder_test
{
namespace
{
using testsupport::ScopedEnv;

bool isOnDisk (const std::string& path, mode_t type)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

std::string bytesOf (const juce::File& file) { return file.getFullPathName().toStdString(); }
} // namespace

namespace
{
struct HomeRow
{
    const char* name;
    const char* home;          // below the temporary folder
    const char* dataHome;      // XDG_DATA_HOME below the temporary folder; nullptr: unset
};

void PrintTo (const HomeRow& row, std::ostream* os) { *os << row.name; }

const HomeRow homeRows[] = {
    { "home_named_in_latin1", "H\xe9l\xe8ne", nullptr },
    { "data_home_named_in_latin1", "home", "donn\xe9" "es" },
    { "both_named_in_latin1", "H\xe9l\xe8ne", "H\xe9l\xe8ne/donn\xe9" "es" },
};
} // namespace

class HomeFolderNotUtf8 : public ::testing::TestWithParam<HomeRow> {};

TEST_P (HomeFolderNotUtf8, PreferencesSettingsAndAPresetAreWrittenAndReadBack)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    const std::string home = bytesOf (temp.getFile()) + "/" + row.home;
    ASSERT_EQ (::mkdir (home.c_str(), 0755), 0);
    const std::string dataHome = row.dataHome != nullptr ? bytesOf (temp.getFile()) + "/" + row.dataHome : std::string();
    const ScopedEnv homeVariable ("HOME", home.c_str());
    const ScopedEnv dataVariable ("XDG_DATA_HOME", row.dataHome != nullptr ? dataHome.c_str() : nullptr);
    const std::string data = (row.dataHome != nullptr ? dataHome : home + "/.local/share") + "/ZEK/Orvane-2";

    const auto root = ZEKFolders::getPlatformRoot ("Orvane-2");
    ASSERT_EQ (bytesOf (root), data);
    {
        const ZEKFolders folders (root);
        EXPECT_TRUE (isOnDisk (data + "/Presets/User", S_IFDIR));
        EXPECT_TRUE (isOnDisk (data + "/SubPresets", S_IFDIR));
    }
    EXPECT_EQ (storagecheck::problem ({ root, root.getChildFile ("Presets") }), juce::String());

    // The preferences: the window's place and the sound of the last quit.
    const auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    {
        PreferencesStore store (options);
        EXPECT_EQ (bytesOf (store.getFile()), home + "/.config/Orvane2/Orvane2.settings");
        store.getUserSettings()->setValue ("windowX", 123);
        store.getUserSettings()->setValue ("filterState", "c291bmQ=");
        EXPECT_TRUE (store.save());
    }
    EXPECT_TRUE (isOnDisk (home + "/.config/Orvane2/Orvane2.settings", S_IFREG));
    {
        PreferencesStore store (options);
        EXPECT_EQ (store.getUserSettings()->getIntValue ("windowX"), 123);
        EXPECT_EQ (store.getUserSettings()->getValue ("filterState"), "c291bmQ=");
    }

    // The interface settings.
    {
        ZEK_ModelManager settings (root);
        settings.setRealValue (ZEK_ModelManager::zoomKey, 1.5);
        EXPECT_TRUE (settings.save());
    }
    EXPECT_TRUE (isOnDisk (data + "/settings.xml", S_IFREG));
    {
        const ZEK_ModelManager settings (root);
        EXPECT_EQ (settings.getZoomFactor(), 1.5f);
    }

    // A preset saved into the "User" bank, found and loaded by the next start.
    const juce::String name (juce::CharPointer_UTF8 ("Caf\xc3\xa9"));
    {
        librarytest::Started library (root);
        library.library.set (librarytest::attackParameter, 0.7f);
        EXPECT_EQ (library->savePresetAs (name, "User"), 0);
    }
    EXPECT_TRUE (isOnDisk (data + "/Presets/User/Caf\xc3\xa9.op2", S_IFREG));
    {
        librarytest::Started library (root);
        // The only preset: the start loads it.
        EXPECT_GE (library.indexOf ("User", name), 0) << library.names().joinIntoString (", ");
        EXPECT_EQ (library.currentName(), name);
        EXPECT_FLOAT_EQ (library.attack(), 0.7f);
    }
}

INSTANTIATE_TEST_SUITE_P (Roots, HomeFolderNotUtf8, ::testing::ValuesIn (homeRows), testsupport::RowName());

namespace
{
struct StorageRow
{
    const char* name;
    std::function<void (const juce::File& temp)> prepare;
    const char* folder;        // relative to the temporary folder
    const char* problem;       // the window's line after the path; empty: none
};

void PrintTo (const StorageRow& row, std::ostream* os) { *os << row.name; }

const StorageRow storageRows[] = {
    { "a_folder_that_is_there", [] (const juce::File& t) { ASSERT_TRUE (t.getChildFile ("kept").createDirectory().wasOk()); },
      "kept", "" },
    { "a_missing_folder_is_made", [] (const juce::File&) {}, "a/b/kept", "" },
    { "a_missing_folder_named_in_latin1_is_made", [] (const juce::File&) {}, "H\xe9l\xe8ne/kept", "" },
    { "a_file_where_the_folder_should_be", [] (const juce::File& t) { ASSERT_TRUE (t.getChildFile ("kept").replaceWithText ("x")); },
      "kept", " cannot be made (a file stands in its place)" },
    { "a_file_in_the_way_of_its_parent", [] (const juce::File& t) { ASSERT_TRUE (t.getChildFile ("a").replaceWithText ("x")); },
      "a/kept", " cannot be made (Not a directory)" },
};
} // namespace

class StorageCheck : public ::testing::TestWithParam<StorageRow> {};

// The line the window shows when the sound and presets cannot be saved: the
// folder and the reason, or nothing when every folder is (or is made) one.
TEST_P (StorageCheck, NamesTheFolderThatCannotBeMadeAndWhy)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    row.prepare (temp.getFile());
    const auto folder = temp.getFile().getChildFile (juce::CharPointer_UTF8 (row.folder));
    const auto other = temp / "other";

    const auto problem = storagecheck::problem ({ other, folder });
    if (*row.problem == 0)
    {
        EXPECT_EQ (problem, juce::String());
        EXPECT_TRUE (isOnDisk (bytesOf (folder), S_IFDIR));
    }
    else
    {
        EXPECT_EQ (problem, "Sound and presets cannot be saved: " + folder.getFullPathName() + row.problem);
    }
    EXPECT_TRUE (other.isDirectory());
}

INSTANTIATE_TEST_SUITE_P (Folders, StorageCheck, ::testing::ValuesIn (storageRows), testsupport::RowName());

TEST (StorageCheckPath, AFolderBelowHomeIsShownFromTilde)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (storagecheck::displayPath (home.getChildFile (".config/Orvane2")), "~/.config/Orvane2");
    EXPECT_EQ (storagecheck::displayPath (juce::File ("/var/lib/x")), "/var/lib/x");
}
} // namespace home_folder_test
