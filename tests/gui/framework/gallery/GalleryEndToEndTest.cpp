// The gallery program as its own process on the Xvfb display: its real
// window, read back from the X server, matches the gallery golden, and it
// ends cleanly on SIGTERM.

#include "tests/app/standalone/StandalonePeers.h"
#include "tests/gui/framework/gallery/Gallery.h"
#include "tests/gui/framework/gallery/WidgetGallery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

namespace gallery_end_to_end_test
{
using namespace juce;

namespace
{
// Turns a capture into a JUCE ARGB image, reading its argb array row by row at index y * width +
// x. The jmax (1, ...) keeps the image at least 1 x 1, so an empty capture still yields a valid
// image. In that case the loops write nothing and the cleared image stays transparent.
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
    // A capture of another size is left untouched, so the caller's size check still sees the
    // mismatch and reports it.
    if (captured.getBounds() != golden.getBounds())
        return;
    // Every golden pixel that is not fully opaque is copied into the capture, so those pixels
    // always match. This includes the partly transparent edge pixels of the rounded corners.
    for (int y = 0; y < golden.getHeight(); ++y)
        for (int x = 0; x < golden.getWidth(); ++x)
            if (golden.getPixelAt (x, y).getAlpha() < 255)
                captured.setPixelAt (x, y, golden.getPixelAt (x, y));
}
}

TEST (GalleryProgram, RealWindowMatchesTheGoldenAndEndsOnSigterm)
{
    guitest::parkPointer();
    // The temporary folder holds the program's log and lives as long as the test, so the log can
    // still be read after the process ends.
    testsupport::TempFolder temp;
    const auto log = temp.getFile().getChildFile ("gallery.log").getFullPathName().toStdString();
    // Without --widgets the program opens GalleryWindow, whose title is looked up next. Its output
    // goes to the log file that is checked at the end.
    standalonetest::Process gallery ({ ORVANE_GALLERY_PROGRAM }, log);
    ASSERT_TRUE (gallery.isStarted());

    // Waits up to 20000 for a window with that title; 0 means none appeared.
    const auto window = standalonetest::findWindowByTitle (gallery::GalleryWindow::title, 20000);
    ASSERT_NE (window, 0u) << "the gallery window did not appear";

    const auto golden = ImageFileFormat::loadFrom (guitest::goldenFolder().getChildFile ("gallery_window.png"));
    ASSERT_TRUE (golden.isValid());

    // The window settles (its short title bar is posted after the first
    // paint); compare until it matches or time is up, and report the last.
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no capture";
    // A 15 s deadline with a 200 ms pause per pass allows roughly 75 captures before the last
    // result is reported.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Each pass takes a fresh capture, so a title bar posted late is picked up on a later
        // pass.
        auto captured = toImage (standalonetest::captureWindow (window));
        takeCornersFromGolden (captured, golden);
        // Only a capture of the golden's size is compared pixel by pixel; any other size is
        // recorded as the current failure.
        if (captured.getBounds() == golden.getBounds())
        {
            last = guitest::matchesGolden (captured, "gallery_window", { 3, 12 });
            if (last)
                break;
        }
        else
        {
            // If time runs out while the sizes differ, the failure shows the window's last bounds.
            last = ::testing::AssertionFailure() << "window " << captured.getBounds().toString().toStdString();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    // EXPECT rather than ASSERT, so a mismatch still lets the process be signalled and reaped
    // below.
    EXPECT_TRUE (last);

    // GalleryMain's SIGTERM handler only sets a flag, which its timer turns into a normal quit, so
    // exit code 0 is expected.
    ASSERT_TRUE (gallery.sendSignal (SIGTERM));
    EXPECT_EQ (gallery.waitForExit (10000), 0);

    // The whole log is printed on failure. Any case-insensitive "leak" or "assert" in it fails the
    // test.
    const auto output = File (log).loadFileAsString();
    EXPECT_FALSE (output.containsIgnoreCase ("leak")) << output;
    EXPECT_FALSE (output.containsIgnoreCase ("assert")) << output;
}

//==============================================================================
// The widget families in the gallery program's real window: each family
// panel, found in the capture where the panels stack, matches its golden.
namespace
{
// One gallery process serves every family parameter: SetUpTestSuite starts it once, and each test
// only captures its window.
class WidgetWindow : public ::testing::TestWithParam<int>
{
protected:
    // If the program fails to start, window stays 0. Every family test then fails at its first
    // assertion instead of the suite setup aborting.
    static void SetUpTestSuite()
    {
        guitest::parkPointer();
        temp = std::make_unique<testsupport::TempFolder>();
        const auto log = temp->getFile().getChildFile ("widgets.log").getFullPathName().toStdString();
        program = std::make_unique<standalonetest::Process> (std::vector<std::string> { ORVANE_GALLERY_PROGRAM, "--widgets" }, log);
        if (program->isStarted())
            window = standalonetest::findWindowByTitle ("Widget gallery", 20000);
    }

    // Only a started program is signalled. The signal and exit results are not checked here; the
    // first test covers that path.
    static void TearDownTestSuite()
    {
        if (program != nullptr && program->isStarted())
        {
            program->sendSignal (SIGTERM);
            program->waitForExit (10000);
        }
        // The process goes before the temporary folder that holds its log.
        program.reset();
        temp.reset();
    }

    // Where the content starts inside the window: the first panel's golden
    // is looked for below the title bar and inside the border.
    static std::optional<Point<int>> findContentOrigin (const Image& captured, const Image& firstGolden)
    {
        // Tries every offset with y in 0..40 and x in 0..10, which is 41 x 11 positions. The first
        // match in row order wins.
        for (int y = 0; y <= 40; ++y)
            for (int x = 0; x <= 10; ++x)
            {
                // Offsets where the golden would overrun the capture are skipped.
                if (x + firstGolden.getWidth() > captured.getWidth() || y + firstGolden.getHeight() > captured.getHeight())
                    continue;
                const auto part = captured.getClippedImage ({ x, y, firstGolden.getWidth(), firstGolden.getHeight() });
                int differing = 0;
                // Counts pixels whose channel difference exceeds 3 and stops once more than 64
                // differ, so a wrong offset is dropped early. For a 300 x 90 first golden, at most
                // 64 of its 27000 pixels may differ.
                for (int py = 0; py < part.getHeight() && differing <= 64; ++py)
                    for (int px = 0; px < part.getWidth() && differing <= 64; ++px)
                        if (guitest::channelDifference (part.getPixelAt (px, py), firstGolden.getPixelAt (px, py)) > 3)
                            ++differing;
                if (differing <= 64)
                    return Point<int> { x, y };
            }
        // No match yet; the caller records this and tries again on the next capture.
        return {};
    }

    static std::unique_ptr<testsupport::TempFolder> temp;
    static std::unique_ptr<standalonetest::Process> program;
    // The handle from findWindowByTitle, 0 when no window appeared; each test checks it first.
    static unsigned long window;
};

std::unique_ptr<testsupport::TempFolder> WidgetWindow::temp;
std::unique_ptr<standalonetest::Process> WidgetWindow::program;
unsigned long WidgetWindow::window = 0;

// Returns an invalid image when the file is missing, which the test asserts against.
Image loadGolden (const char* name)
{
    return ImageFileFormat::loadFrom (guitest::goldenFolder().getChildFile (String (name) + ".png"));
}
}

TEST_P (WidgetWindow, FamilyPanelMatchesItsGolden)
{
    ASSERT_NE (window, 0u) << "the widget gallery window did not appear";
    const int family = GetParam();

    // The panels stack from the top of the content, 4 px apart.
    int top = 0;
    // Rebuilds WidgetGalleryContent's layout from the goldens' heights plus the 4 px gap. With
    // heights 90, 90, 70, family 2 starts at 94 + 94 = 188.
    for (int i = 0; i < family; ++i)
        top += loadGolden (gallery::widgetPanelName (i)).getHeight() + 4;

    // The first panel's golden locates the content origin; the family's own golden is then
    // compared at that origin plus top.
    const auto first = loadGolden (gallery::widgetPanelName (0));
    const auto golden = loadGolden (gallery::widgetPanelName (family));
    ASSERT_TRUE (first.isValid() && golden.isValid());

    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no capture";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto captured = toImage (standalonetest::captureWindow (window));
        // The origin is searched in every capture, since the window may still be settling.
        if (const auto origin = findContentOrigin (captured, first))
        {
            const Rectangle<int> area { origin->x, origin->y + top, golden.getWidth(), golden.getHeight() };
            // A panel area that runs past the capture is reported rather than clipped.
            if (captured.getBounds().contains (area))
            {
                // The clipped area is copied into an image of its own before the comparison, using
                // the same { 3, 12 } tolerance as the gallery window test.
                last = guitest::matchesGolden (captured.getClippedImage (area).createCopy(), gallery::widgetPanelName (family), { 3, 12 });
                if (last)
                    break;
            }
            else
            {
                last = ::testing::AssertionFailure() << "panel " << area.toString() << " outside the window " << captured.getBounds().toString();
            }
        }
        else
        {
            last = ::testing::AssertionFailure() << "the first panel was not found in the window";
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    EXPECT_TRUE (last);
}

// Runs families 0 to numWidgetPanels - 1 and names each test after its panel, such as
// widgets_toggles.
INSTANTIATE_TEST_SUITE_P (Families, WidgetWindow, ::testing::Range (0, gallery::numWidgetPanels),
                          [] (const ::testing::TestParamInfo<int>& info) { return std::string (gallery::widgetPanelName (info.param)); });
} // namespace gallery_end_to_end_test
