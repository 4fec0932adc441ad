/*
 * Builds the patches page's children over the editor's preset library and routes their events
 * between them. Button clicks become action messages to the main panel or a selector mode switch,
 * search text goes to the library, and incoming action messages refresh the bank list. The
 * constructor makes each model before the list box that points to it and registers the bank list,
 * preset list and page as library listeners. The destructor removes those listeners before
 * deleting the children and then the models. Both the bank list's notices and the page's skip
 * report end in the preset list's notice box.
 */
#include "gui/browser/OrvanePresetBrowser.h"

#include "app/ZEKPresetManagerInterface.h"
#include "framework/ZEKFolders.h"
#include "gui/browser/BrowserActions.h"
#include "gui/browser/BrowserIcons.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/OrvanePresetManager.h"

namespace
{
// Where dropped folders go: the library's own folder, or the application's.
juce::File presetsFolderFor (ZEKEditorInterface* editor)
{
    // A null editor, or one with no library, falls back to the application folders; with neither,
    // the empty File is what the bank list gets.
    if (editor != nullptr)
        if (auto* product = editor->getPresetLibrary())
            return product->getPresetsFolder();
    if (auto* folders = ZEKFolders::getInstance())
        return folders->presetsFolder;
    return {};
}
} // namespace

OrvanePresetBrowser::OrvanePresetBrowser (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    KeyboardFocusRule::refuse (*this);
    // Null when there is no editor or it has no manager; in this file each use of library checks
    // for null first.
    library = editor != nullptr ? editor->getPresetManager() : nullptr;

    // Models come first because both list boxes keep a pointer to them; the destructor deletes in
    // the reverse order.
    presetListModel = std::make_unique<PresetListBoxModel> (library);
    bankListModel = std::make_unique<PresetFolderListBoxModel> (library);
    bankListModel->folderIcon = browsericons::folder();

    bankList = std::make_unique<FolderListBox> ("Preset Folders List Box", bankListModel.get(), library);
    bankList->setName ("Preset Folders List Box");
    bankList->setPresetsFolder (presetsFolderFor (editor));
    // The null check covers notices raised before presetList is created further down, or after the
    // destructor has reset it.
    bankList->onNotice = [this] (const juce::String& text)
    {
        if (presetList != nullptr)
            presetList->showNotice (text);
    };
    bankList->setBounds (10, 9, 247, 162);
    addAndMakeVisible (*bankList);
    bankList->setRowHeight (20);
    bankList->setMultipleSelectionEnabled (true);
    // Selects the rows the library reports for its bank filters, so the highlight matches what is
    // filtering the preset list.
    if (library != nullptr)
    {
        juce::SparseSet<int> rows;
        library->getBankFilterRows (rows);
        bankList->setSelectedRows (rows);
    }
    bankList->getViewport().getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFF606060));
    if (library != nullptr)
        library->addListener (bankList.get());

    newBankButton = std::make_unique<ZEKBrowserAddButton> ("New");
    addAndMakeVisible (*newBankButton);
    // buttonClicked dispatches on this name, not on the pointer, so the two strings must stay
    // equal.
    newBankButton->setName ("new bank");
    newBankButton->setBounds (9, 177, 25, 25);
    newBankButton->addListener (this);
    KeyboardFocusRule::refuse (*newBankButton);

    deleteBankButton = std::make_unique<ZEKBrowserDelButton> ("Delete");
    addAndMakeVisible (*deleteBankButton);
    deleteBankButton->setName ("delete bank");
    deleteBankButton->setBounds (39, 177, 25, 25);
    deleteBankButton->addListener (this);
    KeyboardFocusRule::refuse (*deleteBankButton);

    selector = std::make_unique<OrvanePresetFilterSelector> (library);
    // Buttons must exist before updateButtonStates, which only lights buttons already in the
    // columns.
    selector->addVocabulary();
    selector->updateButtonStates();
    selector->setBounds (266, 8, 270, 198);
    addAndMakeVisible (*selector);

    searchField = std::make_unique<Spotlight> (library);
    searchField->setBounds (545, 8, 250, 22);
    addAndMakeVisible (*searchField);
    // The field starts with the library's search text, so the page shows the search that is
    // already in force.
    searchField->setText (library != nullptr ? library->getSearchText() : juce::String());
    searchField->addListener (this);

    presetList = std::make_unique<ZEKPresetListBox> ("Preset List Box", presetListModel.get(), library);
    presetList->setBounds (532, 39, 264, 157);
    addAndMakeVisible (*presetList);
    presetList->setRowHeight (22);
    if (library != nullptr)
        library->addListener (presetList.get());
    presetList->updateContent();
    presetList->getViewport()->setScrollBarThickness (12);
    // -1 means the current preset is not in the filtered list, so no row stays selected; any other
    // index is scrolled into view.
    const int current = library != nullptr ? library->getCurrentFilteredIndex() : -1;
    if (current == -1)
        presetList->deselectAllRows();
    else
        presetList->scrollToEnsureRowIsOnscreen (current);

    info = std::make_unique<OrvanePresetInfo> (library, this);
    addAndMakeVisible (*info);
    info->setBounds (807, 8, 245, 188);

    // After the list, so a rebuilt list is shown before the notice over it.
    if (library != nullptr)
        library->addListener (this);
    // Reports skips already pending when the page is made; later ones arrive through
    // presetManagerChanged.
    showNewSkips();
}

OrvanePresetBrowser::~OrvanePresetBrowser()
{
    // Listeners are removed first so no notification reaches a child that is being deleted.
    if (library != nullptr)
    {
        library->removeListener (this);
        library->removeListener (bankList.get());
        library->removeListener (presetList.get());
    }
    // Children before the models they point to.
    info.reset();
    presetList.reset();
    searchField.reset();
    selector.reset();
    deleteBankButton.reset();
    newBankButton.reset();
    bankList.reset();
    // Models last: the list boxes deleted above hold raw pointers to them.
    presetListModel.reset();
    bankListModel.reset();
}

void OrvanePresetBrowser::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    // Dispatch is by component name; a name matching none of the four branches does nothing.
    const auto name = button->getName();

    if (name == "new bank")
    {
        sendActionMessage (BrowserActions::openNewBank);
    }
    else if (name == "delete bank")
    {
        // With nothing selected no dialog opens, and pendingBankDeletion keeps whatever it held
        // before.
        const auto rows = bankList->getSelectedRows();
        if (rows.isEmpty())
            return;
        juce::StringArray names;
        // Each selected row's tooltip is taken as the bank name; SparseSet yields rows in
        // ascending order.
        for (int i = 0; i < rows.size(); ++i)
            names.add (bankListModel->getTooltipForRow (rows[i]));
        // Stored before sending so the dialog can read it through getPendingBankDeletion; with
        // banks A and B selected, the message is openDeleteBank followed by A,B.
        pendingBankDeletion = names;
        sendActionMessage (juce::String (BrowserActions::openDeleteBank) + names.joinIntoString (","));
    }
    else if (name == "characteristics")
    {
        // Flips between the two modes; updateButtonStates relights from the new source without
        // click messages, and repaint shows or hides the tagging backdrop.
        selector->mode = selector->mode == OrvanePresetFilterSelector::filterMode
                             ? OrvanePresetFilterSelector::taggingMode
                             : OrvanePresetFilterSelector::filterMode;
        selector->updateButtonStates();
        selector->repaint();
    }
    else if (name == "Delete")
    {
        sendActionMessage (BrowserActions::openDeletePreset);
    }
}

void OrvanePresetBrowser::spotlightTextChanged (const juce::String& text)
{
    // The page keeps no copy of the search; the library holds it and the constructor reads it
    // back.
    if (library != nullptr)
        library->setSearchText (text, true);
}

void OrvanePresetBrowser::actionListenerCallback (const juce::String& message)
{
    if (message == BrowserActions::updateBankFolder)
    {
        bankList->updateContent();
    }
    else if (message == BrowserActions::updatePresetFolder)
    {
        // A preset folder change refilters the library before the bank list redraws.
        if (library != nullptr)
            library->updateFilteredList();
        bankList->updateContent();
    }
}

void OrvanePresetBrowser::presetManagerChanged (int code, int)
{
    // Every rescan ends with a rebuilt list.
    if (code == PresetLibraryCode::filteredListRebuilt)
        showNewSkips();
}

void OrvanePresetBrowser::showNewSkips()
{
    if (library == nullptr)
        return;
    // Takes only skips not yet reported, so an empty result leaves the notice box alone.
    const auto fresh = library->takeNewSkips();
    if (! fresh.isEmpty())
        presetList->showNotice (browsernotices::skipped (fresh));
}

void OrvanePresetBrowser::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::panelBackground));
    // The width is fixed rather than taken from getWidth, and the 20-pixel square at x 0, y 185 is
    // filled in the same colour.
    g.fillRoundedRectangle (0.0f, 0.0f, 1054.5f, (float) h, 10.0f);
    g.fillRect (0, 185, 20, 20);
    // Lines span from 5 to h minus 5, so they are drawn only when that span is positive.
    if (h > 10)
    {
        g.setColour (juce::Colour (0xFF000000));
        // Dividers fall in the gaps between children: the selector starts at 266, its columns end
        // at 350 and 440 and start again at 364 and 454, its last column ends at 530 before the
        // list at 532, and 802 lies between the list's end at 796 and the info panel at 807.
        for (int x : { 266, 356, 446, 536, 802 })
            g.drawVerticalLine (x, 5.0f, (float) (h - 5));
    }
}
