/*
 * Draws each of the browser's three icons once, into a transparent square ARGB image, and keeps it
 * in JUCE's ImageCache under its own fixed key, so later calls return the cached image. Each
 * drawing lambda gets the side length as a float and places every shape as a fraction of it, so
 * the same code works at any size.
 */
#include "gui/browser/BrowserIcons.h"

namespace browsericons
{
namespace
{
// Cache keys of our own pictures; chosen far from JUCE's hash codes of data.
constexpr juce::int64 folderKey = 0x4f72766e42463031;
constexpr juce::int64 magnifierKey = 0x4f72766e42463032;
constexpr juce::int64 starKey = 0x4f72766e42463033;

template <typename Draw>
juce::Image cached (juce::int64 key, int size, Draw&& draw)
{
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;
    // If the cache holds nothing under the key, the picture is drawn again. The inner scope ends
    // the Graphics before the image is cached and returned.
    image = juce::Image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        draw (g, (float) size);
    }
    juce::ImageCache::addImageToCache (image, key);
    return image;
}
} // namespace

juce::Image folder()
{
    return cached (folderKey, 128, [] (juce::Graphics& g, float s)
    {
        g.setColour (juce::Colours::white);
        juce::Path tab;
        // The tab spans 0.16 to 0.36 of the side and the body starts at 0.26, so the two overlap
        // and fill as one white shape. At 128 the tab is about 49 pixels wide.
        tab.addRoundedRectangle (s * 0.06f, s * 0.16f, s * 0.38f, s * 0.2f, s * 0.05f);
        g.fillPath (tab);
        g.fillRoundedRectangle (s * 0.06f, s * 0.26f, s * 0.88f, s * 0.6f, s * 0.07f);
    });
}

juce::Image magnifier()
{
    return cached (magnifierKey, 28, [] (juce::Graphics& g, float s)
    {
        g.setColour (juce::Colour (0xFF3A3A3A));
        g.drawEllipse (s * 0.12f, s * 0.12f, s * 0.5f, s * 0.5f, s * 0.11f);
        juce::Path handle;
        // The ring's centre is at 0.37 with a radius of 0.25, so a handle starting at 0.55 on the
        // diagonal begins about where the ring meets it.
        handle.startNewSubPath (s * 0.55f, s * 0.55f);
        handle.lineTo (s * 0.86f, s * 0.86f);
        g.strokePath (handle, juce::PathStrokeType (s * 0.13f, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
    });
}

juce::Image star()
{
    return cached (starKey, 32, [] (juce::Graphics& g, float s)
    {
        juce::Path p;
        // The inner radius is 0.2 of the side and the outer radius 0.48. At 32, the points reach
        // about 15.4 pixels from the centre, which sits at (16, 17).
        p.addStar ({ s * 0.5f, s * 0.53f }, 5, s * 0.2f, s * 0.48f, 0.0f);
        g.setColour (juce::Colours::white);
        g.fillPath (p);
    });
}
} // namespace browsericons
