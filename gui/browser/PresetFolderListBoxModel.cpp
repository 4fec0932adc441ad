/*
 * Feeds the bank list from the library's bank names, looked up again on every call, and paints
 * each row as a tinted icon plus the name.
 */
#include "gui/browser/PresetFolderListBoxModel.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/framework/ZEKFontManager.h"

int PresetFolderListBoxModel::getNumRows()
{
    return library != nullptr ? library->getBankNames().size() : 0;
}

juce::String PresetFolderListBoxModel::getTooltipForRow (int row)
{
    // A row outside the name list yields an empty string from StringArray's index operator.
    return library != nullptr ? library->getBankNames()[row] : juce::String();
}

void PresetFolderListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto text = getTooltipForRow (row);
    g.setColour (juce::Colour (rowIsSelected ? selectedColour : plainColour));
    // The final `true` fills the image's alpha with the current colour, so the icon takes the row
    // tint. It is drawn at one sixth of its size; for example, a 120×120 image becomes 20×20 at
    // (2, 1), and the text starts at x 26, clear of it.
    if (folderIcon.isValid())
        g.drawImage (folderIcon, 2, 1, folderIcon.getWidth() / 6, folderIcon.getHeight() / 6,
                     0, 0, folderIcon.getWidth(), folderIcon.getHeight(), true);
    g.setFont (getDefaultFontManager().getLabelFont().withHeight (13.0f));
    g.drawText (text, 26, 2, width - 28, height, juce::Justification::centredLeft, true);
}
