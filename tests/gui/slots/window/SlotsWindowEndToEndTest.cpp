// The slots' modulation drags and slot panels as a user meets them: the
// slots window as a separate process on the test's JACK dummy server, a
// computer key held through xdotool while the real pointer drags, recorded
// from its JACK ports.

#include "framework/XmlBlob.h"
#include "tests/app/standalone/EditorWindowFixture.h"
#include "tests/gui/slots/window/SlotsWindowLayout.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#undef Bool
#undef Status
#undef KeyPress

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

using namespace standalonetest;

namespace
{
constexpr const char* slotsWindowPath = ORVANE_SLOTS_WINDOW_PATH;

// The preset's connections into one input of a module, as (source name,
// source number, destination slot, amount).
struct StoredConnection
{
    juce::String source;
    int number = 0;
    int slot = -1;
    double amount = 0.0;
};

std::vector<StoredConnection> connectionsInto (const juce::XmlElement& preset, const juce::String& module, int pin)
{
    std::vector<StoredConnection> found;
    for (auto* connection : preset.getChildWithTagNameIterator ("connection"))
    {
        auto* source = connection->getChildByName ("source");
        auto* dest = connection->getChildByName ("dest");
        if (source != nullptr && dest != nullptr && dest->getStringAttribute ("name") == module
            && dest->getIntAttribute ("pin") == pin)
            found.push_back ({ source->getStringAttribute ("name"), source->getIntAttribute ("number"),
                               dest->getIntAttribute ("slot"), connection->getDoubleAttribute ("amount") });
    }
    return found;
}

// How much the level moves in [from, to): (high - low) / high of the RMS of
// windows of `window` samples (whole periods of the note, so the wave's own
// shape does not count), high and low the 90th and 10th percentiles (a slice
// the loaded machine rendered late or silent does not count either).
double levelMovement (const std::vector<float>& x, int64_t from, int64_t to, int64_t window)
{
    std::vector<double> levels;
    for (auto t = from; t + window <= to; t += window)
        levels.push_back (rms (x, t, t + window));
    if (levels.size() < 10)
        return 0.0;
    std::sort (levels.begin(), levels.end());
    const double lo = levels[levels.size() / 10];
    const double hi = levels[levels.size() * 9 / 10];
    return hi > 1.0e-6 ? (hi - lo) / hi : 0.0;
}

class SlotsWindowEndToEnd : public EditorWindowFixture
{
protected:
    static_assert (slotswindow::editorHeight == editorHeight);

    SlotsWindowEndToEnd() : EditorWindowFixture ({ slotsWindowPath }) {}

    juce::File presetsFolder() const { return root / "data/ZEK/Orvane-2/Presets"; }

    // Starts the slots window with the library holding one preset (the
    // first the library loads) as the editor fixture starts the editor, and
    // reads the window's landmarks.
    void start (const std::function<void (juce::XmlElement&)>& edit)
    {
        writeBlankBasedPreset (presetsFolder().getChildFile ("User/Start.op2"), "5107a8e1c0de4a1b9e2f3a4b5c6d7e8f", edit);
        ASSERT_NO_FATAL_FAILURE (startEditor());
        readLandmarks();
        ASSERT_FALSE (landmarks.empty()) << "the program printed no landmarks";
    }

    void readLandmarks()
    {
        // The log of the run that has the window (a first start may have met
        // another instance and quit).
        const auto log = root / ("application-" + juce::String (numStarted - 1) + ".log");
        pollUntil ([&] { return log.loadFileAsString().contains ("landmark "); }, 30000, 100);
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith (slotswindow::landmarkPrefix))
            {
                juce::StringArray t;
                t.addTokens (line, " ", {});
                if (t.size() == 6)
                    landmarks[t[1]] = { t[2].getIntValue(), t[3].getIntValue(), t[4].getIntValue(), t[5].getIntValue() };
            }
    }

    juce::Point<int> centreOf (const juce::String& name)
    {
        EXPECT_EQ (landmarks.count (name), 1u) << "no landmark " << name;
        return landmarks[name].getCentre();
    }

    // From where the pointer is (at `from`) to `to` in several steps; the
    // program follows them in order, however late.
    void dragSteps (juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        for (int i = 1; i <= steps; ++i)
            moveTo (from + (to - from) * i / steps);
    }

    // Top-level windows on the screen (the amount pop-up is one of its own).
    static int shownWindows()
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return -1;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int shown = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
                    ++shown;
            }
            if (children != nullptr)
                XFree (children);
        }
        XCloseDisplay (display);
        return shown;
    }

    // An area around a point, for the drag image that follows the pointer.
    static juce::Rectangle<int> around (juce::Point<int> p) { return { p.x - 20, p.y - 20, 40, 40 }; }

    std::map<juce::String, juce::Rectangle<int>> landmarks;
};
} // namespace

// Hold a key; drag LFO 2's dot onto the level knob's empty second zone and
// rest: the note is modulated and keeps sounding; drop: it stays; carry the
// connection away and press Escape: it is back; release the key: silence.
TEST_F (SlotsWindowEndToEnd, AnLfoDraggedOntoTheLevelIsHeardWhileTheKeyIsHeldAndEscapeBringsItBack)
{
    // LFO 2 running; envelope 1 holds its full level, so only the LFO moves it.
    start ([] (juce::XmlElement& preset)
           {
               setSlot (preset, "MODULATION2", "WavetableLfo", true);
               setModuleValue (preset, "AdsrEnvelope", 1, "Sustain", 1.0);
           });
    if (HasFatalFailure())
        return;

    const auto lfo = centreOf ("source" + juce::String (slotswindow::lfoModule) + ".0");
    const auto zone = centreOf ("levelZone1");
    const juce::Point<int> away { zone.x, zone.y + 120 };   // inside the main panel, outside every zone
    const auto fivePeriods = (int64_t) std::lround (5.0 * rate / noteFrequency (48));

    // 1. The held key sounds.
    const auto down = recorder->position();
    pressKey ("s");
    const auto onset = waitForSound (down, 10.0);
    ASSERT_GE (onset, 0) << "the held key did not sound";
    waitForRecording (onset, 0.5);

    // 2. The dot pressed, dragged onto the zone and resting there, once the
    // drag image shows there (the program has followed the moves).
    const auto beforeDrag = capture();
    ASSERT_EQ (moveTo (lfo), 0);
    xdotool ({ "mousedown", "1" });
    dragSteps (lfo, zone);
    ASSERT_TRUE (waitForChange (around (zone), beforeDrag)) << "the drag did not reach the zone";
    const auto restingFrom = recordFor (1.0);

    // 3. Dropped.
    xdotool ({ "mouseup", "1" });
    const auto droppedFrom = recordFor (1.0);

    // 4. The connection carried away from its zone, then Escape with the
    // button still held: the drag is cancelled and the zone has it back.
    // The press opens the connection's amount pop-up first.
    const auto beforeCarry = capture();
    const int windowsBefore = shownWindows();
    ASSERT_EQ (moveTo (zone), 0);
    xdotool ({ "mousedown", "1" });
    EXPECT_TRUE (pollUntil ([&] { return shownWindows() > windowsBefore; }, 30000)) << "no amount pop-up";
    dragSteps (zone, away);
    ASSERT_TRUE (waitForChange (around (away), beforeCarry)) << "the carried connection did not follow the pointer";
    const auto carriedFrom = recordFor (0.6);
    xdotool ({ "key", "Escape" });
    xdotool ({ "mouseup", "1" });
    // The drag image gone from there: the program has had the Escape.
    EXPECT_TRUE (pollUntil ([&] { return differing (capture(), beforeCarry, around (away)) <= 4; }, 30000))
        << "the drag image stayed";
    const auto restoredFrom = recordFor (1.0);

    // 5. The key released: silence once the release has passed.
    const auto up = recorder->position();
    releaseKey ("s");
    waitForRecording (up, releaseSeconds + 1.0);

    const auto x = recording();
    const double resting = levelMovement (x, restingFrom, restingFrom + frames (1.0), fivePeriods);
    const double dropped = levelMovement (x, droppedFrom, droppedFrom + frames (1.0), fivePeriods);
    const double carried = levelMovement (x, carriedFrom, carriedFrom + frames (0.6), fivePeriods);
    const double restored = levelMovement (x, restoredFrom, restoredFrom + frames (1.0), fivePeriods);
    std::printf ("level movement: resting %.3f, dropped %.3f, carried away %.3f, after Escape %.3f\n", resting,
                 dropped, carried, restored);

    // Full modulation takes the level through zero: a movement of nearly 1.
    // Without it the level still moves on this display: a held key repeats
    // after 660 ms and JUCE sometimes restarts the note over its own release
    // (at most twice the level, so about 0.5; seen up to 0.43).
    EXPECT_GT (resting, 0.9) << "the preview is not heard";
    EXPECT_GT (dropped, 0.9) << "the dropped connection is not heard";
    EXPECT_LT (carried, 0.7) << "the carried connection still sounds";
    EXPECT_GT (restored, 0.9) << "Escape did not bring the connection back";

    // The note sounded all along (its peaks, as the LFO may take the level
    // through zero): the drags stopped nothing.
    for (auto t = onset + frames (0.1); t + frames (0.25) <= up; t += frames (0.25))
        ASSERT_GT (dBFS (peak (x, t, t + frames (0.25))), -40.0) << "the note dropped at " << (t - onset) / rate << " s";
    EXPECT_LT (dBFS (peak (x, up + frames (releaseSeconds + 0.3), up + frames (releaseSeconds + 1.0))), -60.0)
        << "still sounding after the key was released";

    // The connection is part of the sound the program stores when it quits:
    // the envelope in zone 0, LFO 2 in zone 1 with a full amount.
    ASSERT_EQ (quit (*applications.back()), 0);
    bool unsaved = false;
    const auto preset = storedPreset (preferencesFile(), unsaved);
    ASSERT_NE (preset, nullptr) << "no preset in the stored processor state";
    const auto level = connectionsInto (*preset, "Vca", 1);
    ASSERT_EQ (level.size(), 2u);
    const auto lfoConnection = std::find_if (level.begin(), level.end(), [] (auto& c) { return c.source == "WavetableLfo"; });
    ASSERT_NE (lfoConnection, level.end());
    EXPECT_EQ (lfoConnection->number, 2);
    EXPECT_EQ (lfoConnection->slot, 1);
    EXPECT_NE (lfoConnection->amount, 0.0);
}

// The slot header under the real pointer: the inner pill lights while the
// title or the power symbol is hovered, goes dark once the pointer leaves,
// and never lights in a strip without a power symbol (the mixer's).
TEST_F (SlotsWindowEndToEnd, TheRealPointerLightsTheHeaderPillOnlyInStripsWithAPowerSymbol)
{
    start ([] (juce::XmlElement&) {});
    if (HasFatalFailure())
        return;

    const juce::Colour idle (0xFF1E1E1Eu), lit (0xFF505050u);
    const auto pixel = [&] (const juce::String& header, int x, int y)
    {
        const auto strip = landmarks[header];
        const auto capture = captureWindow (std::stoul (window));
        const int px = strip.getX() + x, py = strip.getY() + y + menuHeight;
        if (px < 0 || py < 0 || px >= capture.width || py >= capture.height)
            return juce::Colour();
        return juce::Colour ((juce::uint32) capture.argb[(size_t) (py * capture.width + px)]);
    };
    // The inner pill right of the arrow, as the strip draws it.
    const auto inner = [&] (const juce::String& header) { return pixel (header, 160, 14); };
    // Polled: the program repaints after the pointer's move reaches it.
    const auto becomes = [&] (const juce::String& header, juce::Colour expected)
    {
        return pollUntil ([&] { return inner (header) == expected; }, 30000, 100);
    };

    ASSERT_EQ (landmarks.count ("slot1.header"), 1u);
    ASSERT_EQ (landmarks.count ("slot7.header"), 1u);
    ASSERT_EQ (landmarks.count ("slot7.power"), 0u) << "the mixer's strip has no power symbol";
    const juce::Point<int> empty { 900, 600 };   // the main panel's background

    ASSERT_EQ (moveTo (empty), 0);
    EXPECT_TRUE (becomes ("slot1.header", idle)) << inner ("slot1.header").toDisplayString (true);
    EXPECT_EQ (pixel ("slot1.header", 40, 5), juce::Colours::black) << "outer pill top";
    EXPECT_EQ (pixel ("slot1.header", 40, 23), juce::Colours::black) << "outer pill bottom";

    ASSERT_EQ (moveTo (centreOf ("slot1.title")), 0);
    EXPECT_TRUE (becomes ("slot1.header", lit)) << "title hovered: " << inner ("slot1.header").toDisplayString (true);

    ASSERT_EQ (moveTo (centreOf ("slot1.power")), 0);
    EXPECT_TRUE (becomes ("slot1.header", lit)) << "power hovered: " << inner ("slot1.header").toDisplayString (true);

    ASSERT_EQ (moveTo (empty), 0);
    EXPECT_TRUE (becomes ("slot1.header", idle)) << "left: " << inner ("slot1.header").toDisplayString (true);

    ASSERT_EQ (moveTo (centreOf ("slot7.title")), 0);
    sleepMs (500);   // a fixed wait: shows that the pill stays dark
    EXPECT_EQ (inner ("slot7.header"), idle) << "a strip without a power symbol lit";
    EXPECT_EQ (inner ("slot1.header"), idle);
}
