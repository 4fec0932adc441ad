/*
 * Tests the preset library's bank and record operations against real temporary folders. Each test
 * writes preset files, starts a library on them through Started, calls create, delete, list, save
 * and rescan operations, and then checks four things: the folder tree, the bank names, the records
 * and the codes a CodeLog gathers. Several tests run inside a SandboxHome and compare its byte
 * listing before and after, with a canary check, to show that "~" names, links and hostile entries
 * reach nothing outside the bank. KeptFiles installs a delete-failure hook for its scope, so that
 * deleting a file whose name holds "Keep" fails; this drives the paths where a bank or preset is
 * only partly deleted.
 */
#include "framework/FolderListing.h"
#include "presets/BankFolderImport.h"
#include "presets/PresetFiles.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/HostileEntries.h"
#include "tests/support/RowName.h"
#include "tests/support/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace library_bank_test
{
using namespace librarytest;

// Callers outside the library know these results by their values.
static_assert (CreateBankResult::made == 0 && CreateBankResult::existed == 1 && CreateBankResult::refused == -1
                   && CreateBankResult::notMade == -2,
               "createBank results");
// The two outcomes that leave no bank folder behind, deleted and missing, are non-negative, and
// both failures are negative.
static_assert (DeleteBankResult::deleted == 3 && DeleteBankResult::missing == 2 && DeleteBankResult::refused == -1
                   && DeleteBankResult::notFullyDeleted == -2,
               "deleteBank results");
// addBankName has only two outcomes, because listing a name does no folder work, as the CreateBank
// test shows.
static_assert (AddBankResult::listed == 0 && AddBankResult::refused == -1, "addBankName results");
// deleteCurrentPreset has its own numbering: deleted is 0 here but 3 for deleteBank, so results of
// the two calls must not be compared with each other.
static_assert (DeletePresetResult::deleted == 0 && DeletePresetResult::noCurrentPreset == -1
                   && DeletePresetResult::notDeleted == -2,
               "deleteCurrentPreset results");
// Each save failure has its own negative value; the tests below expect refused, not tooLarge, for
// names over 255 bytes.
static_assert (SaveResult::saved == 0 && SaveResult::refused == -1 && SaveResult::notWritten == -2
                   && SaveResult::tooLarge == -3,
               "save results");

namespace
{
// Joins the bank name as text under root's full path, so the result always starts at root and a
// bank such as "~" names a folder inside Presets rather than a home folder.
juce::File bankFolder (const juce::File& root, const juce::String& bank)
{
    return juce::File (root.getFullPathName() + "/Presets/" + bank);
}

// Returns the folder HOME names; with HOME unset or empty this is juce::File(), which fails the
// isDirectory assertion in the first test.
juce::File home()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

// The deletion seam keeps files whose name holds "Keep".
bool keepMarkedFiles (const juce::File& file)
{
    // Returning true makes the hooked deletion fail; String::contains is case-sensitive, so "keep"
    // in lower case does not count.
    return file.getFileName().contains ("Keep");
}

// Installs the hook for exactly its own scope; the tests wrap it in a block so the hook is cleared
// before later deletes or rescans, and the destructor also runs when an ASSERT returns early.
struct KeptFiles
{
    KeptFiles() { presetfiles::setDeleteFailureHook (keepMarkedFiles); }
    ~KeptFiles() { presetfiles::setDeleteFailureHook (nullptr); }
};
} // namespace

// Every entry point gets names that are empty, dot names, or hold a separator, a newline or a
// backslash. Each must refuse before touching the disk, so the home tree, the root tree, the banks
// and the records all match their snapshots and no code is sent.
TEST (LibraryBanks, NamesThatCouldLeaveThePresetsFolderAreRefused)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "Pads", "B.op2");
    Started library (root.getFile());

    // Guards against an empty home path, which would make the home snapshot compare nothing.
    ASSERT_TRUE (home().isDirectory());
    const auto homeBefore = treeOf (home());
    const auto rootBefore = treeOf (root.getFile());
    const auto banksBefore = library->getBankNames();
    CodeLog log (*library);

    for (const juce::String name : { "", ".", "..", "a/b", "x\n", "../Pads", "\\" })
    {
        EXPECT_EQ (library->createBank (name), CreateBankResult::refused) << name;
        EXPECT_EQ (library->deleteBank (name), DeleteBankResult::refused) << name;
        // deleteBanks with one bad name must refuse just as deleteBank does.
        EXPECT_EQ (library->deleteBanks (juce::StringArray (name)), DeleteBankResult::refused) << name;
        EXPECT_EQ (library->addBankName (name), AddBankResult::refused) << name;
        // A bad name in either slot, preset name or bank, is refused.
        EXPECT_EQ (library->savePresetAs (name, "User"), SaveResult::refused) << name;
        EXPECT_EQ (library->savePresetAs ("Fine", name), SaveResult::refused) << name;
        EXPECT_EQ (library->savePresetAsWithInfo (name, "User", "a", "n"), SaveResult::refused) << name;
    }

    EXPECT_EQ (treeOf (home()), homeBefore);
    EXPECT_EQ (treeOf (root.getFile()), rootBefore);
    EXPECT_EQ (library->getBankNames(), banksBefore);
    // A refusal sends no library code, so listeners see nothing at all.
    EXPECT_TRUE (log.calls.empty());
    // Both records, including B in the Pads bank, are still listed.
    EXPECT_EQ (library.names(), (juce::StringArray { "A", "B" }));
}

TEST (LibraryBanks, CreateBank)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    // Made before the library starts, so the scan lists a bank folder that holds no presets.
    ASSERT_TRUE (bankFolder (root.getFile(), "Unlisted").createDirectory().wasOk());
    Started library (root.getFile());
    // Made after the start, so "Taken" is not listed; this file in the way of the bank folder
    // later gives notMade.
    ASSERT_TRUE (bankFolder (root.getFile(), "Taken").replaceWithText ("a file"));
    CodeLog log (*library);

    struct Case
    {
        const char* name;
        int result;
        juce::StringArray banks;
    };
    // The expected lists show bank names sorted without regard to case: "leads" comes before
    // "Unlisted" although 'l' is above 'U' in ASCII, and ".hidden" sorts first. Creating a bank
    // that already exists gives existed and leaves the list alone. A leading dot is allowed,
    // unlike "." and "..", and a name with a comma is a single bank.
    const Case cases[] = {
        { "User", CreateBankResult::existed, { "Unlisted", "User" } },
        { "leads", CreateBankResult::made, { "leads", "Unlisted", "User" } },
        { "Bass, Dark", CreateBankResult::made, { "Bass, Dark", "leads", "Unlisted", "User" } },
        { "leads", CreateBankResult::existed, { "Bass, Dark", "leads", "Unlisted", "User" } },
        { "Taken", CreateBankResult::notMade, { "Bass, Dark", "leads", "Unlisted", "User" } },
        { ".hidden", CreateBankResult::made, { ".hidden", "Bass, Dark", "leads", "Unlisted", "User" } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (library->createBank (c.name), c.result) << c.name;
        EXPECT_EQ (library->getBankNames(), c.banks) << c.name;
        // Only non-negative results (made 0, existed 1) must leave a folder; notMade is negative,
        // so its case is skipped.
        if (c.result >= 0)
        {
            EXPECT_TRUE (bankFolder (root.getFile(), c.name).isDirectory()) << c.name;
        }
    }
    EXPECT_TRUE (bankFolder (root.getFile(), "Taken").existsAsFile());
    // The file problem reflects only the last call, the .hidden creation, so the problem left by
    // notMade does not linger.
    EXPECT_EQ (library->getFileProblem(), "");   // the last one worked
    EXPECT_TRUE (log.calls.empty());

    // A dropped folder is listed without any folder work, once.
    log.clear();
    // Called twice on purpose: the second call must not add a duplicate.
    EXPECT_EQ (library->addBankName ("Dropped"), AddBankResult::listed);
    EXPECT_EQ (library->addBankName ("Dropped"), AddBankResult::listed);
    // In the sorted list ".hidden", "Bass, Dark", "Dropped", "leads", ... the new name sits at
    // index 2. A size of 6 (five banks plus Dropped) shows it was added only once.
    EXPECT_EQ (library->getBankNames().indexOf ("Dropped"), 2);
    EXPECT_EQ (library->getBankNames().size(), 6);
    EXPECT_FALSE (bankFolder (root.getFile(), "Dropped").exists());
    // Each addBankName call sends currentPresetChanged, even the second one, which adds nothing.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::currentPresetChanged }));
}

// Every name the file system takes can be saved (the temporary name once
// made names of 236-250 bytes fail), and a longer one is refused alike by
// every entry point instead of being listed by one and refused by another.
TEST (LibraryBanks, NamesUpTo255BytesAreSavedAndLongerOnesRefusedEverywhere)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());

    // 125 two-byte sequences plus "b" make 251 bytes but only 126 characters, so a limit that
    // counted characters would pass this name for the wrong reason; the limit must count UTF-8
    // bytes.
    const auto longest = juce::String::repeatedString ("\xc3\xa9", 125) + "b";   // 251 bytes: 255 with ".op2"
    EXPECT_EQ (library->savePresetAs (longest, "User"), SaveResult::saved);
    EXPECT_TRUE (bankFolder (root.getFile(), "User").getChildFile (longest + ".op2").existsAsFile());
    EXPECT_GE (library.indexOf ("User", longest), 0);

    // A bank folder has no suffix, so all 255 bytes may be used.
    const auto bank255 = juce::String::repeatedString ("b", 255);
    EXPECT_EQ (library->createBank (bank255), CreateBankResult::made);
    EXPECT_TRUE (bankFolder (root.getFile(), bank255).isDirectory());

    const auto banksBefore = library->getBankNames();
    // 256 bytes is one past the limit and 300 is well past it; each entry point must refuse both.
    for (const auto& name : { juce::String::repeatedString ("b", 256), juce::String::repeatedString ("c", 300) })
    {
        EXPECT_EQ (library->createBank (name), CreateBankResult::refused);
        EXPECT_EQ (library->addBankName (name), AddBankResult::refused);
        EXPECT_EQ (library->savePresetAs (name, "User"), SaveResult::refused);
    }
    // Adding one byte to longest gives 256 bytes once ".op2" is added, so the preset-name check
    // counts the suffix.
    EXPECT_EQ (library->savePresetAs (longest + "x", "User"), SaveResult::refused);
    // None of the refused names was listed by any entry point.
    EXPECT_EQ (library->getBankNames(), banksBefore);
}

TEST (LibraryBanks, DeleteBank)
{
    testsupport::TempFolder root;
    // Outside lies beside Presets and holds a file that no bank deletion may reach.
    const auto outside = root.getFile().getChildFile ("Outside");
    writePreset (root.getFile(), "Bass", "B1.op2");
    writePreset (root.getFile(), "Bass", "B2.op2");
    writePreset (root.getFile(), "Pads", "A Pad.op2");
    writePreset (root.getFile(), "Pads", "Pad 2.op2");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("Keep me.op2").replaceWithText ("x"));
    // A symbolic link named Link in Presets points at Outside; writePreset has already made the
    // Presets folder it needs.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), bankFolder (root.getFile(), "Link").getFullPathName().toRawUTF8()), 0);

    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "A Pad");
    // Gone is listed but has no folder, which later gives missing.
    library->addBankName ("Gone");
    library->addBankFilter ("Pads");
    library->addBankFilter ("Bass");

    // Refusals: unlisted, a link, a listed bank without a folder.
    EXPECT_EQ (library->deleteBank ("Nope"), DeleteBankResult::refused);
    // The link is only tried if the scan lists it; either way, the file behind it must survive.
    if (library->getBankNames().contains ("Link"))
    {
        EXPECT_EQ (library->deleteBank ("Link"), DeleteBankResult::refused);
    }
    EXPECT_TRUE (outside.getChildFile ("Keep me.op2").existsAsFile());
    // missing leaves the name listed; the next line checks that it is still there.
    EXPECT_EQ (library->deleteBank ("Gone"), DeleteBankResult::missing);
    EXPECT_TRUE (library->getBankNames().contains ("Gone"));

    // The bank of the current preset: records, folder, name and filter go,
    // the list is rebuilt, the first preset loads, then code 2.
    CodeLog log (*library);
    // Deleting the bank that holds the current preset rebuilds the list in two passes, changes the
    // current preset, applies the first record's sound, and then sends one more change.
    EXPECT_EQ (library->deleteBank ("Pads"), DeleteBankResult::deleted);
    EXPECT_FALSE (bankFolder (root.getFile(), "Pads").exists());
    EXPECT_EQ (library.names(), (juce::StringArray { "B1", "B2" }));
    EXPECT_FALSE (library->getBankNames().contains ("Pads"));
    // The Pads filter is removed along with the bank; the Bass filter stays.
    EXPECT_EQ (library->getBankFilters(), juce::StringArray ("Bass"));
    EXPECT_EQ (library.currentName(), "B1");
    ASSERT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied,
                                                PresetLibraryCode::currentPresetChanged }));
    EXPECT_EQ (log.calls[0].current, "<none>");   // the deleted record is never current meanwhile

    // Not the current bank: no load.
    log.clear();
    // Other is written to disk and picked up by a rescan and refilter; the log is cleared
    // afterwards so that only the deletion's codes remain.
    writePreset (root.getFile(), "Other", "O.op2");
    library->clearAndRescan();
    library->updateFilteredList();
    log.clear();
    EXPECT_EQ (library->deleteBank ("Other"), DeleteBankResult::deleted);
    // When the current preset is in another bank there is no soundApplied and no second change,
    // and B1 stays current.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged }));
    EXPECT_EQ (library.currentName(), "B1");
}

TEST (LibraryBanks, DeleteBanksTakesNamesHoldingCommas)
{
    testsupport::TempFolder root;
    for (const char* bank : { "Bass", "Dark", "Bass, Dark", "Leads", "Pads" })
        writePreset (root.getFile(), bank, juce::String (bank) + " 1.op2");
    Started library (root.getFile());

    // Names go in as an array, so "Bass, Dark" is one bank; the Bass and Dark banks must survive.
    EXPECT_EQ (library->deleteBanks ({ "Bass, Dark", "Leads" }), DeleteBankResult::deleted);
    EXPECT_EQ (library->getBankNames(), (juce::StringArray { "Bass", "Dark", "Pads" }));
    for (const char* bank : { "Bass", "Dark", "Pads" })
        EXPECT_TRUE (bankFolder (root.getFile(), bank).isDirectory()) << bank;
    // The records of deleted banks go with them; one preset per remaining bank is left.
    EXPECT_EQ (library.names(), (juce::StringArray { "Bass 1", "Dark 1", "Pads 1" }));

    // Dark is deleted even though Nope, later in the list, is refused; the result reported is that
    // refusal.
    EXPECT_EQ (library->deleteBanks ({ "Dark", "Nope" }), DeleteBankResult::refused);   // the first refusal is reported
    EXPECT_FALSE (library->getBankNames().contains ("Dark"));    // the others still go
    // An empty list deletes nothing and gives missing, not deleted.
    EXPECT_EQ (library->deleteBanks ({}), DeleteBankResult::missing);
}

TEST (LibraryBanks, DeletingABankRenumbers)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "A", "A 0.op2");
    // With one preset in A and 129 in B there are 130 records, so the last one (index 129) is past
    // the first MIDI bank.
    for (int i = 0; i < 129; ++i)
        writePreset (root.getFile(), "B", "B " + juce::String (i).paddedLeft ('0', 3) + ".op2");
    Started library (root.getFile());

    // The assertions fit 128 programs per MIDI bank: 129 = 1 × 128 + 1 gives bank 1, program 1.
    const auto* moving = library->getPresets()[129];
    ASSERT_EQ (moving->midiBank, 1);
    ASSERT_EQ (moving->midiProgram, 1);

    EXPECT_EQ (library->deleteBank ("A"), DeleteBankResult::deleted);
    // The same record object moves down to index 128 and becomes bank 1, program 0, so renumbering
    // updates records in place.
    EXPECT_EQ (library->getPresets()[128], moving);
    EXPECT_EQ (moving->midiBank, 1);
    EXPECT_EQ (moving->midiProgram, 0);
    // B 000 takes index 0, program 0, once A's record has gone.
    EXPECT_EQ (library->getPresets()[0]->midiProgram, 0);
}

TEST (LibraryBanks, AFolderNotFullyDeletedIsReadAgain)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "Pads", "A Keep.op2");
    writePreset (root.getFile(), "Pads", "B Gone.op2");
    writePreset (root.getFile(), "Solo", "S.op2");
    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "A Keep");
    // Marked as changed so the test can show the change survives when the record is read again.
    library->getCurrentPreset()->modified = true;
    // Kept to show later that a new record replaced this one.
    const auto* before = library->getCurrentPreset();

    CodeLog log (*library);
    {
        // A Keep cannot be deleted, so Pads is only partly removed.
        const KeptFiles kept;
        EXPECT_EQ (library->deleteBank ("Pads"), DeleteBankResult::notFullyDeleted);
    }

    // What is left of the bank is listed again; the current preset's file
    // survived, so its (re-read) record stays current with its changes.
    EXPECT_TRUE (bankFolder (root.getFile(), "Pads").isDirectory());
    EXPECT_TRUE (library->getBankNames().contains ("Pads"));
    // B Gone's record has gone, and A Keep has been read again from its surviving file.
    EXPECT_EQ (library.names(), (juce::StringArray { "A Keep", "S" }));
    ASSERT_NE (library->getCurrentPreset(), nullptr);
    EXPECT_NE (library->getCurrentPreset(), before);
    EXPECT_EQ (library.currentName(), "A Keep");
    EXPECT_TRUE (library->getCurrentPreset()->modified);
    // The current preset stays, so no sound is applied.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged }));
}

// A bank holding entries whose names JUCE takes for other folders ("~" the
// home folder): deleting it deletes what lies in it and nothing else. The
// library lives in the home folder, as it does for users.
struct DeleteBankHolding : ::testing::TestWithParam<testsupport::HostileEntry> {};

TEST_P (DeleteBankHolding, OnlyWhatLiesInTheBankGoes)
{
    // The library sits under the sandbox home, so any deletion through "~" or a home path would
    // show in the home tree.
    const testsupport::SandboxHome home;
    const auto root = home.getFolder().getChildFile ("library");
    writePreset (root, "User", "A.op2");
    writePreset (root, "Evil", "Own.op2");
    ASSERT_TRUE (home.getFolder().getChildFile ("Outside").createDirectory().wasOk());
    ASSERT_TRUE (home.getFolder().getChildFile ("Outside/Theirs").replaceWithText ("theirs"));
    const auto bank = bankFolder (root, "Evil");
    // Fills the Evil bank with this row's entries, next to Own.op2.
    testsupport::makeEntries (bank, GetParam());
    Started library (root);

    // Nothing is deleted unless the listing keeps to the bank: "~root" taken
    // for root's home would be deleted, whatever HOME says.
    for (const auto& entry : folderlisting::list (bank, folderlisting::Kind::both))
        ASSERT_EQ (entry.getParentDirectory(), bank) << entry.getFullPathName();

    // An entry that is not UTF-8 is never listed: it and its bank stay.
    std::vector<std::string> expected;
    // The expected tree is the current one minus everything under library/Presets/Evil. For rows
    // that are not listed, the bank folder itself and every line holding the 0xff byte are kept.
    for (const auto& line : testsupport::treeBytes (home.getFolder()))
    {
        // rfind at position 0 is a prefix test.
        const bool inBank = line.rfind ("library/Presets/Evil", 0) == 0;
        const bool stays = ! GetParam().listed && (line == "library/Presets/Evil" || line.find ('\xff') != std::string::npos);
        if (! inBank || stays)
            expected.push_back (line);
    }

    {
        // Captures standard error for the duration of the deletion only.
        const StderrCapture quiet;
        // A listed row is deleted completely; an unlisted entry stays behind, and that gives
        // notFullyDeleted.
        EXPECT_EQ (library->deleteBank ("Evil"),
                   GetParam().listed ? DeleteBankResult::deleted : DeleteBankResult::notFullyDeleted);
    }
    EXPECT_EQ (testsupport::treeBytes (home.getFolder()), expected);
    EXPECT_TRUE (home.canaryIsThere());
    // The bank name stays listed exactly when its folder stays.
    EXPECT_EQ (library->getBankNames().contains ("Evil"), ! GetParam().listed);
}

// Each hostile entry becomes one test instance, named by RowName.
INSTANTIATE_TEST_SUITE_P (LibraryBanks, DeleteBankHolding, ::testing::ValuesIn (testsupport::hostileEntries()),
                          testsupport::RowName());

// Banks that are links in a circle, to the presets folder, the one above it
// or outside: the scan ends, and nothing is deleted through them (not even a
// stale temporary file).
TEST (LibraryBanks, LinkedBanksInCirclesAreNeverDeletedThrough)
{
    const testsupport::SandboxHome home;
    const auto root = home.getFolder().getChildFile ("library");
    writePreset (root, "User", "A.op2");
    const auto presets = root.getFullPathName().toStdString() + "/Presets/";
    // Self links to itself, and Ping and Pong link to each other. Dot points at Presets, Up and
    // "~" at the library folder, and Out at Outside in the sandbox home. Every target is relative
    // to Presets.
    const std::pair<const char*, const char*> links[] = {
        { "Self", "Self" }, { "Ping", "Pong" }, { "Pong", "Ping" }, { "Dot", "." }, { "Up", ".." }, { "~", ".." },
        { "Out", "../../Outside" }
    };
    for (const auto& [name, target] : links)
        ASSERT_EQ (::symlink (target, (presets + name).c_str()), 0) << name;
    // A temporary-looking file in Outside, with its time set an hour back; the tree comparison
    // shows that nothing removed it.
    const auto oldTemporary = home.getFolder().getChildFile ("Outside/.tmpabc123");
    ASSERT_TRUE (oldTemporary.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (oldTemporary.replaceWithText ("left by a save"));
    ASSERT_TRUE (oldTemporary.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    // Taken before the library starts, so anything the start or the deletes change would show.
    const auto before = testsupport::treeBytes (home.getFolder());
    Started library (root);
    // The scan ends, and no link yields a record.
    EXPECT_EQ (library.names(), juce::StringArray { "A" });
    for (const auto& [name, target] : links)
    {
        const auto result = library->deleteBank (name);
        // Either result is accepted for each link; what matters is that nothing is deleted.
        EXPECT_TRUE (result == DeleteBankResult::refused || result == DeleteBankResult::missing) << name;
    }

    auto after = testsupport::treeBytes (home.getFolder());
    // The before listing predates the start, so the SubPresets entry the library can add is
    // dropped from the comparison.
    after.erase (std::remove (after.begin(), after.end(), "library/SubPresets"), after.end());
    EXPECT_EQ (after, before);
    EXPECT_TRUE (home.canaryIsThere());
}

TEST (LibraryBanks, ATildeBankListsOnlyItsOwnFiles)
{
    const testsupport::SandboxHome home;
    testsupport::TempFolder root;
    // Includes "~" followed by the current user's name, so even a name that could be read as a
    // real home is covered.
    const auto user = "~" + juce::String (testsupport::currentUserName());
    juce::StringArray tildeBanks { "~", "~root", "~x" };
    // addIfNotAlreadyThere avoids a duplicate bank when the user is named root or x.
    tildeBanks.addIfNotAlreadyThere (user);
    for (const auto& bank : tildeBanks)
        writePreset (root.getFile(), bank, "In " + bank + ".op2");
    // Home.op2 is copied into the sandbox home and then removed from User, so a scan that read "~"
    // as the home folder would list it.
    ASSERT_TRUE (writePreset (root.getFile(), "User", "Home.op2").copyFileTo (home.getFolder().getChildFile ("Home.op2")));
    ASSERT_TRUE ((root / "Presets/User/Home.op2").deleteFile());

    Started library (root.getFile());
    auto banks = library->getBankNames();
    banks.sort (false);
    // User is still a bank, because its now empty folder remains.
    auto expectedBanks = tildeBanks;
    expectedBanks.add ("User");
    expectedBanks.sort (false);
    EXPECT_EQ (banks, expectedBanks);

    // One record per tilde bank, each named "In " plus its bank and lying directly in that bank's
    // folder.
    ASSERT_EQ (library->getPresets().size(), tildeBanks.size());
    for (const auto* record : library->getPresets())
    {
        EXPECT_EQ (record->name, "In " + record->bank);
        EXPECT_EQ (record->file.getParentDirectory(), bankFolder (root.getFile(), record->bank)) << record->file.getFullPathName();
    }
    EXPECT_TRUE (home.canaryIsThere());
}

// Names are joined as text, so a leading "~" is an ordinary character in
// every name a user gives.
TEST (LibraryBanks, TildeNamesAreOrdinaryNamesInsideThePresetsFolder)
{
    const testsupport::SandboxHome home;
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    const auto homeBefore = testsupport::treeBytes (home.getFolder());

    EXPECT_EQ (library->createBank ("~"), CreateBankResult::made);
    EXPECT_TRUE (bankFolder (root.getFile(), "~").isDirectory());
    EXPECT_EQ (library->savePresetAs ("~x", "~"), SaveResult::saved);
    // Built by joining text again, so "/~x.op2" is checked inside the "~" bank.
    EXPECT_TRUE (juce::File (bankFolder (root.getFile(), "~").getFullPathName() + "/~x.op2").existsAsFile());
    EXPECT_GE (library.indexOf ("~", "~x"), 0);
    // "~root" is listed like any other name.
    EXPECT_EQ (library->addBankName ("~root"), AddBankResult::listed);

    EXPECT_EQ (library->deleteBank ("~"), DeleteBankResult::deleted);
    EXPECT_FALSE (bankFolder (root.getFile(), "~").exists());
    EXPECT_TRUE (bankFolder (root.getFile(), "User").isDirectory());
    // The save and the delete changed nothing in the sandbox home.
    EXPECT_EQ (testsupport::treeBytes (home.getFolder()), homeBefore);
    EXPECT_TRUE (home.canaryIsThere());
}

// A dropped folder named "~x" is copied into the bank "~x"; a dropped path
// that does not start at the root ("~x", JUCE's home of x) is not taken.
TEST (LibraryBanks, ADroppedTildeFolderBecomesABankInsideThePresetsFolder)
{
    const testsupport::SandboxHome home;
    testsupport::TempFolder root, outside;
    writePreset (root.getFile(), "User", "A.op2");
    // Joined as text so the folder really is named "~x" inside outside.
    const auto dropped = juce::File (outside.getFile().getFullPathName() + "/~x");
    ASSERT_TRUE (dropped.createDirectory().wasOk());
    ASSERT_TRUE ((root / "Presets/User/A.op2").copyFileTo (juce::File (dropped.getFullPathName() + "/~y.op2")));
    const auto presets = root / "Presets";

    const StderrCapture quiet;
    // Given the full path, the import takes the folder's last name as the bank.
    const auto result = bankfolderimport::importFolder (presets, dropped.getFullPathName());
    EXPECT_TRUE (result.accepted);
    EXPECT_EQ (result.bankName, "~x");
    EXPECT_EQ (result.copied, 1);
    EXPECT_TRUE (juce::File (presets.getFullPathName() + "/~x/~y.op2").existsAsFile());

    // A bare tilde path does not start at the root, so it is refused rather than resolved to a
    // home.
    for (const juce::String path : { "~", "~x", "~root" })
        EXPECT_FALSE (bankfolderimport::importFolder (presets, path).accepted) << path;
    // The home tree holds nothing but its canary line.
    EXPECT_EQ (testsupport::treeBytes (home.getFolder()), (std::vector<std::string> { "canary 5" }));
}

// A bank the system keeps: the file problem names what stayed and the
// system's reason, a few of them and how many more.
TEST (LibraryBanks, ABankFolderThatStaysSaysWhatItKeepsAndWhy)
{
    testsupport::TempFolder root;
    for (auto name : { "A", "B", "C", "D", "E" })
        writePreset (root.getFile(), "Pads", juce::String (name) + ".op2");
    Started library (root.getFile());
    {
        // Pads is read-only for this block only; where the system cannot provide such a folder,
        // the test is skipped.
        const testsupport::ReadOnlyFolder readOnly (bankFolder (root.getFile(), "Pads"));
        if (! readOnly.isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
        EXPECT_EQ (library->deleteBank ("Pads"), DeleteBankResult::notFullyDeleted);
    }
    // Five files stay; the message names the first three and counts the rest: 5 - 3 = 2 more.
    EXPECT_EQ (library->getFileProblem(), "it keeps \"A.op2\", \"B.op2\", \"C.op2\" and 2 more: the bank \"Pads\" is read-only");
    // Every record stays, because every file stays.
    EXPECT_EQ (library.names().size(), 5);

    // A link is kept with its target, and says so.
    ASSERT_TRUE (bankFolder (root.getFile(), "Pads").createSymbolicLink (bankFolder (root.getFile(), "Linked"), true));
    library->clearAndRescan();
    // The link is refused, and its target's files are untouched.
    EXPECT_EQ (library->deleteBank ("Linked"), DeleteBankResult::refused);
    EXPECT_EQ (library->getFileProblem(), "it is a link to another folder");
    EXPECT_TRUE (bankFolder (root.getFile(), "Pads").getChildFile ("A.op2").existsAsFile());
}

//==============================================================================
TEST (LibraryRecords, NewPresetIsOwnedByTheLibraryUntilSaved)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    CodeLog log (*library);

    // The new preset goes in User with default values and no file, and it is not one of the
    // records.
    library->newPreset();
    auto* first = library->getCurrentPreset();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (library->isCurrentPresetNew());
    EXPECT_EQ (first->bank, "User");
    EXPECT_EQ (first->name, "untitled");
    EXPECT_EQ (first->version, "2.0");
    EXPECT_TRUE (first->tags.isEmpty() && first->ccMappings.isEmpty() && first->note.isEmpty() && first->author.isEmpty());
    EXPECT_FALSE (first->modified);
    EXPECT_EQ (first->file, juce::File());
    EXPECT_EQ (library->getPresets().indexOf (first), -1);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));

    // A second one replaces the first (the sanitizer run catches a leak or a
    // double delete on each of these paths).
    const auto firstUid = first->uid;
    library->newPreset();
    EXPECT_NE (library->getCurrentPreset()->uid, firstUid);
    // A new preset has no place in the filtered list, hence -1.
    EXPECT_EQ (library->getCurrentFilteredIndex(), -1);

    // A load drops it.
    EXPECT_EQ (library->loadPreset (0), LoadResult::loaded);
    EXPECT_FALSE (library->isCurrentPresetNew());

    // Deleting a new preset drops it and loads the first record.
    library->newPreset();
    // Deleting a new preset removes no file; the library drops it and loads record 0.
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_FALSE (library->isCurrentPresetNew());
    EXPECT_EQ (library.currentName(), "A");
}

TEST (LibraryRecords, DeleteCurrentPreset)
{
    testsupport::TempFolder root;
    for (const char* name : { "A.op2", "B.op2", "C.op2" })
        writePreset (root.getFile(), "User", name);
    Started library (root.getFile());

    // B, the middle record, becomes current.
    ASSERT_EQ (library->loadPreset (1), LoadResult::loaded);
    const auto fileB = library->getCurrentPreset()->file;
    CodeLog log (*library);
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_FALSE (fileB.exists());
    EXPECT_EQ (library.names(), (juce::StringArray { "A", "C" }));
    // C moves from program 2 to program 1.
    EXPECT_EQ (library->getPresets()[1]->midiProgram, 1);
    EXPECT_EQ (library.currentName(), "A");
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));
    EXPECT_EQ (log.calls[0].current, "<none>");

    // The file went away meanwhile: what was asked is done, the record goes
    // and the next first preset is loaded.
    const auto fileA = library->getCurrentPreset()->file;
    ASSERT_TRUE (fileA.deleteFile());
    log.clear();
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_EQ (library.names(), (juce::StringArray { "C" }));
    EXPECT_EQ (library.currentName(), "C");
    EXPECT_EQ (library->getPresets()[0]->midiProgram, 0);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));
    // A file that was already gone counts as deleted and leaves no file problem.
    EXPECT_EQ (library->getFileProblem(), "");

    // A file that cannot be deleted: -2, nothing changes, and the problem says why.
    writePreset (root.getFile(), "User", "Keep.op2");
    // The rescan and refilter pick up Keep.op2 so that it can be loaded.
    library->clearAndRescan();
    library->updateFilteredList();
    ASSERT_EQ (library->loadPreset (library.indexOf ("User", "Keep")), LoadResult::loaded);
    log.clear();
    {
        const KeptFiles kept;
        // The failed delete changes nothing and sends no code.
        EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::notDeleted);
    }
    EXPECT_TRUE (root.getFile().getChildFile ("Presets/User/Keep.op2").existsAsFile());
    EXPECT_EQ (library.currentName(), "Keep");
    EXPECT_TRUE (log.calls.empty());
    EXPECT_EQ (library->getFileProblem(), "the system refused it");

    // Without a current record: -1.
    presettest::TestProcessor processor;
    ZEKFolders folders (root.getFile());
    OrvanePresetManager empty (&processor, &folders);
    EXPECT_EQ (empty.deleteCurrentPreset(), DeletePresetResult::noCurrentPreset);
}

TEST (LibraryRecords, ATildePresetLoadsItsSoundAndIsSavedAndDeletedInItsBank)
{
    const testsupport::SandboxHome home;
    testsupport::TempFolder root;
    Preset plain, tilde;
    plain.attack = 0.1f;
    tilde.attack = 0.6f;
    writePreset (root.getFile(), "User", "A.op2", plain);
    // Its attack differs from A's, so loading it visibly changes the sound.
    const auto file = writePreset (root.getFile(), "User", "~x.op2", tilde);
    const auto homeBefore = testsupport::treeBytes (home.getFolder());

    Started library (root.getFile());
    ASSERT_EQ (library->loadPreset (library.indexOf ("User", "A")), LoadResult::loaded);
    EXPECT_FLOAT_EQ (library.attack(), 0.1f);
    const int index = library.indexOf ("User", "~x");
    ASSERT_GE (index, 0);
    EXPECT_EQ (library->getPresets()[index]->file, file);
    EXPECT_EQ (library->loadPreset (index), LoadResult::loaded);
    EXPECT_FLOAT_EQ (library.attack(), 0.6f);

    // Saving writes back into User; the following delete then removes that same file.
    EXPECT_EQ (library->savePreset(), SaveResult::saved);
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE ((root / "Presets/User/A.op2").existsAsFile());
    EXPECT_EQ (testsupport::treeBytes (home.getFolder()), homeBefore);
    EXPECT_TRUE (home.canaryIsThere());
}

// The second guard: a record whose file lies outside its bank folder, however
// it came to be, deletes nothing and says why.
TEST (LibraryRecords, APresetFileOutsideItsBankIsNotDeleted)
{
    const testsupport::SandboxHome home;
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    const auto elsewhere = writePreset (root.getFile(), "Other", "B.op2");
    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "A");

    // The current record's file is pointed first at a preset in another bank and then at the home
    // canary; each delete must be refused and leave the file in place.
    for (const auto& outside : { elsewhere, home.getFolder().getChildFile ("canary") })
    {
        library->getCurrentPreset()->file = outside;
        EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::notDeleted) << outside.getFullPathName();
        EXPECT_EQ (library->getFileProblem(), "it does not lie within its folder");
        EXPECT_TRUE (outside.existsAsFile());
    }
    EXPECT_TRUE (home.canaryIsThere());
}

TEST (LibraryRecords, DeletingTheLastRecordStartsANewPreset)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "Only.op2");
    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "Only");

    // Deleting the only record leaves no records, and the library falls back to a new untitled
    // preset.
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_TRUE (library->getPresets().isEmpty());
    EXPECT_TRUE (library->isCurrentPresetNew());
    EXPECT_EQ (library.currentName(), "untitled");
}

TEST (LibraryRecords, ClearAndRescanKeepsTheCurrentPresetByItsFile)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    Started library (root.getFile());
    ASSERT_EQ (library->loadPreset (1), LoadResult::loaded);

    auto* before = library->getCurrentPreset();
    before->modified = true;
    before->tags.add ("edited");
    before->addCCMapping (3, 20, 0.0f, 1.0f);

    // "0 First" sorts before A and B, so B moves from index 1 to index 2; the test checks that the
    // current record is found by its file, not by its index.
    writePreset (root.getFile(), "User", "0 First.op2");
    library->clearAndRescan();
    // The filtered list stays empty until updateFilteredList is called.
    EXPECT_EQ (library->getNumFilteredPresets(), 0);   // callers refilter
    library->updateFilteredList();

    auto* after = library->getCurrentPreset();
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->name, "B");
    EXPECT_EQ (library->getPresets().indexOf (after), 2);
    // The edits and the modified flag move over to the re-read record.
    EXPECT_TRUE (after->modified);
    EXPECT_EQ (after->tags, juce::StringArray ("edited"));
    EXPECT_EQ (after->ccMappings.size(), 1);

    // Without that file there is no current record; a new record is untouched.
    ASSERT_TRUE (after->file.deleteFile());
    library->clearAndRescan();
    EXPECT_EQ (library->getCurrentPreset(), nullptr);

    library->newPreset();
    auto* fresh = library->getCurrentPreset();
    library->clearAndRescan();
    // A new preset is not a record, so the rescan keeps the same object.
    EXPECT_EQ (library->getCurrentPreset(), fresh);
    EXPECT_TRUE (library->isCurrentPresetNew());
}

// The presets folder replaced by a file: no bank can be made or listed,
// and the reason names the file, once on standard error.
TEST (LibraryBanks, APresetsFolderThatIsAFileIsNamedAsTheCause)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    EXPECT_EQ (library->getFolderProblem(), "");
    const auto presets = root.getFile().getChildFile ("Presets");
    ASSERT_TRUE (presets.deleteRecursively());
    ASSERT_TRUE (presets.replaceWithText ("in the way"));

    StderrCapture errors;
    // -2 is notMade; the presets file is left as it is.
    EXPECT_EQ (library->createBank ("Pads"), -2);
    const auto text = errors.text();
    EXPECT_EQ (library->getFolderProblem(), "\"Presets\" is a file, not a folder");
    EXPECT_EQ (library->getFileProblem(), "\"Presets\" is a file, not a folder");
    // The cause is written to standard error exactly once.
    EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE (text.find ("\"Presets\" is a file, not a folder"), std::string::npos) << text;
    EXPECT_EQ (presets.loadFileAsString(), "in the way");
    EXPECT_FALSE (library->getBankNames().contains ("Pads"));

    // A file where the bank's folder would go is named too.
    ASSERT_TRUE (presets.deleteFile());
    ASSERT_TRUE (presets.createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Pads").replaceWithText ("a file"));
    // Again -2, with the file problem naming the bank, not Presets.
    EXPECT_EQ (library->createBank ("Pads"), -2);
    EXPECT_EQ (library->getFileProblem(), "\"Pads\" is a file, not a folder");
}

// A record whose file is gone leaves the list at the next click on it; a
// current one keeps sounding as a changed preset in no file.
TEST (LibraryRecords, ForgetGonePreset)
{
    testsupport::TempFolder root;
    for (const char* name : { "A.op2", "B.op2", "C.op2" })
        writePreset (root.getFile(), "User", name);
    Started library (root.getFile());
    library->updateFilteredList();
    ASSERT_EQ (library.currentName(), "A");
    CodeLog log (*library);

    // While its file is there nothing happens.
    EXPECT_FALSE (library->forgetGonePreset (1));
    EXPECT_FALSE (library->forgetGonePreset (7));
    EXPECT_TRUE (log.calls.empty());

    ASSERT_TRUE (bankFolder (root.getFile(), "User").getChildFile ("B.op2").deleteFile());
    // Loading the missing file fails and sets the problem, but the record stays until it is
    // forgotten.
    EXPECT_EQ (library->loadFilteredPreset (1), 5);
    EXPECT_EQ (library->getFileProblem(), "its file is gone");
    EXPECT_TRUE (library->forgetGonePreset (1));
    EXPECT_EQ (library.names(), (juce::StringArray { "A", "C" }));
    EXPECT_EQ (library.filteredNames(), (juce::StringArray { "A", "C" }));
    // C moves down to program 1 after B's record is removed.
    EXPECT_EQ (library->getPresets()[1]->midiProgram, 1);
    EXPECT_EQ (library.currentName(), "A");
    EXPECT_EQ (log.codes(), (std::vector<int> { 1, 0 }));

    // The current one: its sound stays, as a changed preset in no file,
    // which the library owns (the sanitizer run sees a leak or a double delete).
    log.clear();
    ASSERT_TRUE (bankFolder (root.getFile(), "User").getChildFile ("A.op2").deleteFile());
    // Kept to show that forgetting the current record keeps the same object, now owned as a new
    // preset.
    auto* current = library->getCurrentPreset();
    EXPECT_TRUE (library->forgetGonePreset (0));
    EXPECT_EQ (library.names(), (juce::StringArray { "C" }));
    EXPECT_EQ (library->getCurrentPreset(), current);
    EXPECT_TRUE (library->isCurrentPresetNew());
    EXPECT_TRUE (current->modified);
    // A new preset has no filtered index.
    EXPECT_EQ (library->getCurrentFilteredIndex(), -1);
    EXPECT_EQ (log.codes(), (std::vector<int> { 1, 0, 2 }));
    // Loading record C ends the new state.
    EXPECT_EQ (library->loadPreset (0), 4);
    EXPECT_FALSE (library->isCurrentPresetNew());
}

TEST (LibraryRecords, MarkCurrentPresetModified)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    CodeLog log (*library);

    library->markCurrentPresetModified();
    EXPECT_TRUE (library->getCurrentPreset()->modified);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));

    // Already marked: nothing new to tell.
    library->markCurrentPresetModified();
    // A second mark sends nothing, because the flag was already set.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));

    presettest::TestProcessor processor;
    ZEKFolders folders (root.getFile());
    OrvanePresetManager empty (&processor, &folders);
    // Must simply do nothing when there is no current record.
    empty.markCurrentPresetModified();   // nothing to mark
}
} // namespace library_bank_test
