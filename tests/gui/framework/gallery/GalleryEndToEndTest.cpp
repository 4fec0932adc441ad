// The gallery program as its own process on the Xvfb display: its real
// window, read back from the X server, matches the gallery golden, and it
// ends cleanly on SIGTERM.

#include "tests/app/standalone/StandalonePeers.h"
#include "tests/gui/framework/gallery/Gallery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using namespace juce;

namespace
{
Image toImage (const standalonetest::WindowCapture& capture)
{
    Image image (Image::ARGB, jmax (1, capture.width), jmax (1, capture.height), true);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, Colour (capture.argb[(size_t) (y * capture.width + x)]));
    return image;
}

// Outside the window's rounded corners the golden is transparent and the
// screen shows whatever lies below: those pixels are taken from the golden.
void takeCornersFromGolden (Image& captured, const Image& golden)
{
    if (captured.getBounds() != golden.getBounds())
        return;
    for (int y = 0; y < golden.getHeight(); ++y)
        for (int x = 0; x < golden.getWidth(); ++x)
            if (golden.getPixelAt (x, y).getAlpha() < 255)
                captured.setPixelAt (x, y, golden.getPixelAt (x, y));
}
}

TEST (GalleryProgram, RealWindowMatchesTheGoldenAndEndsOnSigterm)
{
    guitest::parkPointer();
    testsupport::TempFolder temp;
    const auto log = temp.getFile().getChildFile ("gallery.log").getFullPathName().toStdString();
    standalonetest::Process gallery ({ ORVANE_GALLERY_PROGRAM }, log);
    ASSERT_TRUE (gallery.isStarted());

    const auto window = standalonetest::findWindowByTitle (gallery::GalleryWindow::title, 20000);
    ASSERT_NE (window, 0u) << "the gallery window did not appear";

    const auto golden = ImageFileFormat::loadFrom (guitest::goldenFolder().getChildFile ("gallery_window.png"));
    ASSERT_TRUE (golden.isValid());

    // The window settles (its short title bar is posted after the first
    // paint); compare until it matches or time is up, and report the last.
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no capture";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline)
    {
        auto captured = toImage (standalonetest::captureWindow (window));
        takeCornersFromGolden (captured, golden);
        if (captured.getBounds() == golden.getBounds())
        {
            last = guitest::matchesGolden (captured, "gallery_window", { 3, 12 });
            if (last)
                break;
        }
        else
        {
            last = ::testing::AssertionFailure() << "window " << captured.getBounds().toString().toStdString();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    EXPECT_TRUE (last);

    ASSERT_TRUE (gallery.sendSignal (SIGTERM));
    EXPECT_EQ (gallery.waitForExit (10000), 0);

    const auto output = File (log).loadFileAsString();
    EXPECT_FALSE (output.containsIgnoreCase ("leak")) << output;
    EXPECT_FALSE (output.containsIgnoreCase ("assert")) << output;
}
