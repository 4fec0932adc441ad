/*
 * Tests the browser's dialogs (save as, delete preset, add bank, delete bank, save as subpreset)
 * through the host that plays the main panel. Each test writes preset files, opens the page, shows
 * a dialog over the host and drives it with the input driver. It then checks what the dialog says,
 * whether it is still among the host's overlays, the messages the host recorded, and the file tree
 * before and after. Table suites pair a case struct with a PrintTo and a name generator, so a
 * failure names its row. Dialogs shown this way belong to the host's overlays, and a close deletes
 * them, so a test must check isOpen before reading a dialog's fields.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "gui/browser/SaveAsSubPresetDialog.h"
#include "presets/PresetFiles.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dialog_test
{
namespace
{
using namespace browsertest;

// Adds to the page fixture the helpers every dialog test uses: showing over the host, clicking
// with message delivery, pressing that may close, and counting close requests.
struct Dialogs : PageFixture
{
    // Hands the new dialog to the host, which sizes it to the whole 1069 x 682 area, listens to it
    // and owns it. The returned reference is valid only while isOpen holds.
    template <typename Dialog>
    Dialog& show (Dialog* dialog)
    {
        host->show (dialog);
        return *dialog;
    }

    // Compares addresses only: the dialog may be deleted already.
    bool isOpen (BrowserDialog& dialog) { return host->overlays.contains (&dialog); }

    // Delivers the queued messages after the click, so a "close current window" or update message
    // sent by the dialog reaches the host before the test looks.
    void click (juce::Component& c) { input.click (c); deliver(); }
    // A press that may close the dialog: the driver delivers messages after
    // each event, so the release goes to the host, which covers the same area.
    void pressAt (juce::Component& dialog, int x, int y)
    {
        // The move, down and up are sent at the same point, so the press is read as a click at
        // that point and not as a drag.
        const juce::Point<float> p ((float) x, (float) y);
        input.move (dialog, p);
        input.down (dialog, p);
        input.up (*host, p);   // the dialog covers the host from (0, 0)
        // Lets the host handle any close message the press sent, so isOpen and overlays reflect it
        // at once.
        deliver();
    }

    // Picks out of everything the host recorded only the close requests. A test can then count
    // that one press outside asked exactly once.
    std::vector<std::string> closes() const
    {
        std::vector<std::string> out;
        for (const auto& m : host->messages)
            if (m == "close current window")
                out.push_back (m);
        return out;
    }
};

//==============================================================================
struct SaveAsCase
{
    const char* name;
    juce::StringArray banks;   // one preset "Warm" in the first, the current one
    juce::String typed;        // set into the name field; "<prefill>" keeps it
    // While true, a librarytest::FailingWrites lives for exactly the duration of the save press.
    bool failWrites;
    // Saves by Return in the note editor instead of clicking the save button.
    bool pressReturnInNote;
    // The expected message label text, checked only when the dialog stays open.
    juce::String message;
    juce::String written;      // relative to Presets, or empty
    // Whether the dialog is expected to be gone after the save.
    bool closes;
    // The current preset's tags (not shown in the dialog) carry the saved
    // file past what the library reads: the library refuses it.
    bool tooLarge = false;
};

// Lets gtest print a case by its name and not by its bytes.
void PrintTo (const SaveAsCase& c, std::ostream* os) { *os << c.name; }

// In every row the dialog prefills "Warm_2", since "Warm" is taken. With a "My Sounds" bank the
// file goes there; otherwise it goes to the first bank. Refused names leave the tree as it was,
// and an empty name leaves the dialog open with no message.
const SaveAsCase saveAsCases[] {
    { "prefilled_name_saves_into_my_sounds", { "B0", "My Sounds" }, "<prefill>", false, false, "", "My Sounds/Warm_2.op2", true },
    { "without_my_sounds_the_first_bank", { "B0", "Zed" }, "New", false, false, "", "B0/New.op2", true },
    { "name_in_use", { "B0" }, "Warm", false, false, "Name already in use", "", false },
    { "full_stop_refused_before_existence", { "B0" }, "Warm.", false, false, "Invalid character used", "", false },
    { "slash_refused", { "B0" }, "a/b", false, false, "Invalid character used", "", false },
    { "leading_tilde_is_an_ordinary_character", { "B0" }, "~x", false, false, "", "B0/~x.op2", true },
    { "control_character_refused_by_the_library", { "B0" }, "a\x01" "b", false, false, "Invalid character used", "", false },
    { "case_only_difference_accepted", { "B0" }, "warm", false, false, "", "B0/warm.op2", true },
    { "empty_name_ignored", { "B0" }, "", false, false, "", "", false },
    { "return_in_the_note_saves", { "B0" }, "Noted", false, true, "", "B0/Noted.op2", true },
    { "write_failure_keeps_the_dialog", { "B0" }, "Lost", true, false, "Not saved: input/output error", "", false },
    { "leading_and_trailing_spaces_kept", { "B0" }, " Sp ", false, false, "", "B0/ Sp .op2", true },
    { "too_large_for_the_library_says_so", { "B0" }, "Big", false, false, "The preset is too large to save", "", false, true },
};

// Joins the dialog fixture with the row parameter; it needs no members of its own.
struct SaveAs : Dialogs, ::testing::WithParamInterface<SaveAsCase>
{
};

TEST_P (SaveAs, SavesOrSaysWhy)
{
    const auto& c = GetParam();
    // The first bank gets the one preset "Warm", and the other banks are made as empty folders.
    write (c.banks[0], "Warm");
    for (int i = 1; i < c.banks.size(); ++i)
        presetsFolder().getChildFile (c.banks[i]).createDirectory();
    open();
    // A single tag of maxPresetFileSize characters is enough by itself to carry the saved file
    // past the library's limit.
    if (c.tooLarge)
        lib().getCurrentPreset()->tags = { juce::String::repeatedString ("t", (int) ZEKPresetManagerBase::maxPresetFileSize) };
    auto& dialog = show (new SaveAsDialog (&lib()));
    EXPECT_EQ (dialog.nameEditor.getText(), "Warm_2");
    // "<prefill>" is a marker meaning the prefilled name is kept as it is.
    if (c.typed != "<prefill>")
        dialog.nameEditor.setText (c.typed, false);
    // Taken before the save so that rows that must write nothing can compare the whole Presets
    // tree.
    const auto before = librarytest::treeOf (presetsFolder());
    {
        // The scope limits failing writes to the save press alone. It ends before the assertions,
        // which read files again.
        std::unique_ptr<librarytest::FailingWrites> failing;
        if (c.failWrites)
            failing = std::make_unique<librarytest::FailingWrites>();
        if (c.pressReturnInNote)
        {
            // Focus goes to the note editor first, so the Return key lands there and not in the
            // name field.
            dialog.noteEditor.grabKeyboardFocus();
            input.keyPress (dialog, juce::KeyPress (juce::KeyPress::returnKey));
            deliver();
        }
        else
        {
            click (dialog.saveButton);
        }
    }
    EXPECT_EQ (isOpen (dialog), ! c.closes);
    // A closed dialog is already deleted, so its label and editor are read only while it is still
    // an overlay.
    if (! c.closes && isOpen (dialog))
    {
        EXPECT_EQ (dialog.messageLabel.getText(), c.message);
        EXPECT_EQ (dialog.nameEditor.getText(), c.typed == "<prefill>" ? juce::String ("Warm_2") : c.typed);
    }
    if (c.written.isEmpty())
        EXPECT_EQ (librarytest::treeOf (presetsFolder()), before);
    else
        EXPECT_TRUE (presetsFolder().getChildFile (c.written).existsAsFile()) << c.written;
}

// Names each instance after its row, e.g. SaveAs/Table.name_in_use.
INSTANTIATE_TEST_SUITE_P (Table, SaveAs, ::testing::ValuesIn (saveAsCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Without a bank the dialog says why and writes nothing: no bank made yet,
// or the presets folder replaced by a file, which it names instead of asking
// for a bank.
struct BanklessRow
{
    const char* name;
    // Brings the library to a state with no bank after the page has opened.
    std::function<void (ZEKPresetManagerBase& library, const juce::File& presets)> arrange;
    const char* message;
};

const BanklessRow banklessRows[] {
    { "no bank made yet",
      [] (ZEKPresetManagerBase& library, const juce::File&)
      {
          // Walks its own StringArray built from the names, so deleting banks does not change the
          // list being walked.
          for (const auto& bank : juce::StringArray (library.getBankNames()))
              library.deleteBank (bank);
      },
      "Create a bank first" },
    { "the presets folder replaced by a file",
      [] (ZEKPresetManagerBase& library, const juce::File& presets)
      {
          // The folder is swapped for a plain file, then the library rescans and refilters so it
          // lists no bank either.
          presets.deleteRecursively();
          presets.replaceWithText ("in the way");
          library.clearAndRescan();
          library.updateFilteredList();
      },
      "\"Presets\" is a file, not a folder" },
};

struct SaveAsWithoutBank : Dialogs, ::testing::WithParamInterface<BanklessRow>
{
};

TEST_P (SaveAsWithoutBank, SaysWhyAndWritesNothing)
{
    const auto& row = GetParam();
    open();   // an empty library: a new preset, no bank
    row.arrange (lib(), presetsFolder());
    // Both arrangements must end with no bank listed, or the message checked below would not be
    // the one under test.
    ASSERT_TRUE (lib().getBankNames().isEmpty());
    auto& dialog = show (new SaveAsDialog (&lib()));
    dialog.nameEditor.setText ("Orphan", false);
    // The whole root is compared, not Presets, because Presets may be a file here.
    const auto before = librarytest::treeOf (root.getFile());
    click (dialog.saveButton);
    ASSERT_TRUE (isOpen (dialog));
    EXPECT_EQ (dialog.messageLabel.getText(), row.message);
    EXPECT_EQ (librarytest::treeOf (root.getFile()), before);
}

INSTANTIATE_TEST_SUITE_P (Table, SaveAsWithoutBank, ::testing::ValuesIn (banklessRows), testsupport::RowName());

// Thirty-three key presses into an emptied field leave 32 characters. The last press shows the
// limit and not a short count.
TEST_F (Dialogs, SaveAsFieldsTakeAtMost32Characters)
{
    write ("B0", "Warm");
    open();
    auto& dialog = show (new SaveAsDialog (&lib()));
    // The field starts with the prefill "Warm_2", so it is cleared before typing.
    dialog.nameEditor.setText ({}, false);
    dialog.nameEditor.grabKeyboardFocus();
    for (int i = 0; i < 33; ++i)
        input.keyPress (dialog, juce::KeyPress (0, {}, 'n'));
    EXPECT_EQ (dialog.nameEditor.getText().length(), 32);
}

// The dialog is built and sized directly, never shown or painted, so these bounds come from sizing
// alone.
TEST_F (Dialogs, SaveAsLayoutWithoutAnyPaint)
{
    write ("B0", "Warm");
    start();
    SaveAsDialog dialog (&lib());
    dialog.setBounds (0, 0, 1069, 682);
    EXPECT_EQ (dialog.nameEditor.getBounds(), juce::Rectangle<int> (406, 216, 256, 20));
    EXPECT_EQ (dialog.authorEditor.getBounds(), juce::Rectangle<int> (406, 276, 256, 20));
    EXPECT_EQ (dialog.bankCombo.getBounds(), juce::Rectangle<int> (406, 336, 256, 20));
    EXPECT_EQ (dialog.noteEditor.getBounds(), juce::Rectangle<int> (406, 396, 256, 43));
    // Save and cancel are each 114 wide with a 30 gap: 405 + 114 + 30 = 549.
    EXPECT_EQ (dialog.saveButton.getBounds(), juce::Rectangle<int> (405, 461, 114, 25));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (549, 461, 114, 25));
    EXPECT_EQ (dialog.messageLabel.getBounds(), juce::Rectangle<int> (378, 493, 312, 10));
}

//==============================================================================
TEST_F (Dialogs, APressOutsideClosesAndOnTheBoxFrameDoesNothing)
{
    write ("B0", "Warm");
    open();
    auto& dialog = show (new SaveAsDialog (&lib()));
    const auto before = librarytest::treeOf (presetsFolder());
    // Inside the box but on no control. The press must not count as outside.
    pressAt (dialog, 385, 180);   // the box's frame between the controls
    EXPECT_TRUE (isOpen (dialog));
    // x 378 is the box's threshold, and a press there already counts as outside.
    pressAt (dialog, 378, 300);   // on the threshold: outside
    EXPECT_EQ (host->overlays.size(), 0);
    // One outside press sends exactly one close request, and the overlay it closed is gone.
    EXPECT_EQ (closes().size(), 1u);
    EXPECT_EQ (librarytest::treeOf (presetsFolder()), before);
}

// A new preset has no file. Deleting it only drops it, and "Warm" becomes current again with the
// tree untouched.
TEST_F (Dialogs, DeletePresetOnANewPresetDropsItAndCloses)
{
    write ("B0", "Warm");
    open();
    lib().newPreset();
    ASSERT_TRUE (lib().isCurrentPresetNew());
    auto& dialog = show (new DeletePresetDialog (&editor));
    EXPECT_EQ (dialog.nameLabel.getText(), "untitled");
    const auto before = librarytest::treeOf (presetsFolder());
    click (dialog.okButton);
    EXPECT_EQ (host->overlays.size(), 0);
    EXPECT_FALSE (lib().isCurrentPresetNew());
    EXPECT_EQ (lib().getCurrentPreset()->name, "Warm");
    EXPECT_EQ (librarytest::treeOf (presetsFolder()), before);
}

TEST_F (Dialogs, DeletePresetDeletesTheFileAndAFailedDeleteChangesNothing)
{
    const auto warm = write ("B0", "Warm");
    const auto cold = write ("B0", "Cold");
    open();
    ASSERT_EQ (lib().getCurrentPreset()->name, "Cold");
    // The hook reports a failure for every delete. It is cleared straight after the click so that
    // the later delete really happens.
    presetfiles::setDeleteFailureHook ([] (const juce::File&) { return true; });
    auto& failing = show (new DeletePresetDialog (&editor));
    click (failing.okButton);
    presetfiles::setDeleteFailureHook (nullptr);
    EXPECT_TRUE (cold.existsAsFile());
    EXPECT_EQ (lib().getCurrentPreset()->name, "Cold");
    // It stays open and says why, in a box grown for it, until Cancel.
    ASSERT_TRUE (isOpen (failing));
    EXPECT_EQ (failing.messageLabel.getText(), "\"Cold\" could not be deleted: the system refused it.");
    // The message grows the box downward: y 440 is still inside it, y 450 is outside.
    EXPECT_TRUE (failing.isOutsideBox ({ 500, 450 }));
    EXPECT_FALSE (failing.isOutsideBox ({ 500, 440 }));
    click (failing.cancelButton);
    EXPECT_EQ (host->overlays.size(), 0);

    // A second dialog with no hook deletes "Cold", and the current preset moves on to "Warm".
    click (show (new DeletePresetDialog (&editor)).okButton);
    EXPECT_FALSE (cold.exists());
    EXPECT_TRUE (warm.existsAsFile());
    EXPECT_EQ (lib().getCurrentPreset()->name, "Warm");
}

//==============================================================================
struct AddBankCase
{
    const char* name;
    juce::String typed;
    juce::String message;
    bool created;
};

void PrintTo (const AddBankCase& c, std::ostream* os) { *os << c.name; }

// "Stray" is a folder the library does not list, yet its name is refused as in use just like the
// listed "B0".
const AddBankCase addBankCases[] {
    { "new_name_creates_and_updates", "Fresh", "", true },
    { "empty_ignored", "", "", false },
    { "dots_refused", "..", "Invalid character used", false },
    { "comma_refused", "a,b", "Invalid character used", false },
    { "leading_tilde_is_an_ordinary_character", "~x", "", true },
    { "listed_bank_in_use", "B0", "Name already in use", false },
    { "unlisted_folder_in_use", "Stray", "Name already in use", false },
};

struct AddBank : Dialogs, ::testing::WithParamInterface<AddBankCase>
{
};

TEST_P (AddBank, CreatesOrSaysWhy)
{
    const auto& c = GetParam();
    write ("B0", "Warm");
    open();
    // Made after open, so the library has not listed it.
    presetsFolder().getChildFile ("Stray").createDirectory();
    auto& dialog = show (new AddBankDialog (&lib()));
    EXPECT_EQ (dialog.nameEditor.getText(), "");
    dialog.nameEditor.setText (c.typed, false);
    const auto banksBefore = lib().getBankNames();
    click (dialog.okButton);
    if (c.created)
    {
        EXPECT_EQ (host->overlays.size(), 0);
        EXPECT_TRUE (juce::File (presetsFolder().getFullPathName() + "/" + c.typed).isDirectory());
        EXPECT_TRUE (lib().getBankNames().contains (c.typed));
        // The order matters: the update goes first so the host can relay it to the page before the
        // dialog closes.
        EXPECT_EQ (host->messages, (std::vector<std::string> { "update bank folder", "close current window" }));
        // The page's bank list has taken the relayed update and matches the library.
        EXPECT_EQ (page().getBankList().getNumRows(), lib().getBankNames().size());
    }
    else
    {
        ASSERT_TRUE (isOpen (dialog));
        EXPECT_EQ (dialog.messageLabel.getText(), c.message);
        EXPECT_EQ (lib().getBankNames(), banksBefore);
        // A refused name sends no message at all, not even a close.
        EXPECT_TRUE (host->messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AddBank, ::testing::ValuesIn (addBankCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The bank folder cannot be made: the dialog names the real cause and
// stays open; no bank is listed or made. The troubles are real (see
// testsupport::ReadOnlyFolder for a read-only folder as root).
struct NoBankFolderRow
{
    const char* name;
    std::function<void (const juce::File& presets)> arrange;
    bool readOnlyPresets;
    const char* message;
};

// Each row names the real cause, and the read-only row uses a real permission change, not a hook.
const NoBankFolderRow noBankFolderRows[] {
    { "read-only presets folder", nullptr, true, "The folder \"Presets\" is read-only" },
    { "a file where the bank goes", [] (const juce::File& presets) { presets.getChildFile ("Locked").replaceWithText ("in the way"); },
      false, "\"Locked\" is a file, not a folder" },
    { "the presets folder replaced by a file",
      [] (const juce::File& presets) { presets.deleteRecursively(); presets.replaceWithText ("in the way"); },
      false, "\"Presets\" is a file, not a folder" },
};

struct AddBankWithoutFolder : Dialogs, ::testing::WithParamInterface<NoBankFolderRow>
{
};

TEST_P (AddBankWithoutFolder, SaysTheCauseAndMakesNothing)
{
    const auto& row = GetParam();
    write ("B0", "Warm");
    open();
    auto& dialog = show (new AddBankDialog (&lib()));
    // The name is typed before the trouble is arranged, so the dialog only meets it on OK.
    dialog.nameEditor.setText ("Locked", false);
    if (row.arrange)
        row.arrange (presetsFolder());
    const auto banks = lib().getBankNames();
    {
        // Held in a scope so the folder becomes writable again before the assertions and the
        // teardown.
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        if (row.readOnlyPresets)
        {
            readOnly.emplace (presetsFolder());
            // Where the system cannot make a real read-only folder, the row is skipped rather than
            // passed.
            if (! readOnly->isReal())
                GTEST_SKIP() << "no read-only folder here: " << readOnly->whyNot();
        }
        click (dialog.okButton);
    }
    ASSERT_TRUE (isOpen (dialog));
    EXPECT_EQ (dialog.messageLabel.getText(), row.message);
    EXPECT_EQ (lib().getBankNames(), banks);
    EXPECT_FALSE (presetsFolder().getChildFile ("Locked").isDirectory());
}

INSTANTIATE_TEST_SUITE_P (Table, AddBankWithoutFolder, ::testing::ValuesIn (noBankFolderRows), testsupport::RowName());

TEST_F (Dialogs, AddBankReturnCreatesAndLayoutStandsWithoutPaint)
{
    write ("B0", "Warm");
    open();
    auto& dialog = show (new AddBankDialog (&lib()));
    EXPECT_EQ (dialog.nameEditor.getBounds(), juce::Rectangle<int> (406, 326, 256, 16));
    EXPECT_EQ (dialog.okButton.getBounds(), juce::Rectangle<int> (405, 357, 114, 25));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (549, 357, 114, 25));
    EXPECT_EQ (dialog.messageLabel.getBounds(), juce::Rectangle<int> (367, 386, 333, 15));
    // Focus is checked only after the queued messages are delivered.
    deliver();
    EXPECT_TRUE (dialog.nameEditor.hasKeyboardFocus (false));
    for (auto ch : juce::String ("Typed"))
        input.keyPress (dialog, juce::KeyPress (0, {}, ch));
    input.keyPress (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    deliver();
    EXPECT_TRUE (presetsFolder().getChildFile ("Typed").isDirectory());
    EXPECT_EQ (host->overlays.size(), 0);
}

//==============================================================================
struct DeleteBanksCase
{
    const char* name;
    juce::StringArray names;
    int boxHeight;
    int buttonY;
    // With the box top, e.g. one bank: the box starts at 276, and the bottom edge 276 + 129 gives
    // 406 as the first closing y below.
    int closesAtOrAbove;   // the largest y that closes above the box
    int closesAtOrBelow;   // the smallest y that closes below it
    const char* prompt;
};

void PrintTo (const DeleteBanksCase& c, std::ostream* os) { *os << c.name; }

// Heights and offsets step by 15 per name. One name gives 129 and 357, three give 129 + 30 = 159
// and 357 + 15 = 372, and no names give 114 and 350.
const DeleteBanksCase deleteBanksCases[] {
    { "one_bank", { "B1" }, 129, 357, 276, 406, "Delete the selected bank?" },
    // Centred: the box grows 15 up and 15 down, the buttons sit 30 lower in it.
    { "three_banks", { "B0", "B1", "B2" }, 159, 372, 261, 421, "Delete the selected banks?" },
    // No names: 15 less than for one, the box from 284 to 398 and the buttons
    // 66 below its top.
    { "no_names", {}, 114, 350, 284, 399, "Delete the selected bank?" },
};

struct DeleteBanks : Dialogs, ::testing::WithParamInterface<DeleteBanksCase>
{
};

TEST_P (DeleteBanks, BoxGrowsWithTheListAndOkDeletesExactlyThose)
{
    const auto& c = GetParam();
    for (auto bank : { "B0", "B1", "B2", "B3" })
        write (bank, juce::String ("In ") + bank);
    open();
    auto& dialog = show (new DeleteBankDialog (&lib(), c.names));
    EXPECT_EQ ((int) dialog.boxHeight(), c.boxHeight);
    EXPECT_EQ (dialog.okButton.getBounds(), juce::Rectangle<int> (405, c.buttonY, 114, 25));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (549, c.buttonY, 114, 25));
    EXPECT_EQ (dialog.getPrompt(), c.prompt);
    // Buttons sit 81 below the box top for one name, plus 15 per extra name. With no names the
    // size of -1 gives 66, so 350 - 66 = 284.
    EXPECT_EQ (c.buttonY - (int) dialog.boxTop(), 81 + 15 * (c.names.size() - 1));

    // One pixel inside the top and bottom edges, and at x 369 on the left, a press must leave the
    // dialog open.
    pressAt (dialog, 500, c.closesAtOrAbove + 1);
    pressAt (dialog, 500, c.closesAtOrBelow - 1);
    pressAt (dialog, 369, 300);
    EXPECT_TRUE (isOpen (dialog));
    click (dialog.okButton);
    // One OK sends the bank update, the preset update and the close, in that order, and the banks
    // named in the row are the only folders removed.
    EXPECT_EQ (host->messages, (std::vector<std::string> { "update bank folder", "update preset folder", "close current window" }));
    for (auto bank : { "B0", "B1", "B2", "B3" })
        EXPECT_EQ (presetsFolder().getChildFile (bank).exists(), ! c.names.contains (bank)) << bank;
    // Four banks were written, so the page lists four minus the deleted ones, through the relayed
    // update.
    EXPECT_EQ (page().getBankList().getNumRows(), 4 - c.names.size());

    // Each edge y gets a fresh dialog because a press exactly there closes it.
    for (int y : { c.closesAtOrAbove, c.closesAtOrBelow })
    {
        auto& again = show (new DeleteBankDialog (&lib(), c.names));
        pressAt (again, 500, y);
        EXPECT_FALSE (isOpen (again)) << y;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DeleteBanks, ::testing::ValuesIn (deleteBanksCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct SubPreset : Dialogs
{
    // Two snapshots are saved before each test: "Mine" from slot 11's first alternative and
    // "Theirs" from its second.
    void SetUp() override
    {
        write ("B0", "Warm");
        open();
        ASSERT_EQ (lib().saveSnapshot (envelope(), "Mine"), SnapshotResult::saved);
        ASSERT_EQ (lib().saveSnapshot (lfo(), "Theirs"), SnapshotResult::saved);
    }

    ModuleAlternative& envelope() { return *lib().getSlotModel (11)->alternatives[0]; }
    ModuleAlternative& lfo() { return *lib().getSlotModel (11)->alternatives[1]; }
    // Snapshot files live under the root as SubPresets/<name>.oxf.
    juce::File snapshot (const juce::String& name) { return root.getFile().getChildFile ("SubPresets/" + name + ".oxf"); }

    // Every dialog here saves the first alternative of slot 11, with the name field set to the
    // given text.
    SaveAsSubPresetDialog& dialog (const juce::String& typed)
    {
        auto& d = show (new SaveAsSubPresetDialog (&editor, envelope()));
        d.nameEditor.setText (typed, false);
        return d;
    }
};

TEST_F (SubPreset, ANewNameSavesAndCloses)
{
    auto& d = dialog ("Fresh");
    EXPECT_EQ (d.actionButton.getName(), "Save");
    EXPECT_EQ (d.promptLabel.getText(), "Enter new subpreset name");
    click (d.actionButton);
    EXPECT_FALSE (isOpen (d));
    EXPECT_TRUE (snapshot ("Fresh").existsAsFile());
}

TEST_F (SubPreset, ASameTypeNameAsksToOverwriteWhichSavesTheNameTypedBefore)
{
    const auto before = snapshot ("Mine").loadFileAsString();
    // The parameter changes after "Mine" was saved, so a real overwrite changes the file's
    // contents.
    library->library.set (librarytest::attackParameter, 0.9f);
    deliver();
    auto& d = dialog ("Mine");
    click (d.actionButton);
    ASSERT_TRUE (isOpen (d));
    EXPECT_TRUE (d.isOverwriteMode());
    EXPECT_FALSE (d.nameEditor.isVisible());
    EXPECT_EQ (d.actionButton.getName(), "Overwrite");
    EXPECT_EQ (d.actionButton.getButtonText(), "Overwrite");
    EXPECT_EQ (d.promptLabel.getText(), "Overwrite existing subpreset?");
    // The first press only switches to overwrite mode and writes nothing.
    EXPECT_EQ (snapshot ("Mine").loadFileAsString(), before);
    // Changing the hidden field and setting it back shows that the overwrite goes to "Mine", and
    // "Changed" never becomes a file.
    d.nameEditor.setText ("Changed", false);   // hidden: nobody can type there now
    d.nameEditor.setText ("Mine", false);
    click (d.actionButton);
    EXPECT_FALSE (isOpen (d));
    EXPECT_NE (snapshot ("Mine").loadFileAsString(), before);
    EXPECT_FALSE (snapshot ("Changed").exists());
}

struct SubPresetCase
{
    const char* name;
    juce::String typed;
    juce::String message;
    juce::String saved;   // the snapshot file written, or empty
};

void PrintTo (const SubPresetCase& c, std::ostream* os) { *os << c.name; }

// "Theirs" belongs to the other alternative and is refused rather than offered for overwrite.
// "mine" differs only in case and saves a new file.
const SubPresetCase subPresetCases[] {
    { "other_types_name_in_use", "Theirs", "Name already in use", "" },
    { "case_only_difference_saves", "mine", "", "mine" },
    { "full_stop_refused", "a.b", "Invalid character used", "" },
    { "leading_tilde_is_an_ordinary_character", "~x", "", "~x" },
    { "empty_ignored", "", "", "" },
};

struct SubPresetTable : SubPreset, ::testing::WithParamInterface<SubPresetCase>
{
};

TEST_P (SubPresetTable, SavesOrSaysWhy)
{
    const auto& c = GetParam();
    const auto before = librarytest::treeOf (root.getFile().getChildFile ("SubPresets"));
    auto& d = dialog (c.typed);
    click (d.actionButton);
    if (c.saved.isNotEmpty())
    {
        EXPECT_FALSE (isOpen (d));
        EXPECT_TRUE (snapshot (c.saved).existsAsFile());
    }
    else
    {
        ASSERT_TRUE (isOpen (d));
        // A refused or empty name never switches the dialog into overwrite mode.
        EXPECT_FALSE (d.isOverwriteMode());
        EXPECT_EQ (d.messageLabel.getText(), c.message);
        EXPECT_EQ (librarytest::treeOf (root.getFile().getChildFile ("SubPresets")), before);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SubPresetTable, ::testing::ValuesIn (subPresetCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SubPreset, WithTheStandInLibraryNothingIsSaved)
{
    // With no preset library on the editor interface, the dialog reports a plain failure and
    // writes nothing.
    editor.presetLibrary = nullptr;
    auto& d = dialog ("Fresh");
    click (d.actionButton);
    EXPECT_TRUE (isOpen (d));
    EXPECT_EQ (d.messageLabel.getText(), "Subpreset could not be saved");
    EXPECT_FALSE (snapshot ("Fresh").exists());
}

// A snapshot the system will not write says why, as "save as" does.
TEST_F (SubPreset, AFailedWriteSaysWhy)
{
    const auto before = librarytest::treeOf (root.getFile().getChildFile ("SubPresets"));
    {
        auto& d = dialog ("Fresh");
        // Scoped to the block, so the folder is writable again before the tree comparison below.
        const testsupport::ReadOnlyFolder readOnly (root.getFile().getChildFile ("SubPresets"));
        if (! readOnly.isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
        click (d.actionButton);
        ASSERT_TRUE (isOpen (d));
        EXPECT_EQ (d.messageLabel.getText(), "Not saved: the snapshots folder is read-only");
    }
    EXPECT_EQ (librarytest::treeOf (root.getFile().getChildFile ("SubPresets")), before);

    // A directory named "Folder.oxf" stands where the snapshot file would go.
    ASSERT_TRUE (snapshot ("Folder").createDirectory().wasOk());
    auto& d = dialog ("Folder");
    click (d.actionButton);
    ASSERT_TRUE (isOpen (d));
    EXPECT_EQ (d.messageLabel.getText(), "Not saved: a folder of that name stands in the snapshots folder");
}

TEST_F (SubPreset, APressOutsideInOverwriteModeClosesWithoutSaving)
{
    const auto before = librarytest::treeOf (root.getFile().getChildFile ("SubPresets"));
    auto& d = dialog ("Mine");
    // Overwrite mode is set directly, without a first press on the action button.
    d.setOverwriteMode (true);
    // y 290 lies on the box's frame and keeps the dialog open, while y 275 above it closes it.
    pressAt (d, 400, 290);   // the box's frame
    EXPECT_TRUE (isOpen (d));
    pressAt (d, 400, 275);
    EXPECT_FALSE (isOpen (d));
    EXPECT_EQ (librarytest::treeOf (root.getFile().getChildFile ("SubPresets")), before);
}

TEST_F (SubPreset, LayoutWithoutAnyPaint)
{
    SaveAsSubPresetDialog d (&editor, envelope());
    d.setBounds (0, 0, 1069, 682);
    EXPECT_EQ (d.promptLabel.getBounds(), juce::Rectangle<int> (368, 302, 333, 15));
    EXPECT_EQ (d.nameEditor.getBounds(), juce::Rectangle<int> (407, 327, 256, 16));
    EXPECT_EQ (d.actionButton.getBounds(), juce::Rectangle<int> (405, 358, 114, 25));
    EXPECT_EQ (d.cancelButton.getBounds(), juce::Rectangle<int> (549, 358, 114, 25));
    EXPECT_EQ (d.messageLabel.getBounds(), juce::Rectangle<int> (368, 387, 333, 15));
    // The component names, not the shown texts, are "name:" and "info".
    EXPECT_EQ (d.promptLabel.getName(), "name:");
    EXPECT_EQ (d.messageLabel.getName(), "info");
}
} // namespace
} // namespace dialog_test
