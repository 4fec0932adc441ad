// The window's place under a real window manager (openbox, started by the
// test in its display): the application opens where it was, after a zoom
// change by the corner too, whether it was quit by the window manager's
// close or by SIGTERM, and the window is never shown anywhere else first.

#include "tests/app/standalone/EndToEndFixture.h"
#include "tests/app/standalone/PreferencesFiles.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace standalonetest;

namespace window_place_end_to_end_test
{
namespace
{
// Where the window was when it was last quit.
constexpr int storedX = 101, storedY = 80;

enum class Quit
{
    windowManagerClose,
    sigterm
};

struct PlaceRow
{
    const char* name;
    const char* zoom;
    Quit quit;
};

std::ostream& operator<< (std::ostream& os, const PlaceRow& row) { return os << row.name; }

const PlaceRow placeRows[] = {
    { "zoom_1_closed_by_the_window_manager", "1.0", Quit::windowManagerClose },
    { "zoom_1_quit_by_sigterm", "1.0", Quit::sigterm },
    { "zoom_1_234_closed_by_the_window_manager", "1.234", Quit::windowManagerClose },
    { "zoom_1_234_quit_by_sigterm", "1.234", Quit::sigterm },
};

std::string describe (const std::vector<ClientPlace>& places)
{
    std::string text;
    for (const auto& p : places)
        text += " " + std::to_string (p.x) + "," + std::to_string (p.y) + " " + std::to_string (p.width) + "x"
                + std::to_string (p.height);
    return text;
}

class WindowPlaceEndToEnd : public EndToEndFixture, public ::testing::WithParamInterface<PlaceRow>
{
protected:
    WindowPlaceEndToEnd() : EndToEndFixture ({ ORVANE_APPLICATION_PATH }) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (EndToEndFixture::SetUp());
        windowManager = std::make_unique<Process> (std::vector<std::string> { "openbox" },
                                                   (root / "openbox.log").getFullPathName().toStdString());
        ASSERT_TRUE (windowManager->isStarted()) << "openbox is missing (scripts/deps.sh)";
        for (int waited = 0; ! windowManagerIsRunning() && waited < 30000; waited += 50)
            sleepMs (50);
        ASSERT_TRUE (windowManagerIsRunning()) << "openbox did not take the display";
    }

    void TearDown() override
    {
        EndToEndFixture::TearDown();
        windowManager.reset();
    }

    // Starts the application and records every place its window is shown
    // at until it is up (its editor's height and its JACK ports); the last
    // one is where it settled. Empty when it did not come up.
    std::vector<ClientPlace> startAndFollow (int editorHeight)
    {
        std::vector<ClientPlace> shown;
        const bool isUp = startUntilUp ([&]
                                        {
                                            const auto window = findClientWindow ("Orvane2");
                                            if (window == 0)
                                                return false;
                                            const auto place = clientPlace (window);
                                            if (place.viewable && (shown.empty() || ! (shown.back() == place)))
                                                shown.push_back (place);
                                            return place.viewable && place.height > editorHeight
                                                   && recorder->waitForPorts (port1, port2, 0);
                                        },
                                        10);
        if (! isUp)
        {
            ADD_FAILURE() << "the window did not come up; shown at" << describe (shown);
            return {};
        }
        return shown;
    }

    void expectAlwaysAtTheStoredPlace (const std::vector<ClientPlace>& shown)
    {
        ASSERT_FALSE (shown.empty());
        std::printf ("shown at%s\n", describe (shown).c_str());
        for (const auto& place : shown)
        {
            EXPECT_EQ (place.x, storedX) << "shown at" << describe (shown);
            EXPECT_EQ (place.y, storedY) << "shown at" << describe (shown);
        }
    }

    void quit (Process& application, unsigned long window)
    {
        if (GetParam().quit == Quit::windowManagerClose)
            ASSERT_TRUE (askWindowManagerToClose (window));
        else
            ASSERT_TRUE (application.sendSignal (SIGTERM));
        ASSERT_EQ (application.waitForExit (30000), 0);

        // A busy server can take a while to drop the ended client's ports.
        for (int waited = 0; recorder->waitForPorts (port1, port2, 0) && waited < 60000; waited += 50)
            sleepMs (50);
        ASSERT_FALSE (recorder->waitForPorts (port1, port2, 0)) << "the application's JACK ports stayed";
    }

    // The interface zoom in the settings file now (0 when it has none).
    double storedZoom() const
    {
        if (auto settings = juce::parseXML (settingsFile()))
            for (auto* value : settings->getChildIterator())
                if (value->getStringAttribute ("name") == "interface_zoom_factor")
                    return value->getDoubleAttribute ("val");
        return 0.0;
    }

    std::unique_ptr<Process> windowManager;
};
} // namespace

TEST_P (WindowPlaceEndToEnd, ItOpensWhereItWasAfterAZoomChangeAndAQuit)
{
    const auto& row = GetParam();
    ASSERT_TRUE (writePreferencesFile (preferencesFile(), { { "audioDeviceState", jackDeviceState() },
                                                            { "windowX", juce::String (storedX) },
                                                            { "windowY", juce::String (storedY) } }));
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
                                                 "  <VALUE name=\"opengl_disabled\" val=\"1\"/>\n"
                                                 "  <VALUE name=\"interface_zoom_factor\" val=\""
                                                 + juce::String (row.zoom) + "\"/>\n</settings>\n"));
    const int editorHeight = (int) (juce::String (row.zoom).getFloatValue() * 682.0f);

    // 1. Shown once, where it was, at its zoom.
    const auto first = startAndFollow (editorHeight);
    ASSERT_NO_FATAL_FAILURE (expectAlwaysAtTheStoredPlace (first));
    const auto opened = first.back();
    const int menuHeight = opened.height - editorHeight;
    ASSERT_GT (menuHeight, 0);

    // 2. Enlarged by the editor's corner: a new zoom, the same place.
    const auto window = std::to_string (findClientWindow ("Orvane2"));
    ASSERT_EQ (xdotool ({ "mousemove", "--window", window, std::to_string (opened.width - 4), std::to_string (opened.height - 4) }), 0);
    xdotool ({ "mousedown", "1" });
    for (int i = 0; i < 8; ++i)
        xdotool ({ "mousemove_relative", "--", "15", "0" });
    xdotool ({ "mouseup", "1" });
    // The application handles X events in order: once a key pressed after
    // the drag sounds, it has handled the whole drag.
    ASSERT_TRUE (recorder->start (port1, port2));
    const auto afterDrag = recorder->position();
    xdotool ({ "keydown", "s" });
    const auto sounded = waitForSound (afterDrag, 30.0);
    xdotool ({ "keyup", "s" });
    ASSERT_GE (sounded, 0) << "a key after the drag did not sound";
    const auto grown = clientPlace (findClientWindow ("Orvane2"));
    const double zoom = storedZoom();
    ASSERT_GT (grown.width, opened.width + 60) << "the corner did not enlarge the window";
    EXPECT_EQ (grown.x, storedX);
    EXPECT_EQ (grown.y, storedY);
    std::printf ("enlarged to %dx%d at %d,%d, zoom %g\n", grown.width, grown.height, grown.x, grown.y, zoom);

    // 3. Quit: the place is kept.
    ASSERT_NO_FATAL_FAILURE (quit (*applications.back(), std::stoul (window)));
    const auto values = readPreferences (preferencesFile());
    ASSERT_TRUE (values.count ("windowX") && values.count ("windowY"));
    EXPECT_EQ (values.at ("windowX").text, juce::String (storedX));
    EXPECT_EQ (values.at ("windowY").text, juce::String (storedY));

    // 4. Restarted: shown once, where it was, at the new zoom.
    const int grownEditorHeight = (int) ((float) zoom * 682.0f);
    const auto again = startAndFollow (grownEditorHeight - 1);
    ASSERT_NO_FATAL_FAILURE (expectAlwaysAtTheStoredPlace (again));
    // The width as the application reads the stored text: narrowed to a
    // float, then times 1069.5 in double.
    EXPECT_EQ (again.back().width, (int) ((double) (float) zoom * 1069.5));
    EXPECT_EQ (again.back().height, grownEditorHeight + menuHeight);
    // The size the window had at the quit (the stored zoom is the last step
    // of the drag, not an earlier one); the reading above may take a pixel.
    EXPECT_NEAR (again.back().width, grown.width, 1) << "enlarged to " << grown.width << "x" << grown.height;
    EXPECT_NEAR (again.back().height, grown.height, 1) << "enlarged to " << grown.width << "x" << grown.height;
    ASSERT_NO_FATAL_FAILURE (quit (*applications.back(), findClientWindow ("Orvane2")));
}

INSTANTIATE_TEST_SUITE_P (Quits, WindowPlaceEndToEnd, ::testing::ValuesIn (placeRows),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace window_place_end_to_end_test
