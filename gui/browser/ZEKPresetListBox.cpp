#include "gui/browser/ZEKPresetListBox.h"

#include "gui/framework/KeyboardFocusRule.h"

#include "app/ZEKPresetManagerInterface.h"

ZEKPresetListBox::ZEKPresetListBox (const juce::String& name, juce::ListBoxModel* model,
                                    ZEKPresetManagerInterface* presetLibrary)
    : ZEKListBox (name, model), library (presetLibrary)
{
    setRowHeight (13);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00FFFFFF));
    // A click on a row loads; the keys stay with the window.
    KeyboardFocusRule::refuse (*this);
}

void ZEKPresetListBox::presetManagerChanged (int code, int)
{
    if (code == PresetLibraryCode::filteredListRebuilt)
    {
        updateContent();
        selectCurrentPreset();
    }
    else if (code == PresetLibraryCode::currentPresetChanged)
    {
        selectCurrentPreset();
    }
}

void ZEKPresetListBox::selectCurrentPreset()
{
    if (library == nullptr)
        return;
    const int row = library->getCurrentFilteredIndex();
    if (row != -1)
        selectRow (row);
    else if (getNumSelectedRows() > 0)
        deselectAllRows();
}
