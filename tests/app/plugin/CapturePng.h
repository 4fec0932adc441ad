#pragma once

// A window read back from the screen, written as a PNG to look at by eye.

#include "tests/app/standalone/StandalonePeers.h"

#include <juce_graphics/juce_graphics.h>

namespace hostscreen
{
inline void writePng (const standalonetest::WindowCapture& capture, const juce::File& png)
{
    if (png == juce::File() || capture.width <= 0)
        return;
    juce::Image image (juce::Image::RGB, capture.width, capture.height, false);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, juce::Colour (capture.argb[(size_t) (y * capture.width + x)]));
    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace hostscreen
