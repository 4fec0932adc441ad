/*
 * Reuses the base button's down-arrow picture and loads an up arrow, then draws both at a quarter
 * of their size, stacked at the right edge, with the name right-aligned before them. Both arrows
 * take the opacity of the base draw colour, and the text takes the colour itself.
 */
#include "gui/framework/SnapShotTextArrowButton.h"

#include "BinaryData.h"

SnapShotTextArrowButton::SnapShotTextArrowButton (const juce::String& name)
    : TextArrowButton (name)
{
    downArrowImage = arrowImage;
    upArrowImage = juce::ImageCache::getFromMemory (BinaryData::arrowUp_png, BinaryData::arrowUp_pngSize);
    // JUCE is told this button draws within its bounds, so it sets no clip for it.
    setPaintingIsUnclipped (true);
}

void SnapShotTextArrowButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto colour = getDrawColour();
    const int w = getWidth();
    if (upArrowImage.isValid() && downArrowImage.isValid())
    {
        g.setOpacity (colour.getFloatAlpha());
        g.drawImage (upArrowImage, w - upArrowImage.getWidth() / 4, 6, upArrowImage.getWidth() / 4, upArrowImage.getHeight() / 4,
                     0, 0, upArrowImage.getWidth(), upArrowImage.getHeight());
        // The down arrow sits below the up one: its y is a quarter of its width plus 5.
        g.drawImage (downArrowImage, w - downArrowImage.getWidth() / 4, downArrowImage.getWidth() / 4 + 5,
                     downArrowImage.getWidth() / 4, downArrowImage.getHeight() / 4,
                     0, 0, downArrowImage.getWidth(), downArrowImage.getHeight());
    }
    // A name too long for the room is cut with an ellipsis short of the arrows.
    g.setColour (colour);
    g.setFont (font);
    // The text box runs from x 7 to w - 9, leaving the right edge to the arrows.
    g.drawText (text, 7, -1, w - 16, getHeight(), juce::Justification::centredRight, true);
}
