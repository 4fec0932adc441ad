#pragma once

// The bank list: one row component per bank (no recycling), a selection that
// is the library's bank filter, no keyboard focus, no scrolling to a row, a
// dark rounded background of its own, and folders dropped on it become
// banks. An unselected row reacts on the press, a selected one on the
// release; a shift-click selects a range in the list only.

#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FolderListBox;
class ZEKPresetManagerInterface;

class FolderListBoxModel
{
public:
    virtual ~FolderListBoxModel() = default;
    virtual int getNumRows() = 0;
    virtual void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) = 0;
    virtual juce::Component* refreshComponentForRow (int, bool, juce::Component*) { return nullptr; }
    virtual void listBoxItemClicked (int, const juce::MouseEvent&) {}
    virtual void listBoxItemDoubleClicked (int, const juce::MouseEvent&) {}
    virtual void backgroundClicked (const juce::MouseEvent&) {}
    virtual void selectedRowsChanged (int) {}
    virtual void deleteKeyPressed (int) {}
    virtual void returnKeyPressed (int) {}
    virtual void listWasScrolled() {}
    virtual juce::String getDragSourceDescription (const juce::SparseSet<int>&) { return {}; }
    virtual juce::String getTooltipForRow (int) = 0;
};

class FolderListBoxRowComponent : public juce::Component
{
public:
    explicit FolderListBoxRowComponent (FolderListBox& owner);

    void update (int newRow, bool isSelected);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    FolderListBox& owner;
    int row = -1;
    bool selected = false;
    bool isDragging = false;
    bool selectRowOnMouseUp = false;
};

class FolderListViewport : public juce::Viewport
{
public:
    explicit FolderListViewport (FolderListBox& owner);
    ~FolderListViewport() override;

    // Makes, places and updates one row component per row.
    void updateContents();
    // Content size and position for the row count; runs the row update when asked.
    void updateVisibleArea (bool makeSureItUpdatesContent);

    void visibleAreaChanged (const juce::Rectangle<int>&) override;
    // Fills itself with the list's background colour while opaque.
    void paint (juce::Graphics& g) override;

    FolderListBoxRowComponent* getRow (int index) const;
    int getNumRowComponents() const;

    FolderListBox& owner;
    bool hasUpdated = false;
};

class FolderListBox : public juce::Component,
                      public juce::SettableTooltipClient,
                      public PresetManagerListener,
                      public juce::FileDragAndDropTarget
{
public:
    FolderListBox (const juce::String& name, FolderListBoxModel* model, ZEKPresetManagerInterface* library);
    ~FolderListBox() override;

    // Where dropped folders become banks: the library's presets folder.
    // Told what a folder drop left out, with the reasons (the browser shows
    // it in its notice box).
    std::function<void (const juce::String&)> onNotice;

    void setPresetsFolder (const juce::File& folder) { presetsFolder = folder; }
    const juce::File& getPresetsFolder() const noexcept { return presetsFolder; }

    void updateContent();
    void setRowHeight (int height);
    int getRowHeight() const noexcept { return rowHeight; }
    void setMultipleSelectionEnabled (bool on) noexcept { multipleSelection = on; }
    void setSelectedRows (const juce::SparseSet<int>& rows);

    void selectRow (int row, bool deselectOthersFirst);
    void deselectRow (int row);
    void selectRangeOfRows (int firstRow, int lastRow);
    void selectRowsBasedOnModifierKeys (int row, juce::ModifierKeys modifiers);
    void toggleBankRow (int row);
    bool isRowSelected (int row) const { return selected.contains (row); }
    juce::SparseSet<int> getSelectedRows() const { return selected; }
    int getLastRowSelected() const noexcept { return lastRowSelected; }
    int getNumRows() const noexcept { return totalItems; }

    FolderListBoxModel* getModel() const noexcept { return model; }
    FolderListViewport& getViewport() noexcept { return *viewport; }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override {}
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override {}
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void presetManagerChanged (int code, int argument) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    // A new background colour makes the list and its viewport opaque exactly
    // when the colour is. JUCE also calls this on every look-and-feel change,
    // which every window hears when an editor opens or closes; those leave the
    // colour as it was and change nothing.
    void colourChanged() override;

    // The rows' component and selection update, as after a selection change.
    void updateRowComponents();

private:
    void clearSelectionForShrink();
    friend class FolderListViewport;

    FolderListBoxModel* model = nullptr;
    std::unique_ptr<FolderListViewport> viewport;
    int totalItems = 0;
    int rowHeight = 22;
    int minimumRowWidth = 0;
    int outlineThickness = 0;
    int lastRowSelected = -1;
    bool multipleSelection = false;
    bool hasDoneInitialUpdate = false;
    juce::SparseSet<int> selected;
    juce::Colour background;   // the background colour last seen
    ZEKPresetManagerInterface* library = nullptr;
    juce::File presetsFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderListBox)
};
