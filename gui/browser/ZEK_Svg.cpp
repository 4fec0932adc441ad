/*
 * Draws its image, the star unless replaced, centred at scale times its size and filled with the
 * tint through its alpha.
 */
#include "gui/browser/ZEK_Svg.h"

#include "gui/browser/BrowserIcons.h"

ZEK_Svg::ZEK_Svg()
{
    image = browsericons::star();
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void ZEK_Svg::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    g.setColour (juce::Colour (colour));
    // A 48-pixel image at 0.333 gives 15.98, truncated to 15.
    const int d = (int) ((float) image.getWidth() * scale);
    const int e = (int) ((float) image.getHeight() * scale);
    g.drawImage (image, getWidth() / 2 - d / 2, getHeight() / 2 - e / 2, d, e,
                 0, 0, image.getWidth(), image.getHeight(), true);
}
