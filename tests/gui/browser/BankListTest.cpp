/*
 * Tests for the bank list on the browser page. Clicks on its rows set the library's bank filters,
 * and after each rebuild the list's selection follows those filters again. Folders dropped on the
 * list are copied into the presets folder as banks and the library is rescanned. Each test works
 * the page through `input` and then compares the library's filters, the selected rows, pixel
 * colours, folder trees, stderr text or the library's notice codes. `FolderDrop` extends the
 * six-bank `BankList` fixture with a temporary folder outside the root and a drop sent through the
 * window's peer.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "presets/PresetFiles.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bank_list_test
{
namespace
{
using namespace browsertest;
using guitest::mods::ctrl;
using guitest::mods::shift;

// Six banks with one preset each. Row r is bank "Br", so a test can name a row and its bank by the
// same index.
struct BankList : PageFixture
{
    void SetUp() override
    {
        // Each pass writes bank "Bi" holding preset "Pi". The file "B1/P1.op2" is replaced by a
        // drop further down.
        for (int i = 0; i < 6; ++i)
            write ("B" + juce::String (i), "P" + juce::String (i));
        // The page opens only after every bank exists, so its first scan lists all six.
        open();
    }

    FolderListBox& list() { return page().getBankList(); }
    FolderListBoxRowComponent& row (int r) { return *list().getViewport().getRow (r); }
    // Rows are 20 pixels high, as the pixel test shows, so y 10 is mid-row. The x of 40 lies past
    // the 21-pixel icon, on the name.
    const juce::Point<float> onRow { 40.0f, 10.0f };

    // Copies the list's selected rows into a vector, so EXPECT_EQ can compare it with a braced
    // list and print both sides.
    std::vector<int> selectedRows()
    {
        std::vector<int> rows;
        const auto set = list().getSelectedRows();
        for (int i = 0; i < set.size(); ++i)
            rows.push_back (set[i]);
        return rows;
    }
};

// A new background colour makes the list and its viewport opaque exactly when
// the colour is, the viewport filling itself with it; a look-and-feel change
// that leaves the colour alone leaves the dark rounded list as it was built.
TEST_F (BankList, ABackgroundColourChangeSetsTheOpacity)
{
    // Without a new colour the look-and-feel change must leave both the list and its viewport
    // see-through.
    auto& l = list();
    auto& viewport = l.getViewport();
    l.sendLookAndFeelChange();
    EXPECT_FALSE (l.isOpaque());
    EXPECT_FALSE (viewport.isOpaque());

    // A y just below the last row. With 6 rows of 20 pixels this is 124, and it must lie inside
    // the viewport, so the sampled pixel is background rather than a row.
    const int belowRows = l.getNumRows() * l.getRowHeight() + 4;
    ASSERT_LT (belowRows, viewport.getHeight());

    // Opaque and see-through colours alternate, so opacity is checked switching both on and off.
    // Only an alpha of 0xFF counts as opaque.
    struct Step { juce::uint32 colour; bool opaque; };
    for (const auto& s : { Step { 0xFF204060, true }, Step { 0x80204060, false }, Step { 0xFF602040, true },
                           Step { 0x00000000, false } })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) s.colour).toStdString());
        l.setColour (juce::ListBox::backgroundColourId, juce::Colour (s.colour));
        EXPECT_EQ (l.isOpaque(), s.opaque);
        EXPECT_EQ (viewport.isOpaque(), s.opaque);
        if (s.opaque)
        {
            // Tolerance 0: the viewport must fill itself with exactly the new colour.
            EXPECT_TRUE (guitest::pixelIs (guitest::snapshot (viewport), 20, belowRows, juce::Colour (s.colour), 0));
        }
    }
}

// With no modifier keys, pressing an unselected row adds it to the filters at once. The release
// then changes nothing.
TEST_F (BankList, AnUnselectedRowActsOnThePressAndKeepsTheOthers)
{
    input.click (row (1), onRow);
    input.down (row (3), onRow);
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B1", "B3" }));
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1, 3 }));
    input.up (row (3), onRow);
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B1", "B3" }));
}

// Pressing an already selected row waits for the release, and moving to x 120 within the same row
// does not cancel it. The release removes B2 and keeps B4.
TEST_F (BankList, ASelectedRowActsOnTheReleaseAlsoAfterAMove)
{
    input.click (row (2), onRow);
    input.click (row (4), onRow);
    input.down (row (2), onRow);
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B2", "B4" }));
    input.dragTo (row (2), { 120.0f, 14.0f });
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B2", "B4" }));
    input.up (row (2), { 120.0f, 14.0f });
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B4" }));
    EXPECT_EQ (selectedRows(), (std::vector<int> { 4 }));
}

// Ctrl adds nothing beyond a plain click, which already toggles a row. The third click takes B0
// out again.
TEST_F (BankList, ACtrlClickActsLikeAPlainClick)
{
    input.click (row (0), onRow);
    input.keys = ctrl;
    input.click (row (5), onRow);
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B0", "B5" }));
    input.click (row (0), onRow);
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B5" }));
}

// Shift widens only the list's own selection to rows 1 to 4, while the filters keep just B1. The
// rebuild then brings the selection back to the filtered banks.
TEST_F (BankList, AShiftClickSelectsARangeInTheListOnlyUntilTheNextRebuild)
{
    input.click (row (1), onRow);
    input.keys = shift;
    input.click (row (4), onRow);
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B1" }));

    lib().updateFilteredList();
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1 }));
}

// The filters are changed on the library directly, without a click, and the list's selection
// follows them to row 3 alone.
TEST_F (BankList, AfterEveryRebuildTheSelectionIsTheFilteredBanks)
{
    input.click (row (1), onRow);
    juce::String bank ("B3");
    lib().addBankFilter (bank);
    lib().removeBankFilter ("B1");
    EXPECT_EQ (selectedRows(), (std::vector<int> { 3 }));
}

// After B5 is deleted, the page's "update bank folder" message rebuilds the list with 5 rows. The
// selection empties even though B1 still exists.
TEST_F (BankList, FewerBanksClearTheSelection)
{
    input.click (row (1), onRow);
    ASSERT_EQ (lib().deleteBank ("B5"), DeleteBankResult::deleted);
    page().actionListenerCallback ("update bank folder");
    EXPECT_EQ (list().getNumRows(), 5);
    EXPECT_EQ (list().getViewport().getNumRowComponents(), 5);
    EXPECT_TRUE (selectedRows().empty());
    EXPECT_EQ (list().getLastRowSelected(), -1);
}

// A click must not give the list focus, and arrows, Ctrl+A, Return and Delete leave both the
// selection and the filters as they were.
TEST_F (BankList, TakesNoKeys)
{
    input.click (row (1), onRow);
    EXPECT_FALSE (list().hasKeyboardFocus (true));
    for (const auto& key : { juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::upKey),
                             juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'),
                             juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::deleteKey) })
        input.keyPress (list(), key);
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1 }));
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B1" }));
}

// Row 1 is selected, so it paints yellow and the unselected row 2 paints grey.
TEST_F (BankList, RowsPaintTheirNameAndIconInTheSelectionColour)
{
    input.click (row (1), onRow);
    const auto image = guitest::snapshot (list());
    const juce::Colour yellow (0xFFFED114), grey (0xFFC8C8C8);
    // Row 1 (y 20..39) yellow, row 2 (y 40..59) grey, icons in 21 x 21 at (2, 1).
    EXPECT_GT (guitest::countPixels (image, { 2, 21, 21, 21 }, yellow), 100);
    EXPECT_EQ (guitest::countPixels (image, { 2, 21, 21, 21 }, grey), 0);
    EXPECT_GT (guitest::countPixels (image, { 2, 41, 21, 21 }, grey), 100);
    // Three columns between the icon and the name, where no grey may appear.
    EXPECT_EQ (guitest::countPixels (image, { 23, 41, 3, 18 }, grey), 0);   // the gap after the icon
    // Tolerance 40, since the name's glyphs are drawn with blended edges.
    EXPECT_GT (guitest::countPixels (image, { 26, 20, 100, 20 }, yellow, 40), 5);
    // A point below every row shows the list's dark background.
    EXPECT_TRUE (guitest::pixelIs (image, 200, 150, juce::Colour (0xFF353535)));
}

//==============================================================================
struct FolderDrop : BankList
{
    // Drops the paths at a point inside the list, given in the host's coordinates. Queued messages
    // are then delivered, so the rescan's effects are visible when the test returns.
    void drop (const juce::StringArray& paths)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = paths;
        info.position = host->getLocalPoint (&list(), juce::Point<int> (60, 60));
        window->getPeer().handleDragDrop (info);
        deliver();
    }

    // Folders are made outside the root, so a drop copies from elsewhere into the presets folder.
    juce::File folder (const juce::String& name)
    {
        auto f = outside.getFile().getChildFile (name);
        f.createDirectory();
        return f;
    }

    // A real preset document in the dropped folder `dir`.
    juce::File preset (const juce::String& dir, const juce::String& fileName)
    {
        // The info name is the file name without its extension, so "One.op2" can be found as
        // preset "One".
        librarytest::Preset p;
        p.infoName = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();
        return librarytest::writePreset (outside.getFile(), dir, fileName, p);
    }

    // The default text is no real preset document. The drop still copies such a file by its
    // extension, as "Top.op2" below shows.
    juce::File file (const juce::File& dir, const juce::String& name, const juce::String& text = "<x/>")
    {
        auto f = dir.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    testsupport::TempFolder outside;
};

TEST_F (FolderDrop, TwoFoldersBecomeTwoBanksEachRescanned)
{
    auto a = preset ("Dropped A", "One.op2").getParentDirectory();
    // The upper-case ".OP2" extension is accepted too.
    auto b = preset ("Dropped B", "Two.OP2").getParentDirectory();
    librarytest::CodeLog log (lib());
    drop ({ a.getFullPathName(), b.getFullPathName() });

    EXPECT_TRUE (presetsFolder().getChildFile ("Dropped A/One.op2").existsAsFile());
    EXPECT_TRUE (presetsFolder().getChildFile ("Dropped B/Two.OP2").existsAsFile());
    EXPECT_TRUE (lib().getBankNames().contains ("Dropped A"));
    EXPECT_TRUE (lib().getBankNames().contains ("Dropped B"));
    EXPECT_TRUE (lib().presetNameExists ("One"));
    EXPECT_TRUE (lib().presetNameExists ("Two"));
    // Per folder: the name is listed (2), then the rebuild (1, 0).
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
    // The six original banks plus the two dropped ones.
    EXPECT_EQ (list().getNumRows(), 8);
}

TEST_F (FolderDrop, OnlyTopLevelPresetFilesAreCopiedAndAnEmptyFolderStillBecomesABank)
{
    auto a = folder ("Mixed");
    file (a, "Top.op2");
    file (a, "Old.opf");
    file (a, "readme.txt");
    file (a.getChildFile ("sub"), "Deep.op2");
    a.getChildFile ("sub").createDirectory();
    file (a.getChildFile ("sub"), "Deep.op2");
    auto empty = folder ("Empty");
    drop ({ a.getFullPathName(), empty.getFullPathName() });

    const auto bank = presetsFolder().getChildFile ("Mixed");
    EXPECT_TRUE (bank.getChildFile ("Top.op2").existsAsFile());
    // The ".opf" files count as preset files. Text files and sub-folders are not copied.
    EXPECT_TRUE (bank.getChildFile ("Old.opf").existsAsFile());
    EXPECT_FALSE (bank.getChildFile ("readme.txt").exists());
    EXPECT_FALSE (bank.getChildFile ("sub").exists());
    // A folder with nothing to copy still becomes an empty bank.
    EXPECT_TRUE (presetsFolder().getChildFile ("Empty").isDirectory());
    EXPECT_TRUE (lib().getBankNames().contains ("Empty"));
}

// What a drop leaves out is told where the user looks, with the reason: the
// entries not copied into the bank, or the dropped path that became none.
TEST_F (FolderDrop, WhatADropLeavesOutIsSaidInTheNotice)
{
    juce::StringArray notices;
    // Collects each notice the list shows, so the test can read its text.
    list().onNotice = [&] (const juce::String& text) { notices.add (text); };
    auto a = folder ("Mixed");
    file (a, "Top.op2");
    file (a, "readme.txt");
    a.getChildFile ("sub").createDirectory();
    auto plain = file (outside.getFile(), "plain.op2");
    {
        // Stderr is captured only to keep the drop's messages out of the test output.
        const librarytest::StderrCapture quiet;
        drop ({ a.getFullPathName(), plain.getFullPathName() });
    }

    ASSERT_EQ (notices.size(), 1);
    const auto lines = juce::StringArray::fromLines (notices[0]);
    // One header line, one line per left-out entry, and one line for the path that became no bank.
    // Top.op2 is copied, so the header counts 2 entries.
    ASSERT_EQ (lines.size(), 4) << notices[0];
    EXPECT_EQ (lines[0], "In the bank \"Mixed\", 2 dropped entries are not copied:");
    // The entries come in the order the folder lists them.
    const auto entries = lines[1] + "|" + lines[2];
    EXPECT_TRUE (entries.contains ("\"readme.txt\": not a preset file.")) << notices[0];
    EXPECT_TRUE (entries.contains ("\"sub\": sub-folders are not copied.")) << notices[0];
    EXPECT_EQ (lines[3], "Not taken as a bank: \"" + plain.getFullPathName() + "\": not a folder.");
    EXPECT_TRUE (presetsFolder().getChildFile ("Mixed/Top.op2").existsAsFile());

    // A drop that leaves nothing out says nothing.
    notices.clear();
    auto clean = folder ("Clean");
    file (clean, "One.op2");
    drop ({ clean.getFullPathName() });
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
}

// Dropping a folder that already is a bank leaves every file as it was but still rescans once,
// with one set of codes.
TEST_F (FolderDrop, AnOwnBankFolderCopiesNothingAndRescans)
{
    const auto own = presetsFolder().getChildFile ("B2");
    const auto before = librarytest::treeOf (presetsFolder());
    librarytest::CodeLog log (lib());
    drop ({ own.getFullPathName() });
    EXPECT_EQ (librarytest::treeOf (presetsFolder()), before);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
    EXPECT_EQ (lib().getBankNames().size(), 6);
}

TEST_F (FolderDrop, ASameNamedFileIsReplacedAndAFailedCopyKeepsTheOldBytes)
{
    const auto target = presetsFolder().getChildFile ("B1/P1.op2");
    // The dropped folder is named "B1" too, so it targets the existing bank and its same-named
    // file.
    auto dropped = preset ("B1", "P1.op2").getParentDirectory();
    {
        // While this guard is in scope, writes fail, and the old bytes of the target must survive
        // the failed copy.
        librarytest::FailingWrites failing;
        const auto old = target.loadFileAsString();
        drop ({ dropped.getFullPathName() });
        EXPECT_EQ (target.loadFileAsString(), old);
    }
    // With writes working again, the same drop replaces the file with the dropped bytes.
    drop ({ dropped.getFullPathName() });
    EXPECT_EQ (target.loadFileAsString(), dropped.getChildFile ("P1.op2").loadFileAsString());
}

TEST_F (FolderDrop, BadPathsAreSkippedWithOneLineEachAndCreateNothing)
{
    auto plainFile = file (outside.getFile(), "file.op2");
    auto tilde = folder ("~x");
    auto tab = folder ("a\tb");
    auto real = folder ("real");
    const auto link = outside.getFile().getChildFile ("linked");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    // Nine paths, each refused for its own reason: a plain file, a missing path, the root, a path
    // ending in "..", names with "~" or a tab, a symbolic link, a relative path and an empty
    // string.
    const juce::StringArray paths { plainFile.getFullPathName(), outside.getFile().getChildFile ("missing").getFullPathName(),
                                    "/", outside.getFile().getFullPathName() + "/..", tilde.getFullPathName(),
                                    tab.getFullPathName(), link.getFullPathName(), "relative/path", "" };
    const auto before = librarytest::treeOf (root.getFile());
    librarytest::CodeLog log (lib());
    std::string out;
    {
        librarytest::StderrCapture capture;
        drop (paths);
        out = capture.text();
    }
    EXPECT_EQ (librarytest::treeOf (root.getFile()), before);
    EXPECT_EQ (lib().getBankNames().size(), 6);
    EXPECT_TRUE (log.codes().empty());
    // One stderr line per refused path: 9 lines for 9 paths.
    EXPECT_EQ (juce::StringArray::fromLines (juce::String (out).trim()).size(), paths.size()) << out;
}

TEST_F (FolderDrop, BadItemsInsideAreSkippedAndTheOthersCopied)
{
    auto a = folder ("Items");
    file (a, "Good.op2");
    auto elsewhere = file (outside.getFile(), "target.op2");
    ASSERT_TRUE (elsewhere.createSymbolicLink (a.getChildFile ("Linked.op2"), true));
    a.getChildFile ("Folder.op2").createDirectory();
    // 2 << 20 is 2,097,152 zero bytes, a file refused for its size.
    juce::MemoryBlock big (2 << 20, true);
    a.getChildFile ("Big.op2").replaceWithData (big.getData(), big.getSize());
    file (a, "notes.txt");
    std::string out;
    {
        librarytest::StderrCapture capture;
        drop ({ a.getFullPathName() });
        out = capture.text();
    }
    const auto bank = presetsFolder().getChildFile ("Items");
    EXPECT_TRUE (bank.getChildFile ("Good.op2").existsAsFile());
    for (auto left : { "Linked.op2", "Folder.op2", "Big.op2", "notes.txt" })
    {
        EXPECT_FALSE (bank.getChildFile (left).exists()) << left;
        // Each left-out entry is named in what the drop writes to stderr.
        EXPECT_NE (out.find (left), std::string::npos) << left;
    }
}

// Dropped paths may be any bytes: one that is not UTF-8 is not taken (JUCE
// read the over-long slash in it as a slash and made a bank of the name
// after it), and inside a folder such names, pipes and links to devices are
// left out without blocking the drop.
TEST_F (FolderDrop, NamesThatAreNotUtf8AndThingsThatAreNoFilesAreLeftOut)
{
    const std::string overlong = "Bank \xc0\xaf" + std::string (200, 'a');
    const auto hostile = outside.getFile().getFullPathName().toStdString() + "/" + overlong;
    ASSERT_EQ (::mkdir (hostile.c_str(), 0755), 0);

    auto a = folder ("Hostile items");
    file (a, "Good.op2");
    const std::string inside = a.getFullPathName().toStdString() + "/";
    // Names inside the folder whose bytes are not UTF-8. A name the file system refuses is simply
    // not created.
    for (const std::string& name : { "\x80" + std::string (200, 'b') + ".op2", std::string ("x\xf0\x80\x80\x41.op2") })
        if (FILE* f = std::fopen ((inside + name).c_str(), "w"))
            std::fclose (f);
    // A pipe and a link to a device, each with a preset extension. Neither must block the drop or
    // be copied.
    ASSERT_EQ (::mkfifo ((inside + "Pipe.op2").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", (inside + "Zero.op2").c_str()), 0);

    const auto before = lib().getBankNames();
    {
        librarytest::StderrCapture capture;
        drop ({ juce::String (juce::CharPointer_UTF8 (hostile.c_str())), a.getFullPathName() });
    }
    const auto bank = presetsFolder().getChildFile ("Hostile items");
    juce::StringArray names;
    for (const auto& f : bank.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    // Of everything in the folder, only the well-formed file arrives.
    EXPECT_EQ (names, juce::StringArray { "Good.op2" });
    // Exactly one new bank: the folder of items. The path that is not UTF-8 adds none.
    EXPECT_EQ (lib().getBankNames().size(), before.size() + 1);
    EXPECT_TRUE (lib().getBankNames().contains ("Hostile items"));
    EXPECT_FALSE (presetsFolder().getChildFile (juce::String::repeatedString ("a", 200)).exists());
}

TEST_F (FolderDrop, AnUnwritablePresetsFolderCreatesNoBank)
{
    auto a = folder ("Locked");
    file (a, "One.op2");
    const auto before = lib().getBankNames();
    ::chmod (presetsFolder().getFullPathName().toRawUTF8(), 0555);
    // Root writes into a read-only folder: then the folder lies below a file.
    if (::geteuid() == 0)
        list().setPresetsFolder (file (outside.getFile(), "plain").getChildFile ("Presets"));
    std::string out;
    {
        librarytest::StderrCapture capture;
        drop ({ a.getFullPathName() });
        out = capture.text();
    }
    ::chmod (presetsFolder().getFullPathName().toRawUTF8(), 0755);
    EXPECT_FALSE (presetsFolder().getChildFile ("Locked").exists());
    // Also checks the folder the list uses, which differs from the fixture's when running as root.
    EXPECT_FALSE (list().getPresetsFolder().getChildFile ("Locked").exists());
    EXPECT_EQ (lib().getBankNames(), before);
    // The refused bank is named in stderr.
    EXPECT_NE (out.find ("Locked"), std::string::npos);
}

TEST_F (FolderDrop, TheCurrentPresetStaysCurrentAcrossTheRescan)
{
    // Loads a preset so there is a current one before the drop.
    ASSERT_EQ (lib().loadPreset (2), LoadResult::loaded);
    const auto name = lib().getCurrentPreset()->name;
    auto a = preset ("More", "Extra.op2").getParentDirectory();
    drop ({ a.getFullPathName() });
    ASSERT_NE (lib().getCurrentPreset(), nullptr);
    EXPECT_EQ (lib().getCurrentPreset()->name, name);
    // After the rescan, the current preset is still an entry of the library's list, not just an
    // entry with the same name.
    EXPECT_TRUE (lib().getPresets().contains (lib().getCurrentPreset()));
}

TEST_F (FolderDrop, NothingOutsideThePresetsFolderChanges)
{
    auto a = folder ("Outer");
    file (a, "One.op2");
    const auto homeBefore = librarytest::treeOf (guitest::dataHome());
    const auto rootBefore = librarytest::treeOf (root.getFile());
    drop ({ a.getFullPathName() });
    auto rootAfter = librarytest::treeOf (root.getFile());
    // The new bank folder and its one file are the only entries allowed to appear. The file's
    // lines start with its path and a space.
    rootAfter.removeString ("Presets/Outer");
    for (int i = rootAfter.size(); --i >= 0;)
        if (rootAfter[i].startsWith ("Presets/Outer/One.op2 "))
            rootAfter.remove (i);
    EXPECT_EQ (rootAfter, rootBefore);
    // Nothing under the data home changes either.
    EXPECT_EQ (librarytest::treeOf (guitest::dataHome()), homeBefore);
    EXPECT_TRUE (presetsFolder().getChildFile ("Outer/One.op2").existsAsFile());
}
} // namespace
} // namespace bank_list_test
