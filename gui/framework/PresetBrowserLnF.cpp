#include "gui/framework/PresetBrowserLnF.h"

using namespace juce;

void PresetBrowserLnF::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.setColour (Colours::black);
    // Square in an opaque window, whose corners nothing else would paint.
    if (menuWindowsAreOpaque())
        g.fillRect (0, 0, width, height);
    else
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 10.0f);

    // The rotation must not leak into what the caller draws next.
    Graphics::ScopedSaveState saved (g);
    g.addTransform (AffineTransform::rotation (0.78f, 30.0f, 30.0f));
    g.setColour (Colour (0xFF202020u));
    g.fillRect (Rectangle<int> (113, -98, 60, 60));
}
