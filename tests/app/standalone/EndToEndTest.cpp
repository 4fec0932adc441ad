// The application as a user meets it: a separate process on the test's JACK
// dummy server and X display, played through XTEST key events, recorded
// from its JACK ports, moved, reset through its menu and stopped with SIGINT.

#include "framework/RealNumberText.h"
#include "framework/XmlBlob.h"
#include "tests/app/standalone/EndToEndFixture.h"
#include "tests/app/standalone/PreferencesFiles.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#undef Bool
#undef Status
#undef KeyPress

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

using namespace standalonetest;

namespace
{
constexpr const char* applicationPath = ORVANE_APPLICATION_PATH;

class EndToEnd : public EndToEndFixture
{
protected:
    EndToEnd() : EndToEndFixture ({ applicationPath }) {}
};

// A plain window of another client over a place of the screen, holding the
// keyboard focus, as another program's window would.
class CoveringWindow
{
public:
    CoveringWindow (int x, int y)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, 600, 400, 0, 0, 0x808080);
        XMapRaised (display, window);
        XSync (display, False);
        pollUntil ([&]
                   {
                       XWindowAttributes attributes {};
                       return XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
                   },
                   30000);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
        XSync (display, False);
        shown = true;
    }

    ~CoveringWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool isShown() const { return shown; }
    unsigned long id() const { return window; }

private:
    Display* display = nullptr;
    Window window = 0;
    bool shown = false;
};

// Whether top-level window a is stacked above b (no window manager: both
// are children of the root, bottom first).
bool isAbove (unsigned long a, unsigned long b)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int indexA = -1, indexB = -1;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            if (children[i] == a)
                indexA = (int) i;
            if (children[i] == b)
                indexB = (int) i;
        }
        XFree (children);
    }
    XCloseDisplay (display);
    return indexA >= 0 && indexB >= 0 && indexA > indexB;
}
} // namespace

TEST_F (EndToEnd, KeysPlayTheirNotesAndQuittingWritesThePreferences)
{
    std::string window;
    ASSERT_NO_FATAL_FAILURE (startPlaying (window));

    // 's' plays note 48; 'b' then 's' note 60; shift with 's' nothing.
    const auto s = play ({ "s" });
    expectNote (s, 48);

    tap ("b");
    const auto up = play ({ "s" });
    expectNote (up, 60);

    const auto shifted = play ({ "shift", "s" });
    expectSilence (shifted);

    // The focus goes to the root window while a key is held: every note
    // stops although the key is still down. The pointer leaves the window
    // first, or X would send the root's key events on to the window below it.
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    {
        const auto rootWindow = runCommand ({ "xdotool", "search", "--maxdepth", "0", "--name", "" }).output;
        ASSERT_FALSE (rootWindow.empty());
        const auto down = recorder->position();
        pressKey ("s");
        const auto onset = waitForSound (down, 10.0);
        waitForRecording (std::max<int64_t> (onset, down), 0.2);
        const auto left = recorder->position();
        const int focusMoved = xdotool ({ "windowfocus", "--sync", rootWindow.substr (0, rootWindow.find ('\n')) });
        waitForRecording (recorder->position(), releaseSeconds + 1.0);
        const auto stillDown = recorder->position();
        releaseKey ("s");

        ASSERT_GE (onset, 0) << "the held key did not sound";
        ASSERT_EQ (focusMoved, 0);
        const auto x = recording();
        EXPECT_GT (dBFS (rms (x, onset + frames (0.05), left)), -40.0);
        EXPECT_LT (dBFS (peak (x, stillDown - frames (0.3), stillDown)), -60.0) << "still sounding after the focus went";
        focus (window);
    }

    // Moved, then stopped from outside. The application handles X events in
    // order, so once a key pressed after the move sounds, it knows the move.
    ASSERT_EQ (xdotool ({ "windowmove", "--sync", window, "100", "120" }), 0);
    const auto afterMove = recorder->position();
    pressKey ("s");
    EXPECT_GE (waitForSound (afterMove, 10.0), 0) << "a key after the move did not sound";
    releaseKey ("s");
    EXPECT_EQ (quit (*applications.back()), 0);

    const auto values = readPreferences (preferencesFile());
    ASSERT_TRUE (values.count ("windowX") && values.count ("windowY"));
    EXPECT_EQ (values.at ("windowX").text, "100");
    EXPECT_EQ (values.at ("windowY").text, "120");

    // JUCE keeps an XML value as an element of its own in the file.
    ASSERT_TRUE (values.count ("audioDeviceState"));
    const auto& setup = values.at ("audioDeviceState").element;
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getTagName(), "DEVICESETUP");
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");

    ASSERT_TRUE (values.count ("filterState"));
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (values.at ("filterState").text));
    const auto state = readXmlBlob (block.getData(), (int) block.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "stateinfo");
}

TEST_F (EndToEnd, ARestartKeepsTheDeviceAndThePlaceRefusesASecondInstanceAndResets)
{
    // A first run leaves its preferences, the window moved.
    seedPreferences();
    {
        const auto window = startAndWait();
        ASSERT_FALSE (window.empty()) << "no window or no JACK ports";
        ASSERT_TRUE (recorder->start (port1, port2));
        ASSERT_EQ (xdotool ({ "windowmove", "--sync", window, "100", "120" }), 0);
        // The quit is a signal, not an X event: only once a key pressed after
        // the move sounds is the application sure to know the move.
        focus (window);
        const auto afterMove = recorder->position();
        pressKey ("s");
        EXPECT_GE (waitForSound (afterMove, 30.0), 0) << "a key after the move did not sound";
        releaseKey ("s");
        waitForRecording (recorder->position(), releaseSeconds + 0.5);
        ASSERT_EQ (quit (*applications.back()), 0);
    }
    // A busy server can take a while to drop the ended client. While its
    // ports are there, the restarted application would be "Orvane2-01" and
    // the recorder would find the old ports.
    ASSERT_TRUE (pollUntil ([&] { return ! recorder->waitForPorts (port1, port2, 0); }, 60000, 50))
        << "the first run's JACK ports stayed";
    applications.clear();

    // Restarted with nothing seeded: the device comes from "audioDeviceState".
    const auto window = startAndWait();
    ASSERT_FALSE (window.empty()) << "the restarted application found no JACK device";
    ASSERT_TRUE (recorder->start (port1, port2));

    // Where it was.
    auto geometry = windowGeometry (window);
    EXPECT_EQ (geometry["X"], 100);
    EXPECT_EQ (geometry["Y"], 120);

    focus (window);
    warmUp();
    expectNote (play ({ "s" }), 48);

    // A second instance quits at once, without a window, saying so, while
    // the first keeps sounding.
    {
        int64_t onset = -1, up = 0;
        int secondExit = -1;
        std::vector<std::string> windows;
        const bool clean = takeWithoutXruns ([&]
        {
            const auto down = recorder->position();
            pressKey ("s");
            onset = waitForSound (down, 10.0);
            auto& second = startApplication();
            secondExit = second.waitForExit (30000);
            windows = findWindows ("^Orvane2$");
            waitForRecording (recorder->position(), 0.4);
            up = recorder->position();
            releaseKey ("s");
            waitForRecording (up, releaseSeconds + 0.5);
            return Span { std::max<int64_t> (onset, down), up };
        });

        ASSERT_TRUE (clean);
        ASSERT_GE (onset, 0) << "the held key did not sound";
        EXPECT_EQ (secondExit, 0);
        EXPECT_EQ (windows.size(), 1u);
        EXPECT_TRUE (applications.front()->isRunning());
        const auto said = (root / ("application-" + juce::String (numStarted - 1) + ".log")).loadFileAsString();
        EXPECT_TRUE (said.contains ("Orvane2 is already running\n")) << said;
        EXPECT_EQ (said.indexOf ("Orvane2 is already running"), said.lastIndexOf ("Orvane2 is already running")) << said;
        const auto from = onset + frames (0.05);
        ASSERT_GT (up - from, frames (0.25));
        const auto gap = firstDrop (recording(), from, up, frames (0.05));
        EXPECT_LT (gap, 0) << "gap at " << gap / rate << " s";
    }

    // Covered by another program's window that took the focus, the running
    // window comes to the front at a second start, and its keys play again.
    {
        CoveringWindow cover (100, 120);
        ASSERT_TRUE (cover.isShown());
        ASSERT_FALSE (isAbove (std::stoul (window), cover.id()));
        auto& second = startApplication();
        EXPECT_EQ (second.waitForExit (30000), 0);
        EXPECT_TRUE (pollUntil ([&] { return isAbove (std::stoul (window), cover.id()); }, 30000, 50))
            << "the running window stayed behind";
        // The raise gives the window the focus back; a key before that would go to the cover.
        EXPECT_TRUE (pollUntil ([&] { return hasInputFocus (std::stoul (window)); }, 30000, 50))
            << "the raised window did not take the focus";
        const auto down = recorder->position();
        pressKey ("s");
        EXPECT_GE (waitForSound (down, 10.0), 0) << "the keys do not play after the raise";
        releaseKey ("s");
        waitForRecording (recorder->position(), releaseSeconds + 0.5);
    }

    // Reset from the menu: "Options", then its second item.
    ASSERT_EQ (xdotool ({ "mousemove", "--window", window, "20", "10", "click", "1" }), 0);
    const auto menu = runCommand ({ "xdotool", "search", "--sync", "--onlyvisible", "--name", "^menu$" }, 30000);
    const auto menuWindow = menu.output.substr (0, menu.output.find ('\n'));
    ASSERT_FALSE (menuWindow.empty()) << "the Options menu did not open";
    // JUCE's menus ignore a click in their first 250 ms: a wait on the clock
    // the program keeps, counted from when the menu was seen.
    sleepMs (300);
    auto menuGeometry = windowGeometry (menuWindow);
    ASSERT_EQ (xdotool ({ "mousemove", std::to_string (menuGeometry["X"] + menuGeometry["WIDTH"] / 2),
                          std::to_string (menuGeometry["Y"] + menuGeometry["HEIGHT"] * 3 / 4), "click", "1" }),
               0);
    ASSERT_TRUE (pollUntil ([&] { return findWindows ("^menu$").empty(); }, 20000, 100)) << "the menu stayed open";

    // Reset removes "filterState" as its last step; the removal reaches the
    // file once the save delay has passed (a busy machine may run the save
    // timer late). Only then is the key sure to reach the new processor.
    EXPECT_TRUE (pollUntil ([&] { return readPreferences (preferencesFile()).count ("filterState") == 0; }, 60000, 100))
        << "the reset did not reach the preferences";

    // The new processor and editor finish starting as a start does.
    focus (window);
    warmUp();
    expectNote (play ({ "s" }), 48);

    EXPECT_EQ (quit (*applications.front()), 0);
    const auto values = readPreferences (preferencesFile());
    EXPECT_EQ (values.count ("filterState"), 1u);
    ASSERT_TRUE (values.count ("windowX") && values.count ("windowY"));
    EXPECT_EQ (values.at ("windowX").text.getIntValue(), 100);
    EXPECT_EQ (values.at ("windowY").text.getIntValue(), 120);
}

// A new user's first start, then a start with three presets in the library:
// what the application had as its preset shows in the processor state it
// stores when it quits.
TEST_F (EndToEnd, ItStartsWithTheBlankPresetOrTheFirstPresetByName)
{
    const auto applicationRoot = root / "data/ZEK/Orvane-2";

    // An empty data folder: the Presets folder and its User bank are made,
    // and the sound is a new, never saved blank preset.
    applicationRoot.deleteRecursively();   // not even the settings file
    seedPreferences();
    ASSERT_FALSE (applicationRoot.exists());
    {
        ASSERT_FALSE (startAndWait().empty()) << "no window or no JACK ports";
        ASSERT_EQ (quit (*applications.back()), 0);
    }
    EXPECT_TRUE (applicationRoot.getChildFile ("Presets/User").isDirectory());

    bool unsaved = false;
    auto preset = storedPreset (preferencesFile(), unsaved);
    ASSERT_NE (preset, nullptr) << "no preset in the stored processor state";
    EXPECT_TRUE (unsaved);
    auto* info = preset->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "untitled");
    const auto* envelope = firstEnvelope (*preset);
    ASSERT_NE (envelope, nullptr);
    const double blankAttack = envelope->getDoubleAttribute ("Attack", -1.0);

    ASSERT_TRUE (pollUntil ([&] { return ! recorder->waitForPorts (port1, port2, 0); }, 60000, 50))
        << "the first run's JACK ports stayed";
    applications.clear();

    // Another program holding the lock meanwhile would make the second
    // start a second instance.
    ASSERT_TRUE (noOtherInstance (60000)) << "another Orvane2 is running on this machine";

    // Three presets in three banks; by name "alpha 9" comes first ("Alpha 10"
    // after it: names compare ignoring case, numbers by value). The stored
    // state from the first run is gone, so nothing but the library chooses.
    const juce::String firstUid = "0123456789abcdef0123456789abcdef";
    writePresetFile (applicationRoot.getChildFile ("Presets/Pads/Alpha 10.op2"), "11111111111111111111111111111111", 0.25);
    writePresetFile (applicationRoot.getChildFile ("Presets/User/alpha 9.op2"), firstUid, 0.625);
    writePresetFile (applicationRoot.getChildFile ("Presets/Bass/Zed.op2"), "22222222222222222222222222222222", 0.125);
    ASSERT_NE (blankAttack, 0.625);
    seedPreferences();
    {
        ASSERT_FALSE (startAndWait().empty()) << "no window or no JACK ports after adding presets";
        ASSERT_EQ (quit (*applications.back()), 0);
    }

    preset = storedPreset (preferencesFile(), unsaved);
    ASSERT_NE (preset, nullptr) << "no preset in the stored processor state";
    EXPECT_FALSE (unsaved);
    info = preset->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "alpha 9");
    EXPECT_EQ (info->getStringAttribute ("UID"), firstUid);
    envelope = firstEnvelope (*preset);
    ASSERT_NE (envelope, nullptr);
    EXPECT_NEAR (envelope->getDoubleAttribute ("Attack", -1.0), 0.625, 1.0e-6);

    // The library wrote nothing into the presets.
    EXPECT_EQ (applicationRoot.getChildFile ("Presets").findChildFiles (juce::File::findFiles, true, "*").size(), 3);
}

TEST_F (EndToEnd, WithoutADisplayItSaysSoAndExitsWithAnError)
{
    const auto log = root / "no-display.log";
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    const auto authority = juce::SystemStats::getEnvironmentVariable ("XAUTHORITY", {});
    // Without DISPLAY JUCE tries ":0", which may be another test's server:
    // without this process's cookie it cannot be opened either.
    ::unsetenv ("DISPLAY");
    ::setenv ("XAUTHORITY", (root / "no-authority").getFullPathName().toRawUTF8(), 1);
    Process application (programCommand(), log.getFullPathName().toStdString());
    ::setenv ("DISPLAY", display.toRawUTF8(), 1);
    if (authority.isNotEmpty())
        ::setenv ("XAUTHORITY", authority.toRawUTF8(), 1);
    else
        ::unsetenv ("XAUTHORITY");

    EXPECT_EQ (application.waitForExit (20000), 1);
    EXPECT_TRUE (log.loadFileAsString().contains ("no X display")) << log.loadFileAsString();
    EXPECT_FALSE (preferencesFile().exists());
}

namespace
{
// The interface settings as stored, in file order.
std::vector<std::pair<juce::String, juce::String>> settingsValues (const juce::File& file)
{
    std::vector<std::pair<juce::String, juce::String>> values;
    if (auto root = juce::parseXML (file))
        for (auto* value : root->getChildIterator())
            values.emplace_back (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
    return values;
}

// The part of a window capture below the menu bar, as the editor's pixels.
juce::Image editorPart (const WindowCapture& capture, int menuHeight)
{
    const int height = capture.height - menuHeight;
    if (capture.width <= 0 || height <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, capture.width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < capture.width; ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) capture.argb[(size_t) ((y + menuHeight) * capture.width + x)]));
    return image;
}
} // namespace

// The product editor through the real window: it looks as built, the Master
// knob and the tabs work with the mouse while the keys keep playing, the
// corner stores the zoom and a restart opens at it.
TEST_F (EndToEnd, TheEditorIsDrivenWithTheMouseAndItsZoomSurvivesARestart)
{
    std::string window;
    ASSERT_NO_FATAL_FAILURE (startPlaying (window));

    // The note of 's' sounds while the key is held (the onset's delay is
    // the key tests' business; a busy machine stretches it here).
    const auto expectSounds = [&] (const Played& played)
    {
        const auto x = recording();
        const auto onset = firstAbove (x, played.keyDown, played.keyUp, 0.003f);
        ASSERT_GE (onset, 0) << "no sound while the key was held";
        const auto from = onset + frames (0.05);
        EXPECT_GT (dBFS (rms (x, from, played.keyUp)), -40.0);
        const double period = rate / noteFrequency (48);
        const auto found = findPeriod (x, from, played.keyUp, 0.7 * period, 1.4 * period);
        EXPECT_NEAR (rate / found.period, noteFrequency (48), noteFrequency (48) * 0.01);
    };

    auto geometry = windowGeometry (window);
    const int menuHeight = geometry["HEIGHT"] - 682;
    ASSERT_GT (menuHeight, 0);
    ASSERT_EQ (geometry["WIDTH"], 1069);

    // The editor's pixels now.
    const auto editorImage = [&] { return editorPart (captureWindow (std::stoul (window)), menuHeight); };
    // Waits until an area of the editor differs from `before` (the program
    // has handled the events that change it and painted).
    const auto changes = [&] (juce::Rectangle<int> area, const juce::Image& before)
    {
        return pollUntil ([&] { const auto now = editorImage(); return now.isValid() && differing (now, before, area) > 10; }, 30000);
    };

    // What the window shows is what the editor draws: the toolbar's meter
    // and knob aside, the module area and the bottom bar as built (once the
    // pointer's leaving has been painted).
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    {
        const auto golden = juce::ImageFileFormat::loadFrom (juce::File (ORVANE_GOLDEN_FOLDER).getChildFile ("editor_zoom1_closed.png"));
        ASSERT_TRUE (golden.isValid());
        juce::Image image;
        const auto matches = [&]
        {
            image = editorImage();
            return image.getBounds() == golden.getBounds()
                   && differing (image, golden, image.getBounds()) <= image.getWidth() * image.getHeight() / 200;
        };
        pollUntil (matches, 15000, 100);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), golden.getWidth());
        ASSERT_EQ (image.getHeight(), golden.getHeight());
        const int differ = differing (image, golden, image.getBounds());
        EXPECT_LE (differ, image.getWidth() * image.getHeight() / 200) << differ << " pixels differ";
    }

    // Editor coordinates to the window's.
    const auto at = [&] (int x, int y) { return std::vector<std::string> { std::to_string (x), std::to_string (y + menuHeight) }; };
    const auto moveTo = [&] (int x, int y)
    {
        const auto p = at (x, y);
        return xdotool ({ "mousemove", "--window", window, p[0], p[1] });
    };

    // The Master knob turned all the way down silences the keys; back up,
    // they sound. Once the knob shows the turn, the program has it; the
    // volume then glides there within 0.2 s of sound.
    const juce::Rectangle<int> masterKnob { 1001 - 12, 19 - 12, 24, 24 };
    const auto turnMaster = [&] (int step)
    {
        const auto before = editorImage();
        ASSERT_EQ (moveTo (1001, 19), 0);
        xdotool ({ "mousedown", "1" });
        for (int i = 0; i < 10; ++i)
            xdotool ({ "mousemove_relative", "--", "0", std::to_string (step) });
        xdotool ({ "mouseup", "1" });
        ASSERT_TRUE (changes (masterKnob, before)) << "the Master knob did not turn";
        waitForRecording (recorder->position(), 0.2);
    };
    ASSERT_NO_FATAL_FAILURE (turnMaster (40));
    expectSilence (play ({ "s" }));
    ASSERT_NO_FATAL_FAILURE (turnMaster (-40));
    expectSounds (play ({ "s" }));

    // "patches" opens the drawer; keys still play after the click. The
    // page's background fills the drawer below its top strip.
    const auto pageShown = [&]
    {
        const auto image = editorImage();
        return image.isValid() && (image.getPixelAt (274, 540).getARGB() & 0xFFFFFF) == 0x242424u;
    };
    ASSERT_EQ (moveTo (50, 662), 0);
    xdotool ({ "click", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    pollUntil (pageShown, 30000);
    {
        const auto image = editorImage();
        ASSERT_TRUE (image.isValid());
        // The page's background fills the drawer below its top strip, and
        // the module area above still shows its slots.
        const auto page = image.getPixelAt (274, 540);
        EXPECT_EQ (page.getARGB() & 0xFFFFFF, 0x242424u) << page.toDisplayString (true);
        const auto slot = image.getPixelAt (200, 120);
        EXPECT_NE (slot.getARGB() & 0xFFFFFF, 0x242424u);
        EXPECT_NE (slot.getARGB() & 0xFFFFFF, 0u);
    }
    expectSounds (play ({ "s" }));
    ASSERT_EQ (moveTo (50, 662), 0);
    xdotool ({ "click", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    ASSERT_TRUE (pollUntil ([&] { return ! pageShown(); }, 30000)) << "the drawer did not close";

    // 's' held through tab clicks and a knob turn: no click inside the
    // editor takes the keys, so the note never stops until the key is up.
    // The drawer closed again shows the program has had every click.
    {
        // The page leaves the probed pixel before the slide ends: the closed
        // look is the first that two looks 100 ms apart agree on.
        const juce::Rectangle<int> drawer { 7, 446, 1055, 200 };
        juce::Image closed;
        pollUntil ([&]
                   {
                       const auto now = editorImage();
                       const bool settled = closed.isValid() && now.isValid() && differing (now, closed, drawer) == 0;
                       closed = now;
                       return settled;
                   },
                   30000, 100);
        const auto onset = holdKey (0.2);
        ASSERT_GE (onset, 0) << "the held key did not sound";

        ASSERT_EQ (moveTo (135, 662), 0);   // "keyboard"
        xdotool ({ "click", "1" });
        ASSERT_TRUE (changes (drawer, closed)) << "the keyboard page did not open";
        ASSERT_EQ (moveTo (1001, 19), 0);   // Master, already at its top
        xdotool ({ "mousedown", "1" });
        for (int i = 0; i < 3; ++i)
            xdotool ({ "mousemove_relative", "--", "0", "-20" });
        xdotool ({ "mouseup", "1" });
        ASSERT_EQ (moveTo (135, 662), 0);   // close the drawer again
        xdotool ({ "click", "1" });
        ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
        ASSERT_TRUE (pollUntil ([&] { const auto now = editorImage(); return now.isValid() && differing (now, closed, drawer) <= 10; }, 30000))
            << "the drawer did not close";
        waitForRecording (recorder->position(), 0.2);

        const auto up = recorder->position();
        releaseKey ("s");
        const auto drop = firstDrop (recording(), onset + frames (0.1), up, frames (0.05));
        ASSERT_LT (drop, 0) << "the note dropped " << (drop - onset) * 1000.0 / rate << " ms after its onset";
        waitForRecording (up, releaseSeconds + 0.5);
    }

    // A modulation drag while 's' is held: the bottom bar's "velocity"
    // source onto the VCA "Level" knob's empty second zone (the blank
    // preset's envelope holds the first). The drag image takes the focus
    // inside the window, which releases no note, and a positive velocity
    // only raises the level.
    {
        const juce::Point<int> velocity { 1048, 663 };   // bottom bar (0, 647): source at (1035, 3, 26, 26)
        const juce::Point<int> levelZone { 506, 636 };   // VCA slot (329, 548): zone 1 at (171, 82, 12, 12)
        const juce::Rectangle<int> zoneArea { levelZone.x - 8, levelZone.y - 8, 16, 16 };
        const auto beforeDrag = editorImage();
        const auto onset = holdKey (0.2);
        ASSERT_GE (onset, 0) << "the held key did not sound";

        ASSERT_EQ (moveTo (velocity.x, velocity.y), 0);
        xdotool ({ "mousedown", "1" });
        for (int i = 1; i <= 10; ++i)
        {
            const auto p = velocity + (levelZone - velocity) * i / 10;
            moveTo (p.x, p.y);
        }
        xdotool ({ "mouseup", "1" });
        // The zone shows the dropped connection once the program has had the drop.
        ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
        ASSERT_TRUE (changes (zoneArea, beforeDrag)) << "the level's zone shows no connection";
        waitForRecording (recorder->position(), 0.2);

        const auto up = recorder->position();
        releaseKey ("s");
        const auto drop = firstDrop (recording(), onset + frames (0.1), up, frames (0.05));
        ASSERT_LT (drop, 0) << "the note dropped " << (drop - onset) * 1000.0 / rate << " ms after its onset, during the drag";
        waitForRecording (up, releaseSeconds + 0.5);
    }

    // The corner dragged right by 200: the window grows at the fixed ratio
    // and the file holds the new zoom.
    geometry = windowGeometry (window);
    const int width = geometry["WIDTH"];
    ASSERT_EQ (moveTo (width - 4, 682 - 4), 0);
    xdotool ({ "mousedown", "1" });
    for (int i = 0; i < 10; ++i)
        xdotool ({ "mousemove_relative", "--", "20", "0" });
    xdotool ({ "mouseup", "1" });
    // Grown, and the zoom written for that width.
    const auto zoomStored = [&]
    {
        geometry = windowGeometry (window);
        const auto values = settingsValues (settingsFile());
        return geometry["WIDTH"] > 1069 + 150 && values.size() == 3
               && values[2].second == formatRealNumberGeneral (geometry["WIDTH"] / 1069.5);
    };
    pollUntil (zoomStored, 30000, 100);
    const int grownWidth = geometry["WIDTH"];
    const int grownEditorHeight = geometry["HEIGHT"] - menuHeight;
    EXPECT_GT (grownWidth, 1069 + 150);
    EXPECT_NEAR (grownEditorHeight, grownWidth * 682.0 / 1069.5, 2.0);
    {
        const auto values = settingsValues (settingsFile());
        ASSERT_EQ (values.size(), 3u);
        EXPECT_EQ (values[2].second, formatRealNumberGeneral (grownWidth / 1069.5));
    }

    // Quit: the file lists the switch, then the two defaulted keys.
    EXPECT_EQ (quit (*applications.back()), 0);

    // The dropped connection is part of the stored sound: velocity (output 3
    // of the keyboard follow) in the level's second zone.
    {
        bool unsaved = false;
        const auto preset = storedPreset (preferencesFile(), unsaved);
        ASSERT_NE (preset, nullptr) << "no preset in the stored processor state";
        int found = 0;
        for (auto* connection : preset->getChildWithTagNameIterator ("connection"))
        {
            auto* source = connection->getChildByName ("source");
            auto* dest = connection->getChildByName ("dest");
            if (source != nullptr && dest != nullptr && source->getStringAttribute ("name") == "KeyboardFollow"
                && source->getIntAttribute ("pin") == 3 && dest->getStringAttribute ("name") == "Vca"
                && dest->getIntAttribute ("pin") == 1 && dest->getIntAttribute ("slot") == 1)
                ++found;
        }
        EXPECT_EQ (found, 1) << "the velocity connection on the level is not in the stored preset";
    }
    const auto values = settingsValues (settingsFile());
    ASSERT_EQ (values.size(), 3u);
    EXPECT_EQ (values[0].first, "opengl_disabled");
    EXPECT_EQ (values[1].first, "helptooltip_enabled");
    EXPECT_EQ (values[2].first, "interface_zoom_factor");
    const float zoom = (float) values[2].second.getDoubleValue();

    // A restart opens the editor at the stored zoom.
    const auto again = startAndWait();
    ASSERT_FALSE (again.empty());
    std::map<std::string, int> reopened;
    pollUntil ([&] { reopened = windowGeometry (again); return reopened["WIDTH"] == (int) ((double) zoom * 1069.5); }, 30000, 100);
    EXPECT_EQ (reopened["WIDTH"], (int) ((double) zoom * 1069.5));
    EXPECT_EQ (reopened["HEIGHT"] - menuHeight, (int) (zoom * 682.0f));
}

// A logout or `kill` asks the application to quit as the close button does:
// the preferences afterwards hold the window, the device and the state.
TEST_F (EndToEnd, SigtermQuitsAsTheCloseButtonDoesAndWritesThePreferences)
{
    // Once a key sounds, the program has finished starting.
    std::string window;
    ASSERT_NO_FATAL_FAILURE (startPlaying (window));

    auto& process = *applications.back();
    ASSERT_TRUE (process.sendSignal (SIGTERM));
    EXPECT_EQ (process.waitForExit (30000), 0);

    const auto values = readPreferences (preferencesFile());
    for (const char* key : { "windowX", "windowY", "audioDeviceState", "filterState" })
        EXPECT_EQ (values.count (key), 1u) << key;
    EXPECT_EQ (settingsValues (settingsFile()).size(), 3u);
}

//==============================================================================
// Hostile files in the application's places, as a user, a dotfile manager or
// a broken disk leave them: the application starts, quits normally and keeps
// its settings with each. Each used to hang it, crash it or drop the
// settings.
namespace
{
// JUCE's parser loops for ever on an instruction followed by text inside an
// element; kept escaped in a value, it passes the check of the file itself.
const char* const hangingValue = "<DEVICESETUP><?x?>t</DEVICESETUP>";

bool isKind (const juce::File& file, mode_t kind)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}
} // namespace

TEST_F (EndToEnd, HostileFilesLeaveItStartingQuittingAndKeepingItsSettings)
{
    const auto home = root / "home";
    const auto appRoot = root / "data/ZEK/Orvane-2";
    const auto settingsText = settingsFile().loadFileAsString();

    struct Row
    {
        const char* what;
        std::function<void()> arrange;
        bool jackDevice;   // the stored JACK device is used
        std::function<void (const std::string& log)> check;
    };

    const Row rows[] = {
        { "a device state JUCE's parser would hang on",
          [&] { writePreferencesFile (preferencesFile(), { { "audioDeviceState", hangingValue }, { "windowX", "7" } }); },
          false,
          [&] (const std::string& log) {
              EXPECT_NE (log.find ("\"audioDeviceState\""), std::string::npos) << log;
              EXPECT_NE (log.find ("holds a processing instruction"), std::string::npos) << log;
          } },
        { "another value JUCE's parser would hang on when it saves",
          [&] { writePreferencesFile (preferencesFile(), { { "audioDeviceState", jackDeviceState() }, { "windowY", hangingValue } }); },
          true,
          [&] (const std::string& log) { EXPECT_NE (log.find ("\"windowY\""), std::string::npos) << log; } },
        { "the preferences file as a link to a file elsewhere",
          [&] {
              const auto real = home.getChildFile ("dotfiles/Orvane2.settings");
              writePreferencesFile (real, { { "audioDeviceState", jackDeviceState() } });
              preferencesFile().deleteFile();
              ::symlink (real.getFullPathName().toRawUTF8(), preferencesFile().getFullPathName().toRawUTF8());
          },
          true,
          [&] (const std::string&) {
              EXPECT_TRUE (preferencesFile().isSymbolicLink());
              EXPECT_TRUE (home.getChildFile ("dotfiles/Orvane2.settings").loadFileAsString().contains ("filterState"));
          } },
        { "the interface settings as a named pipe",
          [&] { settingsFile().deleteFile(); ::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600); },
          true,
          [&] (const std::string&) {
              EXPECT_TRUE (isKind (settingsFile(), S_IFREG));
              EXPECT_TRUE (isKind (settingsFile().getSiblingFile ("settings.xml.bad"), S_IFIFO));
          } },
        { "the interface settings as a link to /dev/zero",
          [&] { settingsFile().deleteFile(); ::symlink ("/dev/zero", settingsFile().getFullPathName().toRawUTF8()); },
          true,
          [&] (const std::string&) {
              EXPECT_TRUE (isKind (settingsFile(), S_IFREG));
              EXPECT_TRUE (isKind (settingsFile().getSiblingFile ("settings.xml.bad"), S_IFLNK));
          } },
        { "the mapping file as a named pipe",
          [&] { ::mkfifo (appRoot.getChildFile ("CCMapping.ccm").getFullPathName().toRawUTF8(), 0600); },
          true,
          // No mapping changed: the refused file stays where it is.
          [&] (const std::string& log) {
              EXPECT_TRUE (isKind (appRoot.getChildFile ("CCMapping.ccm"), S_IFIFO));
              EXPECT_NE (log.find ("CCMapping.ccm"), std::string::npos) << log;
          } },
        { "a font file named in bytes that are not UTF-8",
          [&] {
              const auto fonts = home.getChildFile (".fonts");
              fonts.createDirectory();
              juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").copyFileTo (fonts.getChildFile ("DejaVuSans.ttf"));
              for (const std::string& name : { "\xc0\xaf" + std::string (200, 'a') + ".ttf", "\x80" + std::string (200, 'b') })
                  if (FILE* f = std::fopen ((fonts.getFullPathName().toStdString() + "/" + name).c_str(), "w"))
                      std::fclose (f);
          },
          true,
          [&] (const std::string&) {} },
        { "temporary files of saves that were interrupted",
          [&] {
              seedPreferences();
              for (const char* name : { "Orvane2_temp1a2b3c4d.settings", ".tmpAbC123" })
              {
                  const auto file = preferencesFile().getSiblingFile (name);
                  file.replaceWithText ("<PROPERTIES>");
                  file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));
              }
          },
          true,
          [&] (const std::string&) {
              EXPECT_FALSE (preferencesFile().getSiblingFile ("Orvane2_temp1a2b3c4d.settings").exists());
              EXPECT_FALSE (preferencesFile().getSiblingFile (".tmpAbC123").exists());
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each row from a clean home and application root.
        std::filesystem::remove_all (home.getFullPathName().toStdString());
        std::filesystem::remove_all (appRoot.getFullPathName().toStdString());
        home.createDirectory();
        appRoot.createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (settingsText));
        seedPreferences();
        row.arrange();

        const int started = numStarted;
        std::string window;
        if (row.jackDevice)
        {
            window = startAndWait();
        }
        else
        {
            startApplication();
            pollUntil ([&]
                       {
                           const auto windows = findWindows ("^Orvane2$");
                           window = windows.empty() ? std::string() : windows.front();
                           return ! window.empty();
                       },
                       60000, 100);
        }
        ASSERT_FALSE (window.empty()) << "it does not start";
        // Started: the editor shown at its full height.
        EXPECT_TRUE (pollUntil ([&] { return windowGeometry (window)["HEIGHT"] > 682; }, 30000, 100)) << "no editor";
        EXPECT_EQ (quit (*applications.back()), 0) << "it does not quit normally";
        applications.clear();

        const auto log = (root / ("application-" + juce::String (numStarted - 1) + ".log")).loadFileAsString().toStdString();
        EXPECT_GE (numStarted, started + 1);
        row.check (log);

        // The settings were written at quit.
        const auto values = readPreferences (preferencesFile());
        for (const char* key : { "windowX", "windowY", "audioDeviceState", "filterState" })
            EXPECT_EQ (values.count (key), 1u) << key << "\n" << log;
        if (row.jackDevice && values.count ("audioDeviceState") == 1 && values.at ("audioDeviceState").element != nullptr)
        {
            EXPECT_EQ (values.at ("audioDeviceState").element->getStringAttribute ("deviceType"), "JACK");
        }
    }
}

// Each trouble met by a start or a quit is said once, in words that name
// its real cause and its files.
TEST_F (EndToEnd, ATroubleAtStartOrQuitIsSaidOnceWithItsCause)
{
    const auto home = root / "home";
    const auto appRoot = root / "data/ZEK/Orvane-2";
    const auto settingsText = settingsFile().loadFileAsString();

    struct Row
    {
        const char* what;
        std::function<void()> arrange;
        const char* marker;                  // in exactly one line of the log
        std::function<std::string()> also;   // in the log too
        const char* never;                   // nowhere in the log
    };

    const Row rows[] = {
        { "the presets folder replaced by a file",
          [&] { appRoot.getChildFile ("Presets").replaceWithText ("in the way"); },
          "is a file, not a folder",
          [&] { return "\"" + appRoot.getChildFile ("Presets").getFullPathName().toStdString() + "\""; },
          "Not a directory" },
        { "a mapping file that is not read",
          [&] { appRoot.getChildFile ("CCMapping.ccm").replaceWithText ("not a mapping"); },
          "CCMapping.ccm\" is not read", [] { return std::string(); }, nullptr },
        { "a kept sound that is not read",
          [&] { writePreferencesFile (preferencesFile(), { { "audioDeviceState", jackDeviceState() }, { "filterState", "12.!!!!!!!!!!!!!!!!" } }); },
          "set aside as \"filterState.bad\"",
          [&] { return "in \"" + preferencesFile().getFullPathName().toStdString() + "\""; }, "in \"\"" },
        { "preferences that cannot be written at quit",
          [&] {
              // A link into a folder that is not there: read as no file, never written.
              preferencesFile().deleteFile();
              ::symlink ((root / "gone/Orvane2.settings").getFullPathName().toRawUTF8(),
                         preferencesFile().getFullPathName().toRawUTF8());
          },
          "the preferences cannot be written", [] { return std::string(); }, nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        std::filesystem::remove_all (home.getFullPathName().toStdString());
        std::filesystem::remove_all (appRoot.getFullPathName().toStdString());
        home.createDirectory();
        appRoot.createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (settingsText));
        seedPreferences();
        row.arrange();

        startApplication();
        std::string window;
        for (int waited = 0; window.empty() && waited < 60000; waited += 100)
        {
            const auto windows = findWindows ("^Orvane2$");
            if (! windows.empty())
                window = windows.front();
            else
                sleepMs (100);
        }
        ASSERT_FALSE (window.empty()) << "it does not start";
        sleepMs (500);
        EXPECT_EQ (quit (*applications.back()), 0) << "it does not quit normally";
        applications.clear();

        const auto log = (root / ("application-" + juce::String (numStarted - 1) + ".log")).loadFileAsString().toStdString();
        int lines = 0;
        for (std::istringstream in (log); ! in.eof();)
        {
            std::string line;
            std::getline (in, line);
            lines += line.find (row.marker) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ (lines, 1) << log;
        EXPECT_NE (log.find (row.also()), std::string::npos) << log;
        if (row.never != nullptr)
        {
            EXPECT_EQ (log.find (row.never), std::string::npos) << log;
        }
    }
}

// A start without JACK left the JACK type with no output chosen; with the
// server running now, the next start plays on it, says so, and keeps it.
TEST_F (EndToEnd, AStoredSetupWithNoOutputFallsBackToTheRunningServerAndKeepsIt)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "");
    setup.setAttribute ("audioInputDeviceName", "");
    ASSERT_TRUE (writePreferencesFile (preferencesFile(),
                                       { { "audioDeviceState", setup.toString (juce::XmlElement::TextFormat().singleLine()) } }));

    const auto window = startAndWait();
    ASSERT_FALSE (window.empty()) << "no window or no JACK ports";
    ASSERT_TRUE (recorder->start (port1, port2));
    focus (window);
    warmUp();
    expectNote (play ({ "s" }), 48);

    const auto said = (root / "application-0.log").loadFileAsString();
    EXPECT_TRUE (said.contains ("Orvane2: the stored audio output (JACK) opens nothing; playing on JACK \"system\" instead\n"))
        << said;

    EXPECT_EQ (quit (*applications.back()), 0);
    const auto values = readPreferences (preferencesFile());
    ASSERT_TRUE (values.count ("audioDeviceState"));
    const auto& kept = values.at ("audioDeviceState").element;
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "system");
}

// An edit made through the window survives a quit by SIGTERM: the Master
// knob turned all the way down stays down at the next start.
TEST_F (EndToEnd, AnEditSurvivesAQuitBySigterm)
{
    std::string window;
    ASSERT_NO_FATAL_FAILURE (startPlaying (window));

    const int menuHeight = windowGeometry (window)["HEIGHT"] - 682;
    ASSERT_GT (menuHeight, 0);
    // The Master knob as the window shows it (the pointer away).
    const auto masterKnob = [&] (const std::string& window)
    {
        const auto image = editorPart (captureWindow (std::stoul (window)), menuHeight);
        return image.isValid() ? image.getClippedImage ({ 1001 - 12, 19 - 12, 24, 24 }).createCopy() : juce::Image();
    };
    // Two images alike but for a few pixels (by more than 16 in a channel).
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > 16 || std::abs (p.getGreen() - q.getGreen()) > 16
                    || std::abs (p.getBlue() - q.getBlue()) > 16)
                    ++differing;
            }
        return differing <= 4;
    };
    // Once the knob shows the turn the program has it; the volume then
    // glides there within 0.2 s of sound.
    const auto turnMaster = [&] (const std::string& window, int step)
    {
        const auto before = masterKnob (window);
        ASSERT_EQ (xdotool ({ "mousemove", "--window", window, "1001", std::to_string (19 + menuHeight) }), 0);
        xdotool ({ "mousedown", "1" });
        for (int i = 0; i < 10; ++i)
            xdotool ({ "mousemove_relative", "--", "0", std::to_string (step) });
        xdotool ({ "mouseup", "1" });
        ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
        ASSERT_TRUE (pollUntil ([&] { return ! sameImage (masterKnob (window), before); }, 30000)) << "the knob did not turn";
        waitForRecording (recorder->position(), 0.2);
    };
    ASSERT_NO_FATAL_FAILURE (turnMaster (window, 40));
    juce::Image turnedDown;
    pollUntil ([&] { const auto now = masterKnob (window); const bool settled = sameImage (now, turnedDown); turnedDown = now; return settled; }, 10000, 100);
    expectSilence (play ({ "s" }));

    auto& first = *applications.back();
    ASSERT_TRUE (first.sendSignal (SIGTERM));
    ASSERT_EQ (first.waitForExit (30000), 0);
    pollUntil ([&] { return ! recorder->waitForPorts (port1, port2, 0); }, 60000, 50);
    recorder.reset();
    recorder = std::make_unique<JackRecorder> ("orvane_recorder_2", 90.0);
    ASSERT_TRUE (recorder->isOpen());

    window = startAndWait();
    ASSERT_FALSE (window.empty()) << "no window or no JACK ports after the restart";
    ASSERT_TRUE (recorder->start (port1, port2));
    focus (window);
    // The restored sound is in place once the knob shows it down.
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    EXPECT_TRUE (pollUntil ([&] { return sameImage (masterKnob (window), turnedDown); }, 30000, 100))
        << "the Master knob is not where it was left";
    expectSilence (play ({ "s" }));

    // Turned back up, it sounds: the silence was the kept edit.
    ASSERT_NO_FATAL_FAILURE (turnMaster (window, -40));
    const auto played = play ({ "s" });
    const auto x = recording();
    EXPECT_GE (firstAbove (x, played.keyDown, played.keyUp, 0.003f), 0) << "no sound with the Master turned up";
    EXPECT_TRUE ((root / "application-1.log").loadFileAsString().isEmpty()
                 || ! (root / "application-1.log").loadFileAsString().contains ("not read"));
}
