// The look-and-feels in real windows on the Xvfb display: the title bar's
// first-window height, popup scaling, and the goldens of the gallery window,
// the three look-and-feels' popup menus and the alert windows.

#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/PresetBrowserLnF.h"
#include "gui/framework/ZEKLookAndFeel2.h"
#include "gui/framework/ZEKWindowButtons.h"
#include "tests/gui/framework/gallery/Gallery.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace gallery_test
{
using namespace juce;

namespace
{
// A gallery window that notes a resize made while it paints.
class WatchedWindow : public gallery::GalleryWindow
{
public:
    void paint (Graphics& g) override
    {
        painting = true;
        GalleryWindow::paint (g);
        painting = false;
    }
    void resized() override
    {
        if (painting)
            resizedWhilePainting = true;
        GalleryWindow::resized();
    }
    bool painting = false, resizedWhilePainting = false;
};

bool titleBarSettled (DocumentWindow& w, int height)
{
    return w.getTitleBarHeight() == height && w.getBackgroundColour() == Colours::black;
}

// Shows a menu and hands its popup window to `use` once it is on screen.
// Returns whether `use` ran.
bool withMenuWindow (PopupMenu& menu, const PopupMenu::Options& options,
                     const std::function<void (Component&)>& use)
{
    menu.showMenuAsync (options);
    Component::SafePointer<Component> window;
    const bool shown = testsupport::pumpMessages ([&] {
        window = ModalComponentManager::getInstance()->getModalComponent (0);
        return window != nullptr && window->isShowing() && window->getPeer() != nullptr;
    }, 5000);
    if (! shown)
        return false;
    use (*window);
    return true;
}

void closeMenus()
{
    PopupMenu::dismissAllActiveMenus();
    testsupport::pumpMessages ([] { return ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

// The sample menu shown in each look-and-feel whose menus the product draws
// (the product's, the variant and the preset browser's), named by `names`
// in that order; `use` gets each one's popup window on screen.
void withSampleMenuOfEach (const std::array<const char*, 3>& names,
                           const std::function<void (const char* name, Component&)>& use)
{
    guitest::parkPointer();
    OrvaneLookAndFeel product;
    ZEKLookAndFeel2 variant;
    PresetBrowserLnF browser;
    LookAndFeel* const lookAndFeels[] { &product, &variant, &browser };
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        auto menu = gallery::makeSampleMenu();
        menu.setLookAndFeel (lookAndFeels[i]);
        const auto options = PopupMenu::Options().withTargetScreenArea ({ 900, 100, 1, 1 }).withMinimumWidth (180);
        const bool shown = withMenuWindow (menu, options, [&] (Component& window) { use (names[i], window); });
        EXPECT_TRUE (shown);
        closeMenus();
    }
}

// Goldens are drawn by the same FreeType and fonts; a few text edge pixels
// may still differ by more than the channel tolerance.
constexpr guitest::GoldenTolerance goldenTolerance { 3, 12 };
}

TEST (TitleBar, OnlyTheFirstToolkitWindowGetsTheShortTitleBar)
{
    // Windows of earlier tests in this process were drawn first.
    ZEKLookAndFeel::TestSeam::forgetFirstTitleBarHeight();
    guitest::parkPointer();

    WatchedWindow first;
    first.setVisible (true);
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return titleBarSettled (first, 15); }));

    WatchedWindow second;
    second.setTitleBarHeight (22);
    second.setTopLeftPosition (700, 60);
    second.setVisible (true);
    // One posted call gives a window its background and (the first one) its
    // height: once the background is black the height is final.
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return second.getBackgroundColour() == Colours::black; }));
    EXPECT_EQ (second.getTitleBarHeight(), 22);
    EXPECT_EQ (first.getTitleBarHeight(), 15);
    EXPECT_FALSE (first.resizedWhilePainting);
    EXPECT_FALSE (second.resizedWhilePainting);
}

TEST (TitleBar, ButtonsShowTheirHoverMarksUnderInjectedHover)
{
    guitest::parkPointer();
    gallery::GalleryWindow window;
    window.setVisible (true);
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return window.getBackgroundColour() == Colours::black; }));

    auto* close = dynamic_cast<ZEKCloseWindowButton*> (window.getCloseButton());
    auto* minimise = dynamic_cast<ZEKMinimiseWindowButton*> (window.getMinimiseButton());
    ASSERT_NE (close, nullptr);
    ASSERT_NE (minimise, nullptr);

    for (Button* b : { (Button*) close, (Button*) minimise })
    {
        const auto idle = guitest::snapshot (*b);
        guitest::InputDriver driver;
        driver.hover (*b);
        ASSERT_TRUE (b->isOver()) << b->getName() << " is not hovered";
        const auto over = guitest::snapshot (*b);
        ASSERT_TRUE (b->isOver()) << b->getName() << " lost the hover while drawn";
        // The mark: pixels that changed, each reddish or brownish.
        Rectangle<int> changed;
        int count = 0;
        for (int y = 0; y < idle.getHeight(); ++y)
            for (int x = 0; x < idle.getWidth(); ++x)
                if (guitest::channelDifference (idle.getPixelAt (x, y), over.getPixelAt (x, y)) > 20)
                {
                    ++count;
                    changed = changed.isEmpty() ? Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
                    const auto c = over.getPixelAt (x, y);
                    EXPECT_GE (c.getRed(), c.getGreen()) << b->getName() << " " << x << "," << y;
                    EXPECT_LE (c.getBlue(), 0x59) << b->getName() << " " << x << "," << y;
                }
        EXPECT_GT (count, 3) << b->getName();
        const int cx = b->getWidth() / 2;
        if (b == close)
            EXPECT_LT (changed.getRight(), cx) << changed.toString();   // left of the centre
        else
            EXPECT_GE (changed.getX(), cx + 2) << changed.toString();   // right of the centre
        driver.leave (*b);
    }
}

TEST (PopupScaling, AMenuForAScaledComponentIsScaledWithIt)
{
    guitest::parkPointer();
    auto sizeOfMenuFor = [] (float scale)
    {
        guitest::HostPanel panel (200, 100);
        panel.setTransform (AffineTransform::scale (scale));
        guitest::DesktopHost host (panel);

        auto menu = gallery::makeSampleMenu();
        Rectangle<int> bounds;
        withMenuWindow (menu, PopupMenu::Options().withTargetComponent (&panel),
                        [&] (Component& window) { bounds = window.getPeer()->getBounds(); });
        closeMenus();
        return bounds;
    };
    const auto plain = sizeOfMenuFor (1.0f);
    const auto scaled = sizeOfMenuFor (1.25f);
    ASSERT_FALSE (plain.isEmpty());
    EXPECT_NEAR (scaled.getWidth(), plain.getWidth() * 1.25, 2.0);
    EXPECT_NEAR (scaled.getHeight(), plain.getHeight() * 1.25, 2.0);
}

TEST (Goldens, GalleryWindow)
{
    guitest::parkPointer();
    gallery::GalleryWindow window;
    window.setVisible (true);
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return window.getBackgroundColour() == Colours::black; }));
    // The golden is the first window of a process: short title bar.
    window.setTitleBarHeight (15);
    expectMatchesGolden (guitest::snapshot (window), "gallery_window", goldenTolerance);
}

TEST (Goldens, PopupMenusOfTheThreeLookAndFeels)
{
    withSampleMenuOfEach ({ "popup_product", "popup_variant", "popup_preset_browser" },
                          [] (const char* name, Component& window)
                          { expectMatchesGolden (guitest::snapshot (window), name, goldenTolerance); });
}

// A menu window is opaque without a compositing window manager (this
// display has none): whatever its look-and-feel leaves unpainted shows what
// the X server put there, white. Its corners are the menu's own colour.
TEST (MenuWindows, AnOpaqueMenuWindowHasNoCornersOfAnotherColour)
{
    withSampleMenuOfEach ({ "product", "variant", "preset_browser" }, [] (const char*, Component& window)
    {
        EXPECT_EQ (window.isOpaque(), ZEKLookAndFeel::menuWindowsAreOpaque());
        if (! window.isOpaque())
            return;
        Image painted (Image::RGB, window.getWidth(), window.getHeight(), true);
        {
            Graphics g (painted);
            g.fillAll (Colours::white);
            window.paintEntireComponent (g, false);
        }
        const int r = window.getWidth() - 1, b = window.getHeight() - 1;
        for (const auto& corner : { Point<int> (0, 0), Point<int> (r, 0), Point<int> (0, b), Point<int> (r, b),
                                    Point<int> (2, 2), Point<int> (r - 2, b - 2) })
            EXPECT_NE (painted.getPixelAt (corner.x, corner.y).withAlpha (1.0f), Colours::white) << corner.toString();
    });
}

// Both shapes of the menu background: square in an opaque window, rounded
// (see-through corners) in one that can be.
TEST (MenuWindows, TheBackgroundIsSquareOnlyInAnOpaqueWindow)
{
    for (const bool opaque : { true, false })
    {
        SCOPED_TRACE (opaque ? "opaque" : "see-through");
        Image painted (Image::ARGB, 120, 80, true);
        {
            Graphics g (painted);
            ZEKLookAndFeel::drawMenuBackground (g, 120, 80, Colour (0xFF404040), opaque);
        }
        EXPECT_EQ (painted.getPixelAt (0, 0).getAlpha(), opaque ? 255 : 0);
        EXPECT_EQ (painted.getPixelAt (119, 79).getAlpha(), opaque ? 255 : 0);
        EXPECT_EQ (painted.getPixelAt (60, 40), Colours::black);
        EXPECT_EQ (painted.getPixelAt (60, 0), Colour (0xFF404040));
    }
}

TEST (Goldens, AlertWindows)
{
    const struct { const char* name; MessageBoxIconType icon; } cases[] {
        { "alert_no_icon", MessageBoxIconType::NoIcon },
        { "alert_question", MessageBoxIconType::QuestionIcon },
        { "alert_warning", MessageBoxIconType::WarningIcon },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto alert = gallery::makeSampleAlert (c.icon);
        expectMatchesGolden (guitest::snapshot (*alert), c.name, goldenTolerance);
    }
}
} // namespace gallery_test
