/*
 * A bank list with its own selection logic. FolderListBox owns a FolderListViewport whose content
 * component holds one FolderListBoxRowComponent per model row, each refreshed from the box's
 * selection. Clicks on rows come back to the box, which turns them into bank-filter changes in the
 * library through toggleBankRow. The library's filteredListSecondPass notice copies the filter
 * back onto the selection. updateContent counts the rows and trims the selection, after which the
 * viewport sizes its content and rebuilds the rows. Dropped folders are imported as banks,
 * followed by a rescan and a recount.
 */
#include "gui/browser/FolderListBox.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "presets/BankFolderImport.h"

#include <limits>

//==============================================================================
FolderListBoxRowComponent::FolderListBoxRowComponent (FolderListBox& list)
    : owner (list)
{
    KeyboardFocusRule::refuse (*this);
}

void FolderListBoxRowComponent::update (int newRow, bool isSelected)
{
    row = newRow;
    selected = isSelected;
    if (auto* model = owner.getModel())
    {
        // The model may return the component already shown, a new one, or null. A new one replaces
        // every child, null removes them all, and the kept child is sized to fill the row.
        auto* existing = getNumChildComponents() > 0 ? getChildComponent (0) : nullptr;
        if (auto* custom = model->refreshComponentForRow (row, selected, existing))
        {
            if (custom != existing)
            {
                // deleteAllChildren deletes the old custom component, so a component the model
                // hands over is deleted here when it is replaced.
                deleteAllChildren();
                addAndMakeVisible (custom);
            }
            custom->setBounds (getLocalBounds());
        }
        else
        {
            deleteAllChildren();
        }
    }
    repaint();
}

void FolderListBoxRowComponent::mouseDown (const juce::MouseEvent& e)
{
    // Both flags reset on every press, so a state left from the last gesture never carries over.
    isDragging = false;
    selectRowOnMouseUp = false;
    if (! isEnabled())
        return;
    // A press on a selected row only marks the row; mouseUp acts later and skips if a drag began
    // in between.
    if (selected)
    {
        selectRowOnMouseUp = true;
        return;
    }
    // The row index is copied and the SafePointer checked because the selection call reaches the
    // model and the library. The click callback runs only if this row component still exists
    // afterwards.
    juce::Component::SafePointer<FolderListBoxRowComponent> self (this);
    const int clickedRow = row;
    owner.selectRowsBasedOnModifierKeys (clickedRow, e.mods);
    if (self != nullptr)
        if (auto* model = owner.getModel())
            model->listBoxItemClicked (clickedRow, e);
}

void FolderListBoxRowComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! selectRowOnMouseUp || isDragging)
        return;
    selectRowOnMouseUp = false;
    juce::Component::SafePointer<FolderListBoxRowComponent> self (this);
    const int clickedRow = row;
    owner.selectRowsBasedOnModifierKeys (clickedRow, e.mods);
    if (self != nullptr)
        if (auto* model = owner.getModel())
            model->listBoxItemClicked (clickedRow, e);
}

void FolderListBoxRowComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* model = owner.getModel();
    // Only the first movement after a press is checked; once isDragging is set, mouseUp leaves the
    // selection alone.
    if (model == nullptr || isDragging || ! e.mouseWasDraggedSinceMouseDown())
        return;
    // The bank model describes no drag, so rows are never dragged.
    if (model->getDragSourceDescription (owner.getSelectedRows()).isNotEmpty())
        isDragging = true;
}

void FolderListBoxRowComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        if (auto* model = owner.getModel())
            model->listBoxItemDoubleClicked (row, e);
}

void FolderListBoxRowComponent::paint (juce::Graphics& g)
{
    if (auto* model = owner.getModel())
        model->paintListBoxItem (row, g, getWidth(), getHeight(), selected);
}

void FolderListBoxRowComponent::resized()
{
    // Keeps the model's custom component covering the whole row when the row is resized.
    if (getNumChildComponents() > 0)
        getChildComponent (0)->setBounds (getLocalBounds());
}

//==============================================================================
FolderListViewport::FolderListViewport (FolderListBox& list)
    : juce::Viewport (juce::String()), owner (list)
{
    KeyboardFocusRule::refuse (*this);
    // The content is a plain component that the viewport owns (the true flag). The list box
    // listens to its mouse events, so presses between or below rows reach FolderListBox::mouseUp.
    auto* content = new juce::Component();
    KeyboardFocusRule::refuse (*content);
    setViewedComponent (content, true);
    content->addMouseListener (&owner, false);
}

FolderListViewport::~FolderListViewport()
{
    if (auto* content = getViewedComponent())
    {
        // The listener is removed, and the rows deleted, before the viewport deletes the content.
        content->removeMouseListener (&owner);
        content->deleteAllChildren();
    }
}

FolderListBoxRowComponent* FolderListViewport::getRow (int index) const
{
    auto* content = getViewedComponent();
    if (content == nullptr || index < 0 || index >= content->getNumChildComponents())
        return nullptr;
    // Children of the content are added by updateContents as FolderListBoxRowComponents, which
    // this cast relies on.
    return static_cast<FolderListBoxRowComponent*> (content->getChildComponent (index));
}

int FolderListViewport::getNumRowComponents() const
{
    auto* content = getViewedComponent();
    return content != nullptr ? content->getNumChildComponents() : 0;
}

void FolderListViewport::updateContents()
{
    // updateVisibleArea clears this flag and skips its own call to updateContents if one ran in
    // the meantime.
    hasUpdated = true;
    const int rowHeight = owner.rowHeight;
    auto* content = getViewedComponent();
    // With a row height of zero or less, every row would be empty, so nothing is built.
    if (rowHeight <= 0 || content == nullptr)
        return;

    const int n = owner.model != nullptr ? owner.model->getNumRows() : 0;
    // Rows are added or removed only at the end. With 5 rows and 8 banks, three are appended; with
    // 8 rows and 5 banks, the last three are deleted.
    while (content->getNumChildComponents() < n)
    {
        auto* row = new FolderListBoxRowComponent (owner);
        content->addAndMakeVisible (row);
    }
    while (content->getNumChildComponents() > n)
    {
        delete content->getChildComponent (content->getNumChildComponents() - 1);
        // clearSelectionForShrink calls updateContents again, which finishes deleting the extra
        // rows. This loop then finds the count already at n. Later rounds see an empty selection
        // and do not recurse.
        if (! owner.selected.isEmpty())
            owner.clearSelectionForShrink();
    }

    const int width = content->getWidth();
    // Every row is placed and refreshed on each call. Rows are not recycled, so the work grows
    // with the number of banks.
    for (int i = 0; i < n && i < content->getNumChildComponents(); ++i)
    {
        auto* row = getRow (i);
        row->setBounds (0, i * rowHeight, width, rowHeight);
        row->update (i, owner.isRowSelected (i));
    }
}

void FolderListViewport::updateVisibleArea (bool makeSureItUpdatesContent)
{
    hasUpdated = false;
    auto* content = getViewedComponent();
    if (content == nullptr)
        return;
    // The content is at least minimumRowWidth wide and exactly as tall as all rows together.
    const int newWidth = juce::jmax (owner.minimumRowWidth, getMaximumVisibleWidth());
    const int newHeight = owner.totalItems * owner.rowHeight;
    int y = content->getY();
    // If the list shrank while scrolled down, the content is pulled back so its bottom meets the
    // viewport's. For example, 20 rows of 22 (440) seen through 200 pixels at y = -300 moves to y
    // = -240.
    if (y + newHeight < getMaximumVisibleHeight() && newHeight > getMaximumVisibleHeight())
        y = getMaximumVisibleHeight() - newHeight;
    content->setBounds (content->getX(), y, newWidth, newHeight);
    if (makeSureItUpdatesContent && ! hasUpdated)
        updateContents();
}

void FolderListViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // The model is told of every change of the visible area, scrolls included.
    if (auto* model = owner.model)
        model->listWasScrolled();
}

void FolderListViewport::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (owner.findColour (juce::ListBox::backgroundColourId));
}

//==============================================================================
FolderListBox::FolderListBox (const juce::String&, FolderListBoxModel* listModel, ZEKPresetManagerInterface* presetLibrary)
    : model (listModel), library (presetLibrary)
{
    KeyboardFocusRule::refuse (*this);
    viewport = std::make_unique<FolderListViewport> (*this);
    addAndMakeVisible (*viewport);
    // Only a vertical scrollbar, 12 pixels thick, is shown.
    viewport->setScrollBarThickness (12);
    viewport->setScrollBarsShown (true, false, false, false);
    background = findColour (juce::ListBox::backgroundColourId);
    updateContent();
}

FolderListBox::~FolderListBox()
{
    // The viewport goes first so its destructor can still remove this object as mouse listener
    // while the object is whole.
    viewport.reset();
}

void FolderListBox::clearSelectionForShrink()
{
    // lastRowSelected is cleared too, so a shift-click cannot extend a range from a row that is
    // gone.
    selected.clear();
    lastRowSelected = -1;
    viewport->updateContents();
    if (model != nullptr)
        model->selectedRowsChanged (-1);
}

void FolderListBox::updateContent()
{
    hasDoneInitialUpdate = true;
    totalItems = model != nullptr ? model->getNumRows() : 0;

    bool selectionChanged = false;
    // SparseSet keeps its values sorted, so the last one shows whether any selected row is past
    // the end. With 6 rows and rows 2 and 7 selected, 7 is dropped and lastRowSelected becomes 2.
    if (! selected.isEmpty() && selected[selected.size() - 1] >= totalItems)
    {
        selected.removeRange ({ totalItems, std::numeric_limits<int>::max() });
        lastRowSelected = selected.isEmpty() ? -1 : selected[0];
        selectionChanged = true;
    }

    // Rows are rebuilt here only while the list is visible; a hidden list just gets its content
    // resized.
    viewport->updateVisibleArea (isVisible());
    viewport->resized();

    if (selectionChanged && model != nullptr)
        model->selectedRowsChanged (lastRowSelected);
}

void FolderListBox::setRowHeight (int height)
{
    rowHeight = height;
    // One arrow step on the vertical scrollbar moves one row.
    viewport->setSingleStepSizes (20, height);
    updateContent();
}

void FolderListBox::updateRowComponents()
{
    viewport->updateContents();
}

void FolderListBox::setSelectedRows (const juce::SparseSet<int>& rows)
{
    selected = rows;
    // Rows past the end are dropped. If the old last-selected row is no longer in the set, the
    // lowest remaining row takes its place.
    selected.removeRange ({ totalItems, std::numeric_limits<int>::max() });
    if (! selected.contains (lastRowSelected))
        lastRowSelected = selected.isEmpty() ? -1 : selected[0];
    updateRowComponents();
    if (model != nullptr)
        model->selectedRowsChanged (lastRowSelected);
}

void FolderListBox::selectRow (int row, bool deselectOthersFirst)
{
    // Without multiple selection, each selectRow replaces the whole selection.
    if (! multipleSelection)
        deselectOthersFirst = true;

    // Selecting a row that is already selected does nothing, unless other selected rows have to be
    // cleared.
    if (selected.contains (row) && ! (deselectOthersFirst && selected.size() > 1))
        return;

    // An out-of-range row clears the selection when others are to be deselected first; otherwise
    // it changes nothing.
    if (row >= 0 && row < totalItems)
    {
        if (deselectOthersFirst)
            selected.clear();
        selected.addRange ({ row, row + 1 });
        updateRowComponents();
        lastRowSelected = row;
        if (model != nullptr)
            model->selectedRowsChanged (row);
    }
    else if (deselectOthersFirst && ! selected.isEmpty())
    {
        selected.clear();
        lastRowSelected = -1;
        updateRowComponents();
        if (model != nullptr)
            model->selectedRowsChanged (-1);
    }
}

void FolderListBox::deselectRow (int row)
{
    if (! selected.contains (row))
        return;
    selected.removeRange ({ row, row + 1 });
    if (row == lastRowSelected)
        lastRowSelected = selected.isEmpty() ? -1 : selected[0];
    updateRowComponents();
    if (model != nullptr)
        model->selectedRowsChanged (lastRowSelected);
}

void FolderListBox::selectRangeOfRows (int firstRow, int lastRow)
{
    // Both ends are clamped to the list, then lastRow is taken out again. That way the closing
    // selectRow adds it back, makes it lastRowSelected and tells the model. For example, last row
    // 2 and a shift-click on 5 add rows 2 to 4, then selectRow(5) adds row 5.
    if (multipleSelection && firstRow != lastRow)
    {
        const int top = juce::jmax (0, totalItems - 1);
        firstRow = juce::jlimit (0, top, firstRow);
        lastRow = juce::jlimit (0, top, lastRow);
        selected.addRange ({ juce::jmin (firstRow, lastRow), juce::jmax (firstRow, lastRow) + 1 });
        selected.removeRange ({ lastRow, lastRow + 1 });
    }
    selectRow (lastRow, false);
}

void FolderListBox::selectRowsBasedOnModifierKeys (int row, juce::ModifierKeys modifiers)
{
    // Shift without command extends a range from the last selected row. Every other click toggles
    // one bank, so a plain click adds to the selection instead of replacing it.
    if (multipleSelection && ! modifiers.isCommandDown() && modifiers.isShiftDown() && lastRowSelected >= 0)
        selectRangeOfRows (lastRowSelected, row);
    else
        toggleBankRow (row);
}

void FolderListBox::toggleBankRow (int row)
{
    // The bank is found by its row number, so rows are taken in the order of getBankNames(); an
    // index past that array gives an empty name.
    juce::String name;
    if (library != nullptr)
        name = library->getBankNames()[row];

    // The list selection and the library's bank filter change in the same step.
    if (isRowSelected (row))
    {
        deselectRow (row);
        if (library != nullptr)
            library->removeBankFilter (name);
    }
    else
    {
        selectRow (row, false);
        if (library != nullptr)
            library->addBankFilter (name);
    }
}

void FolderListBox::presetManagerChanged (int code, int)
{
    // Only filteredListSecondPass matters here. Row i stands for getBankNames()[i]. Rows already
    // in the right state return early from selectRow and deselectRow, so the model hears only
    // about rows that change.
    if (code != PresetLibraryCode::filteredListSecondPass || model == nullptr || library == nullptr)
        return;
    const int n = model->getNumRows();
    for (int i = 0; i < n; ++i)
    {
        const auto name = library->getBankNames()[i];
        if (library->isBankFiltered (name))
            selectRow (i, false);
        else
            deselectRow (i);
    }
}

void FolderListBox::filesDropped (const juce::StringArray& files, int, int)
{
    juce::StringArray notices;
    for (const auto& path : files)
    {
        // Each dropped path is imported on its own. A refused one still adds its notice but leaves
        // the library and the list as they were.
        const auto result = bankfolderimport::importFolder (presetsFolder, path);
        if (const auto notice = browsernotices::dropSkipped (result.bankName, result.accepted, result.reasons);
            notice.isNotEmpty())
            notices.add (notice);
        if (! result.accepted || library == nullptr)
            continue;
        // The name is added, the library rescanned and the filtered list updated before
        // updateContent, so the recount sees the new bank.
        library->addBankName (result.bankName);
        library->clearAndRescan();
        library->updateFilteredList();
        updateContent();
    }
    // All notices go out as one message, one per line, after every path is done, and only if
    // onNotice is set.
    if (! notices.isEmpty() && onNotice)
        onNotice (notices.joinIntoString ("\n"));
}

void FolderListBox::paint (juce::Graphics& g)
{
    if (! hasDoneInitialUpdate)
        updateContent();
    // This fixed dark fill is separate from ListBox::backgroundColourId, which the viewport paints
    // only while opaque.
    g.setColour (juce::Colour (0xFF353535));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
}

void FolderListBox::colourChanged()
{
    const auto colour = findColour (juce::ListBox::backgroundColourId);
    if (colour == background)
        return;
    background = colour;
    setOpaque (colour.isOpaque());
    viewport->setOpaque (isOpaque());
    repaint();
}

void FolderListBox::paintOverChildren (juce::Graphics& g)
{
    if (outlineThickness > 0)
    {
        g.setColour (findColour (juce::ListBox::outlineColourId));
        // The outline is drawn over the rows, in the margin that resized leaves around the
        // viewport.
        g.drawRect (getLocalBounds(), outlineThickness);
    }
}

void FolderListBox::resized()
{
    viewport->setBounds (getLocalBounds().reduced (outlineThickness));
    viewport->setSingleStepSizes (20, rowHeight);
    // A resize adjusts the content size without rebuilding the rows.
    viewport->updateVisibleArea (false);
}

void FolderListBox::mouseUp (const juce::MouseEvent& e)
{
    // Presses on the content around the rows reach here (the list listens to it).
    if (e.eventComponent == viewport->getViewedComponent() && e.mouseWasClicked() && model != nullptr)
        model->backgroundClicked (e);
}
