/*
 * A chevron button that draws one of two embedded images, picked by pointsUp. Each image is used
 * as a mask and filled with a palette colour that brightens under the mouse. The images come
 * through the ImageCache, so instances share the decoded data.
 */
#include "gui/framework/ZEK2dArrowButton.h"

#include "BinaryData.h"
#include "gui/framework/ZEKPalette.h"

ZEK2dArrowButton::ZEK2dArrowButton (const juce::String& name, int up)
    : juce::Button (name), pointsUp (up)
{
    refuseKeyboardFocus (*this);
    downImage = juce::ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
    upImage = juce::ImageCache::getFromMemory (BinaryData::arrowUp_png, BinaryData::arrowUp_pngSize);
}

void ZEK2dArrowButton::paintButton (juce::Graphics& g, bool over, bool)
{
    // Any nonzero pointsUp selects the up image.
    const auto& image = pointsUp != 0 ? upImage : downImage;
    // If the embedded data did not decode, nothing is drawn.
    if (! image.isValid())
        return;
    g.setColour (over ? ZEKPalette::colour (ZEKPalette::text) : ZEKPalette::colour (ZEKPalette::idleText));
    // The final true fills the image's alpha with the current colour, drawn at half its pixel size
    // from the top-left; for example, a 20×16 image covers 10×8.
    g.drawImage (image, 0, 0, image.getWidth() / 2, image.getHeight() / 2, 0, 0, image.getWidth(), image.getHeight(), true);
}
