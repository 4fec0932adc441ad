#pragma once

#include "tests/app/standalone/EndToEndFixture.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <string>

namespace standalonetest
{
// The end-to-end fixture for tests that work the application's editor with
// the pointer: the window started and found, its menu bar measured (the
// editor, 682 px high, sits below it), the recorder running and the window
// focused; points and pixels in editor coordinates.
class EditorWindowFixture : public EndToEndFixture
{
protected:
    using EndToEndFixture::EndToEndFixture;

    // Starts the program as startPlaying does and measures the menu bar. Fails the test when a step fails: call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void startEditor()
    {
        ASSERT_NO_FATAL_FAILURE (startPlaying (window));
        menuHeight = windowGeometry (window)["HEIGHT"] - editorHeight;
        ASSERT_GT (menuHeight, 0);
    }

    // Moves the pointer to a point of the editor; xdotool's exit code.
    int moveTo (juce::Point<int> p)
    {
        return xdotool ({ "mousemove", "--window", window, std::to_string (p.x), std::to_string (p.y + menuHeight) });
    }

    // The editor's pixels now (below the menu bar); invalid when the window
    // could not be read.
    juce::Image capture()
    {
        const auto c = captureWindow (std::stoul (window));
        const int height = c.height - menuHeight;
        if (c.width <= 0 || height <= 0)
            return {};
        juce::Image image (juce::Image::RGB, c.width, height, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) c.argb[(size_t) ((y + menuHeight) * c.width + x)]));
        return image;
    }

    // Waits until an area differs from `before` in more than a few pixels: the
    // program has handled what changes it and painted. False at the deadline.
    bool waitForChange (juce::Rectangle<int> area, const juce::Image& before, int timeoutMs = 30000)
    {
        return pollUntil ([&] { const auto now = capture(); return now.isValid() && differing (now, before, area) > 4; },
                          timeoutMs);
    }

    // The editor's pixels once two looks 100 ms apart agree (what was under
    // way has been painted); the last look at the deadline.
    juce::Image settledCapture (int timeoutMs = 10000)
    {
        // The first look is only kept: two looks taken back to back agree in
        // the middle of a change as well.
        juce::Image image;
        bool looked = false;
        pollUntil ([&]
                   {
                       const auto now = capture();
                       const bool settled = looked && now.isValid() && image.isValid() && now.getBounds() == image.getBounds()
                                            && differing (now, image, now.getBounds()) == 0;
                       image = now;
                       looked = true;
                       return settled;
                   },
                   timeoutMs, 100);
        return image;
    }

    static constexpr int editorHeight = 682;

    std::string window;
    int menuHeight = 0;
};
} // namespace standalonetest
