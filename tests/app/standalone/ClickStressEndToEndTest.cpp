// Clicks through the real window, round after round: a slot's kind menu
// opened, an item picked, the slot's power button, the preset pop-up opened,
// a tag clicked and the pop-up closed. Each click must take effect without
// the pointer moving again; one that only does after a 2 px move (and 6 s
// of waiting without one) was taken late, one that never does was missed. ORVANE_CLICK_ROUNDS sets the rounds
// (scripts/click-stress.sh runs 500 with OpenGL on and off).
#include "tests/app/standalone/EndToEndFixture.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef Bool
#undef Status
#undef KeyPress

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace standalonetest;

namespace click_stress_test
{
constexpr const char* applicationPath = ORVANE_APPLICATION_PATH;

// A window can go between listing and looking: not an error here.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// One connection of the test's own to the display, for quick looks.
Display* display()
{
    static Display* d = []
    {
        XSetErrorHandler (ignoreXError);
        return XOpenDisplay (nullptr);
    }();
    return d;
}

// The pop-up menus on the screen now: mapped top-level windows that JUCE
// names "menu" (in UTF-8, which XFetchName does not read).
std::vector<unsigned long> shownMenus()
{
    std::vector<unsigned long> menus;
    auto* d = display();
    if (d == nullptr)
        return menus;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        return menus;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (! XGetWindowAttributes (d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty (d, children[i], XA_WM_NAME, 0, 64, False, AnyPropertyType, &type, &format, &items, &after, &value) == Success
            && value != nullptr)
        {
            if (std::string (reinterpret_cast<const char*> (value), items) == "menu")
                menus.push_back (children[i]);
            XFree (value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return menus;
}

// A part of a window's contents as 32-bit pixels; empty when it cannot be read.
std::vector<uint32_t> pixelsOf (unsigned long window, juce::Rectangle<int> area)
{
    std::vector<uint32_t> pixels;
    auto* d = display();
    if (d == nullptr)
        return pixels;
    auto* image = XGetImage (d, window, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            pixels.push_back ((uint32_t) XGetPixel (image, x, y));
    XDestroyImage (image);
    return pixels;
}

struct Tally
{
    int clicks = 0, late = 0, missed = 0, slow = 0;
    std::vector<double> responseMs;
};

struct Mode
{
    const char* name;
    bool openGL;
};

void PrintTo (const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

class ClickStress : public EndToEndFixture, public ::testing::WithParamInterface<Mode>
{
protected:
    ClickStress() : EndToEndFixture ({ applicationPath }) {}

    // Editor coordinates to the screen's.
    void moveTo (int x, int y)
    {
        xdotool ({ "mousemove", std::to_string (origin.x + x), std::to_string (origin.y + menuHeight + y) });
    }

    std::vector<uint32_t> editorPixels (juce::Rectangle<int> area)
    {
        return pixelsOf (windowId, area.translated (0, menuHeight));
    }

    // Clicks where the pointer is and waits for `done`; without it, moves the
    // pointer 2 px and waits again. Counts the outcome.
    bool click (const char* what, Tally& tally, const std::function<bool()>& done)
    {
        ++tally.clicks;
        const auto start = std::chrono::steady_clock::now();
        xdotool ({ "click", "1" });
        const auto waitFor = [&] (int ms)
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
            while (std::chrono::steady_clock::now() < until)
            {
                if (done())
                    return true;
                sleepMs (10);
            }
            return done();
        };
        if (waitFor (2000))
        {
            tally.responseMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            return true;
        }
        // A busy machine may just be slow: a click that waits for the next
        // event does not come by waiting longer without one.
        if (waitFor (4000))
        {
            ++tally.slow;
            std::printf ("%s: click slow (%.0f ms)\n", what,
                         std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            return true;
        }
        xdotool ({ "mousemove_relative", "--", "2", "0" });
        const bool late = waitFor (1500);
        (late ? tally.late : tally.missed)++;
        std::printf ("%s: click %s\n", what, late ? "taken only after the pointer moved" : "missed");
        std::fflush (stdout);
        return late;
    }

    unsigned long windowId = 0;
    juce::Point<int> origin;
    int menuHeight = 0;
};

TEST_P (ClickStress, EveryClickTakesEffectWithoutThePointerMoving)
{
    const auto mode = GetParam();
    const char* roundsText = std::getenv ("ORVANE_CLICK_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max (1, std::atoi (roundsText)) : 15;

    // The fixture switches OpenGL off; on, on this display's software
    // renderer too.
    if (mode.openGL)
    {
        ASSERT_TRUE (settingsFile().replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n  <VALUE name=\"opengl_disabled\" val=\"0\"/>\n</settings>\n"));
        ::setenv ("ORVANE2_OPENGL_ON_SOFTWARE_RENDERER", "1", 1);
    }
    seedPreferences();
    const auto window = startAndWait();
    ::unsetenv ("ORVANE2_OPENGL_ON_SOFTWARE_RENDERER");
    ASSERT_FALSE (window.empty()) << "no window or no JACK ports";
    windowId = std::stoul (window);
    auto geometry = windowGeometry (window);
    origin = { geometry["X"], geometry["Y"] };
    menuHeight = geometry["HEIGHT"] - 682;
    ASSERT_GT (menuHeight, 0);
    focus (window);
    // The editor starts OpenGL a moment after it shows: the context's window
    // then joins the window's tree. Without OpenGL nothing comes.
    if (mode.openGL)
    {
        const int depth = windowTreeDepth (windowId);
        ASSERT_TRUE (pollUntil ([&] { return windowTreeDepth (windowId) > depth; }, 30000, 100)) << "no OpenGL context";
    }

    // OSC2's header: power button, kind box with its arrow; the preset name;
    // the first tag of the pop-up's cloud (in the pop-up's own coordinates).
    const juce::Point<int> power { 97, 155 }, kindArrow { 233, 155 }, presetName { 504, 23 }, outside { 290, 20 };
    const juce::Rectangle<int> header { 84, 145, 166, 20 };
    const juce::Point<int> firstTag { 30, 74 };

    Tally tally;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (shownMenus().empty());

        // The kind menu opens.
        moveTo (kindArrow.x, kindArrow.y);
        sleepMs (30);   // the click comes apart from the move, as a hand's does: part of the stress, not a wait
        auto before = editorPixels (header);
        if (! click ("kind arrow", tally, [] { return ! shownMenus().empty(); }))
            continue;
        sleepMs (300);   // JUCE's menus ignore a release in their first moments: a wait on the program's clock

        // An item: analog and wavetable by turns; the menu closes, the header changes.
        const auto menu = shownMenus().front();
        auto where = windowGeometry (std::to_string (menu));
        xdotool ({ "mousemove", std::to_string (where["X"] + where["WIDTH"] / 2),
                   std::to_string (where["Y"] + (round % 2 == 0 ? 3 : 1) * where["HEIGHT"] / 6) });
        sleepMs (30);   // apart from the move, as above
        click ("kind item", tally, [&] { return shownMenus().empty() && before != editorPixels (header); });

        // The slot's power button.
        moveTo (power.x, power.y);
        sleepMs (30);   // apart from the move, as above
        before = editorPixels (header);
        click ("power button", tally, [&] { return before != editorPixels (header); });

        // The preset pop-up, a tag in it, and closed by a click outside.
        moveTo (presetName.x, presetName.y);
        sleepMs (30);   // apart from the move, as above
        if (! click ("preset name", tally, [] { return ! shownMenus().empty(); }))
            continue;
        sleepMs (300);   // the menus' first moments, as above
        const auto popup = shownMenus().front();
        where = windowGeometry (std::to_string (popup));
        const juce::Rectangle<int> tagArea (firstTag.x - 25, firstTag.y - 10, 50, 20);
        const auto tagBefore = pixelsOf (popup, tagArea);
        xdotool ({ "mousemove", std::to_string (where["X"] + firstTag.x), std::to_string (where["Y"] + firstTag.y) });
        sleepMs (30);   // apart from the move, as above
        click ("pop-up tag", tally, [&] { const auto now = pixelsOf (popup, tagArea); return ! now.empty() && now != tagBefore; });
        moveTo (outside.x, outside.y);
        sleepMs (30);   // apart from the move, as above
        click ("outside the pop-up", tally, [] { return shownMenus().empty(); });
        pollUntil ([] { return shownMenus().empty(); }, 30000, 50);
    }

    auto times = tally.responseMs;
    std::sort (times.begin(), times.end());
    const auto at = [&] (double q) { return times.empty() ? 0.0 : times[(size_t) (q * (double) (times.size() - 1))]; };
    std::printf ("%s: %d rounds, %d clicks, %d taken late, %d missed, %d slower than 2 s; response median %.0f ms, 95th %.0f ms, max %.0f ms\n",
                 mode.name, rounds, tally.clicks, tally.late, tally.missed, tally.slow, at (0.5), at (0.95), at (1.0));
    EXPECT_EQ (tally.late, 0);
    EXPECT_EQ (tally.missed, 0);
    EXPECT_EQ (quit (*applications.back()), 0);
}

INSTANTIATE_TEST_SUITE_P (OpenGL, ClickStress,
                          ::testing::Values (Mode { "opengl_off", false }, Mode { "opengl_on", true }),
                          [] (const ::testing::TestParamInfo<Mode>& info) { return std::string (info.param.name); });
} // namespace click_stress_test
