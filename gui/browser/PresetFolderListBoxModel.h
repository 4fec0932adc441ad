#pragma once

// The bank list's model: one row per bank name of the library, painted as a
// folder icon in the text colour and the name (yellow when selected).

#include "gui/browser/FolderListBox.h"

class ZEKPresetManagerInterface;

class PresetFolderListBoxModel : public FolderListBoxModel
{
public:
    static constexpr juce::uint32 selectedColour = 0xFFFED114;
    static constexpr juce::uint32 plainColour = 0xFFC8C8C8;

    explicit PresetFolderListBoxModel (ZEKPresetManagerInterface* presetLibrary) : library (presetLibrary) {}

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::String getTooltipForRow (int row) override;

    ZEKPresetManagerInterface* library = nullptr;
    juce::Image folderIcon;
};
