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

    static constexpr int editorHeight = 682;

    std::string window;
    int menuHeight = 0;
};
} // namespace standalonetest
