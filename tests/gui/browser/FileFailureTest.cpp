// A star, a load or a delete in the browser that could not do its work on
// the preset's file, through the real page and the real mouse: the window
// says so, naming the preset and the cause, and the list keeps showing what
// the files are. The troubles are real: a read-only bank (see
// testsupport::ReadOnlyFolder for how, also as root) and a file deleted
// behind the browser's back.
#include "tests/gui/browser/BrowserTestSupport.h"

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"

#include <algorithm>
#include <optional>

namespace file_failure_test
{
namespace
{
using namespace browsertest;

enum class Action
{
    star,           // the star of the row of "Beta"
    clickRow,       // a click on that row beside the star
    deleteCurrent   // "Beta" loaded, then "-" and OK
};

enum class Trouble
{
    readOnlyBank,
    fileGone
};

struct Row
{
    const char* name;
    Action action;
    Trouble trouble;
    juce::String listNotice;       // what the list says (empty: nothing)
    juce::String dialogMessage;    // what the delete dialog says while it stays open
    bool rowStays;
    juce::String currentAfter;
    int stderrLines;
};

void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }

const Row rows[] = {
    { "star in a read-only bank", Action::star, Trouble::readOnlyBank,
      "The star of \"Beta\" is not saved: the bank \"B0\" is read-only.", {}, true, "Alpha", 1 },
    { "star of a file deleted meanwhile", Action::star, Trouble::fileGone,
      "\"Beta\" is taken off the list: its file is gone.", {}, false, "Alpha", 1 },
    { "click on a file deleted meanwhile", Action::clickRow, Trouble::fileGone,
      "\"Beta\" is taken off the list: its file is gone.", {}, false, "Alpha", 1 },
    { "delete in a read-only bank", Action::deleteCurrent, Trouble::readOnlyBank,
      {}, "\"Beta\" could not be deleted: the bank \"B0\" is read-only.", true, "Beta", 1 },
    // What the delete asked for is done: the row goes, the first preset is loaded.
    { "delete of a file deleted meanwhile", Action::deleteCurrent, Trouble::fileGone,
      {}, {}, false, "Alpha", 0 },
};

struct FileFailure : PageFixture, ::testing::WithParamInterface<Row>
{
    ZEKPresetListBox& list() { return page().getPresetList(); }

    ZEK_PresetListBoxComponent& rowComponent (int row)
    {
        auto* c = dynamic_cast<ZEK_PresetListBoxComponent*> (list().getComponentForRowNumber (row));
        EXPECT_NE (c, nullptr) << row;
        return *c;
    }

    void clickRow (int row) { input.click (rowComponent (row), { 60.0f, 11.0f }); deliver(); }
    void clickStar (int row) { input.click (rowComponent (row).star); deliver(); }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (int i = 0; i < lib().getNumFilteredPresets(); ++i)
            names.add (lib().getFilteredPreset (i)->name);
        return names;
    }

    DeletePresetDialog* deleteDialog() { return dynamic_cast<DeletePresetDialog*> (host->topOverlay()); }

    static int linesOf (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }
};

TEST_P (FileFailure, TheWindowSaysWhatFailedAndTheListShowsTheFilesAsTheyAre)
{
    const auto& row = GetParam();
    for (auto n : { "Alpha", "Beta", "Gamma" })
        write ("B0", n);
    const auto beta = presetsFolder().getChildFile ("B0/Beta.op2");
    open();
    ASSERT_EQ (lib().getCurrentPreset()->name, "Alpha");
    // The row of the current preset selected, as after any click.
    clickRow (row.action == Action::deleteCurrent ? 1 : 0);

    std::optional<testsupport::ReadOnlyFolder> readOnly;
    if (row.trouble == Trouble::readOnlyBank)
    {
        readOnly.emplace (presetsFolder().getChildFile ("B0"));
        if (! readOnly->isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly->whyNot();
    }
    else
    {
        ASSERT_TRUE (beta.deleteFile());
    }
    const auto bytes = beta.existsAsFile() ? beta.loadFileAsString() : juce::String();

    auto* const focusedBefore = juce::Component::getCurrentlyFocusedComponent();
    testsupport::StderrCapture errors;
    switch (row.action)
    {
        case Action::star: clickStar (1); break;
        case Action::clickRow: clickRow (1); break;
        case Action::deleteCurrent:
            input.click (page().getInfoPanel().deleteButton);
            deliver();
            ASSERT_NE (deleteDialog(), nullptr);
            input.click (deleteDialog()->okButton);
            deliver();
            break;
    }
    const auto text = errors.text();
    readOnly.reset();

    EXPECT_EQ (linesOf (text), row.stderrLines) << text;
    // The computer keys still go where they went: the clicks moved no focus.
    if (row.action != Action::deleteCurrent)
    {
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), focusedBefore);
        EXPECT_FALSE (list().hasKeyboardFocus (true));
    }
    EXPECT_EQ (list().getNoticeText(), row.listNotice);
    if (row.listNotice.isNotEmpty())
    {
        EXPECT_TRUE (list().getLocalBounds().contains (list().getNoticeBounds())) << list().getNoticeBounds().toString();
    }

    if (row.action == Action::deleteCurrent)
    {
        if (row.dialogMessage.isEmpty())
        {
            EXPECT_EQ (host->topOverlay(), nullptr);
        }
        else
        {
            ASSERT_NE (deleteDialog(), nullptr) << "the dialog stays open";
            EXPECT_EQ (deleteDialog()->messageLabel.getText(), row.dialogMessage);
        }
    }

    EXPECT_EQ (listedNames().contains ("Beta"), row.rowStays) << listedNames().joinIntoString ("|");
    EXPECT_EQ (list().getModel()->getNumRows(), lib().getNumFilteredPresets());
    EXPECT_EQ (lib().getCurrentPreset()->name, row.currentAfter);
    EXPECT_EQ (list().getSelectedRow(), lib().getCurrentFilteredIndex());
    if (row.rowStays)
    {
        // The file and its record are as they were: no star, no tag.
        EXPECT_EQ (beta.loadFileAsString(), bytes);
        auto* record = lib().getFilteredPreset (listedNames().indexOf ("Beta"));
        ASSERT_NE (record, nullptr);
        EXPECT_TRUE (record->tags.isEmpty());
        EXPECT_EQ (rowComponent (1).star.icon.colour, ZEK_PresetListBoxComponent::plainTint);
    }
    else
    {
        EXPECT_FALSE (beta.exists());
    }
}

INSTANTIATE_TEST_SUITE_P (Table, FileFailure, ::testing::ValuesIn (rows), testsupport::RowName());

// The notice stays until the next press in the list; a press on the notice
// only closes it, a press on a row closes it and loads that row.
TEST_F (FileFailure, TheNoticeGoesAtTheNextPressInTheList)
{
    for (auto n : { "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8" })
        write ("B0", n);
    open();
    ASSERT_TRUE (presetsFolder().getChildFile ("B0/A2.op2").deleteFile());
    clickRow (1);
    ASSERT_TRUE (list().isNoticeShowing());
    const auto noticeArea = list().getNoticeBounds();

    // A press on the notice, above some row: nothing is loaded.
    const auto current = lib().getCurrentPreset()->name;
    input.click (list(), noticeArea.getCentre().toFloat());
    deliver();
    EXPECT_FALSE (list().isNoticeShowing());
    EXPECT_EQ (lib().getCurrentPreset()->name, current);

    ASSERT_TRUE (presetsFolder().getChildFile ("B0/A3.op2").deleteFile());
    clickRow (1);   // A3 now
    ASSERT_TRUE (list().isNoticeShowing());
    clickRow (2);
    EXPECT_FALSE (list().isNoticeShowing());
    EXPECT_EQ (lib().getCurrentPreset()->name, "A5");
}

// A load that fails for another reason than a file that is gone keeps the
// row and says why; the selection goes back to the preset that sounds.
TEST_F (FileFailure, AFileThatHoldsNoPresetIsNamedAndKept)
{
    for (auto n : { "Alpha", "Beta" })
        write ("B0", n);
    open();
    ASSERT_TRUE (presetsFolder().getChildFile ("B0/Beta.op2").replaceWithText ("not a preset"));
    testsupport::StderrCapture errors;
    clickRow (1);
    EXPECT_EQ (linesOf (errors.text()), 1) << errors.text();
    EXPECT_EQ (list().getNoticeText(), "\"Beta\" could not be loaded: its file holds no preset.");
    EXPECT_EQ (listedNames(), (juce::StringArray { "Alpha", "Beta" }));
    EXPECT_EQ (lib().getCurrentPreset()->name, "Alpha");
    EXPECT_EQ (list().getSelectedRow(), 0);
}
} // namespace
} // namespace file_failure_test
