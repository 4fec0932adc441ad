/*
 * Drives the preset browser page through its fixture and checks what each action leaves behind. A
 * test writes banks and presets to the presets folder, opens the page, then clicks, types or calls
 * the page's action callback. It then checks the library state, the host's recorded messages, the
 * top overlay or the folders on disk. Most steps call deliver() after input, so queued
 * notifications reach the page and library before the checks run. The fixture adds helpers that
 * reach a bank row by index and find a button by its component name.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "presets/ZEKPresetManagerBase.h"

namespace preset_browser_page_test
{
namespace
{
using namespace browsertest;

struct BrowserPage : PageFixture
{
    // Banks B0..B5 with one preset each, named after the bank.
    void writeBanks (int count = 6)
    {
        // For count 3 this writes banks B0, B1 and B2, holding presets P0, P1 and P2.
        for (int i = 0; i < count; ++i)
            write ("B" + juce::String (i), "P" + juce::String (i));
    }

    FolderListBoxRowComponent& bankRow (int row) { return *page().getBankList().getViewport().getRow (row); }

    juce::Button& button (const juce::String& name)
    {
        auto* b = find<juce::Button> (page(), name);
        EXPECT_NE (b, nullptr) << name;
        return *b;
    }
};

TEST_F (BrowserPage, ChildrenStandWhereThePageLaysThemOut)
{
    writeBanks (2);
    auto& p = open();
    struct Row { const char* name; juce::Rectangle<int> bounds; };
    // Children are looked up by component name with bounds in page coordinates. Each must also be
    // a direct child of the page, not nested in a sub-panel.
    const Row rows[] {
        { "Preset Folders List Box", { 10, 9, 247, 162 } },
        { "new bank", { 9, 177, 25, 25 } },
        { "delete bank", { 39, 177, 25, 25 } },
        { "Preset List Box", { 532, 39, 264, 157 } },
    };
    for (const auto& row : rows)
    {
        auto* child = find (p, row.name);
        ASSERT_NE (child, nullptr) << row.name;
        EXPECT_EQ (child->getBounds(), row.bounds) << row.name;
        EXPECT_EQ (child->getParentComponent(), &p) << row.name;
    }
    EXPECT_EQ (p.getSelector().getBounds(), juce::Rectangle<int> (266, 8, 270, 198));
    EXPECT_EQ (p.getSearchField().getBounds(), juce::Rectangle<int> (545, 8, 250, 22));
    EXPECT_EQ (p.getInfoPanel().getBounds(), juce::Rectangle<int> (807, 8, 245, 188));
    EXPECT_EQ (p.getBankList().getRowHeight(), 20);
    EXPECT_EQ (p.getPresetList().getRowHeight(), 22);
    // The info panel's children are placed without any paint having run.
    EXPECT_EQ (p.getInfoPanel().noteField.getBounds(), juce::Rectangle<int> (70, 65, 156, 64));
    EXPECT_EQ (p.getInfoPanel().characteristicsToggle.getBounds(), juce::Rectangle<int> (137, 168, 99, 17));
    EXPECT_EQ (p.getInfoPanel().deleteButton.getBounds(), juce::Rectangle<int> (3, 163, 25, 25));
}

TEST_F (BrowserPage, PaintsItsBackgroundAndTheColumnLines)
{
    writeBanks (1);
    auto& p = open();
    const auto image = guitest::snapshot (p);
    // Samples inside the panels read the page background. Samples at x 266, 356, 446 and 802, and
    // at 536 near the top, read the black column lines.
    EXPECT_TRUE (guitest::pixelIs (image, 150, 190, juce::Colour (0xFF242424)));
    EXPECT_TRUE (guitest::pixelIs (image, 1040, 195, juce::Colour (0xFF242424)));
    for (int x : { 266, 356, 446, 802 })
        EXPECT_TRUE (guitest::pixelIs (image, x, 190, juce::Colour (0xFF000000))) << x;
    EXPECT_TRUE (guitest::pixelIs (image, 536, 20, juce::Colour (0xFF000000)));
    EXPECT_TRUE (guitest::pixelIs (image, 802, 5, juce::Colour (0xFF000000)));
    // The lines stop 5 from the top and the bottom.
    EXPECT_TRUE (guitest::pixelIs (image, 802, 4, juce::Colour (0xFF242424)));
    EXPECT_TRUE (guitest::pixelIs (image, 802, 197, juce::Colour (0xFF242424)));
}

TEST_F (BrowserPage, DeleteBankSendsTheSelectedNamesInRowOrderAndKeepsThemAsAList)
{
    writeBanks();
    open();
    // Clicks in the order 4, 1, 2 select three banks, and the library keeps the bank filters in
    // click order.
    for (int row : { 4, 1, 2 })
        input.click (bankRow (row), { 30.0f, 10.0f });
    deliver();
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B4", "B1", "B2" }));

    input.click (button ("delete bank"));
    deliver();
    ASSERT_FALSE (host->messages.empty());
    // The message, the pending list and the dialog all hold row order (B1, B2, B4), not click
    // order. The message joins the names with commas after a colon.
    EXPECT_EQ (host->messages.back(), "open delete bank window:B1,B2,B4");
    EXPECT_EQ (page().getPendingBankDeletion(), (juce::StringArray { "B1", "B2", "B4" }));
    auto* dialog = dynamic_cast<DeleteBankDialog*> (host->topOverlay());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->names, (juce::StringArray { "B1", "B2", "B4" }));
}

TEST_F (BrowserPage, DeleteBankWithoutSelectionSendsNothing)
{
    writeBanks (2);
    open();
    input.click (button ("delete bank"));
    deliver();
    EXPECT_TRUE (host->messages.empty());
    EXPECT_EQ (host->topOverlay(), nullptr);
}

TEST_F (BrowserPage, BankNamesWithCommaAndColonAreDeletedExactly)
{
    // Bank names containing a comma and a colon sit beside banks named after their parts. Deleting
    // by split names would remove a, b or x instead.
    write ("a,b", "one");
    write ("a", "two");
    write ("b", "three");
    write ("x:y", "four");
    write ("x", "five");
    open();
    const auto& names = lib().getBankNames();
    input.click (bankRow (names.indexOf ("a,b")), { 30.0f, 10.0f });
    input.click (bankRow (names.indexOf ("x:y")), { 30.0f, 10.0f });
    input.click (button ("delete bank"));
    deliver();
    auto* dialog = host->topOverlay();
    ASSERT_NE (dialog, nullptr);
    input.click (*find<juce::Button> (*dialog, "OK"));
    deliver();

    // Only the two selected folders are gone. The folders a, b and x remain, the library lists
    // exactly those three, and the bank list shrinks to three rows.
    EXPECT_FALSE (presetsFolder().getChildFile ("a,b").exists());
    EXPECT_FALSE (presetsFolder().getChildFile ("x:y").exists());
    for (auto kept : { "a", "b", "x" })
        EXPECT_TRUE (presetsFolder().getChildFile (kept).isDirectory()) << kept;
    EXPECT_EQ (lib().getBankNames(), (juce::StringArray { "a", "b", "x" }));
    EXPECT_EQ (host->topOverlay(), nullptr);
    EXPECT_EQ (page().getBankList().getNumRows(), 3);
}

TEST_F (BrowserPage, NewBankAndDeletePresetAskTheMainPanel)
{
    writeBanks (1);
    open();
    input.click (button ("new bank"));
    deliver();
    EXPECT_NE (dynamic_cast<AddBankDialog*> (host->topOverlay()), nullptr);
    // The first dialog is closed so that the delete-preset dialog becomes the top overlay checked
    // below.
    host->closeTopOverlay();

    input.click (page().getInfoPanel().deleteButton);
    deliver();
    // The host records both requests, in the order the buttons were clicked.
    EXPECT_EQ (host->messages, (std::vector<std::string> { "open new bank window", "open delete preset window" }));
    EXPECT_NE (dynamic_cast<DeletePresetDialog*> (host->topOverlay()), nullptr);
}

TEST_F (BrowserPage, CharacteristicsTwiceReturnsToFilterMode)
{
    Preset tagged;
    tagged.tags = { "pad" };
    write ("B0", "Tagged", tagged);
    open();
    auto& selector = page().getSelector();
    auto& toggle = page().getInfoPanel().characteristicsToggle;

    // The first click switches the selector into tagging mode and lights the preset's own "pad"
    // tag. The second click returns to filter mode with that tag button off.
    input.click (toggle);
    EXPECT_EQ (selector.mode, OrvanePresetFilterSelector::taggingMode);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (selector.findButton ("pad")->getToggleState());

    input.click (toggle);
    EXPECT_EQ (selector.mode, OrvanePresetFilterSelector::filterMode);
    EXPECT_FALSE (selector.findButton ("pad")->getToggleState());
}

TEST_F (BrowserPage, UpdatePresetFolderRefilters)
{
    writeBanks (2);
    open();
    librarytest::CodeLog log (lib());
    // The exact message "update preset folder" rebuilds the filtered list in two passes. The other
    // message produces no library codes at all.
    page().actionListenerCallback ("update preset folder");
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
    log.clear();
    page().actionListenerCallback ("update bank folderX");
    EXPECT_TRUE (log.codes().empty());
}

TEST_F (BrowserPage, ACurrentPresetFilteredOutAtStartLeavesNoSelectionAndNoScroll)
{
    // Thirty presets P00 to P29. Loading P25 and then searching "P0" leaves a filtered list
    // without P25, so the current filtered index is -1.
    for (int i = 0; i < 30; ++i)
        write ("B0", "P" + juce::String (i).paddedLeft ('0', 2));
    start();
    ASSERT_EQ (lib().loadPreset (25), LoadResult::loaded);
    lib().setSearchText ("P0", true);
    ASSERT_EQ (lib().getCurrentFilteredIndex(), -1);
    open();
    // With the current preset filtered out, opening selects no row and leaves the list at the top.
    // The current preset stays P25.
    EXPECT_EQ (page().getPresetList().getNumSelectedRows(), 0);
    EXPECT_EQ (page().getPresetList().getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (lib().getCurrentPreset()->name, "P25");
}

TEST_F (BrowserPage, TypingInTheSearchFieldFiltersAtOnce)
{
    write ("B0", "Bass One");
    write ("B0", "Alpha");
    write ("B0", "Arp");
    open();
    librarytest::CodeLog log (lib());
    page().getSearchField().getEditor().grabKeyboardFocus();
    // One key press updates the library's search text and filtered list with no delay. Only "Bass
    // One" matches "b", so the match ignores case.
    input.keyPress (page(), juce::KeyPress ('b', {}, 'b'));
    deliver();
    EXPECT_EQ (lib().getSearchText(), "b");
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
    EXPECT_EQ (lib().getNumFilteredPresets(), 1);
    EXPECT_EQ (page().getPresetList().getModel()->getNumRows(), 1);
}
} // namespace
} // namespace preset_browser_page_test
