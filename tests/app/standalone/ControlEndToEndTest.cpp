// The keyboard and control pages as a user meets them in the running
// application: the on-screen keyboard played with the pointer, an OSC server
// opened on a typed port and driven by oscsend while a computer key is held,
// and the Master knob's moves sent out to oscdump on a typed out port.

#include "tests/app/standalone/EditorWindowFixture.h"
#include "tests/support/OscPeers.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace control_end_to_end_test
{
using namespace standalonetest;

namespace
{
constexpr const char* applicationPath = ORVANE_APPLICATION_PATH;

// Editor coordinates: the open drawer shows its page at (7, 446). The
// on-screen keyboard lies at (260, 152) of the keyboard page, white keys 7
// wide from note 0; y 642 is below the black keys. The control page's fields
// and buttons as it lays them out.
constexpr int keyboardTab = 135, controlTab = 390, tabY = 662;
constexpr int whiteKeyY = 642;
constexpr int key69X = 7 + 260 + 40 * 7 + 3;   // A4, white key 40
constexpr int key71X = 7 + 260 + 41 * 7 + 3;   // B4, white key 41
constexpr int inPortX = 7 + 760, inPortY = 446 + 78;
constexpr int outPortX = 7 + 760, outPortY = 446 + 48;
constexpr int connectX = 7 + 712, connectY = 446 + 115;
constexpr int masterX = 1001, masterY = 19;

class ControlEndToEnd : public EditorWindowFixture
{
protected:
    ControlEndToEnd() : EditorWindowFixture ({ applicationPath }) {}

    // The program takes pointer and key events in the order they are sent:
    // what a click or a key does comes before whatever is sent after it.
    void clickAt (int x, int y)
    {
        ASSERT_EQ (moveTo ({ x, y }), 0);
        ASSERT_EQ (xdotool ({ "click", "1" }), 0);
    }

    // A tab of the bottom bar, and the drawer's page changed.
    void openPage (int tabX)
    {
        const juce::Rectangle<int> page { 7, 446, 1055, 200 };
        ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
        const auto before = settledCapture();
        clickAt (tabX, tabY);
        ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
        ASSERT_TRUE (waitForChange (page, before)) << "the page did not open";
    }

    // Replaces a text field's contents with typed text, and optionally Return.
    void typeInto (int x, int y, const std::string& text, bool pressReturn)
    {
        clickAt (x, y);
        ASSERT_EQ (xdotool ({ "key", "ctrl+a" }), 0);
        ASSERT_EQ (xdotool ({ "type", "--delay", "60", text }), 0);
        if (pressReturn)
        {
            ASSERT_EQ (xdotool ({ "key", "Return" }), 0);
        }
    }

    // Waits until the recording holds `seconds` more and measures them.
    double levelOfNext (double seconds)
    {
        const auto from = recorder->position();
        waitForRecording (from, seconds);
        const auto x = recording();
        return dBFS (rms (x, from, from + frames (seconds)));
    }

    // The pitch of the next `seconds` of sound: its frequency in Hz, 0 when none.
    double pitchOfNext (double seconds, double expected)
    {
        const auto from = recorder->position();
        waitForRecording (from, seconds);
        const auto x = recording();
        const double period = rate / expected;
        const auto found = findPeriod (x, from, from + frames (seconds), 0.7 * period, 1.4 * period);
        return found.period > 0.0 && found.strength > 0.8 ? rate / found.period : 0.0;
    }

    // Measures 0.1 s pieces of what is recorded from now on until one
    // satisfies `reached` or `seconds` of recording have passed (a busy
    // machine delays the events, not the outcome); the last level measured.
    template <typename Reached>
    double waitForLevel (Reached&& reached, double seconds)
    {
        const auto deadline = recorder->position() + frames (seconds);
        double level = 0.0;
        do
            level = levelOfNext (0.1);
        while (! reached (level) && recorder->position() < deadline);
        return level;
    }

    // The same for a pitch near `expected` (±1 %); the last frequency measured.
    double waitForPitch (double expected, double seconds)
    {
        const auto deadline = recorder->position() + frames (seconds);
        double found = 0.0;
        do
            found = pitchOfNext (0.2, expected);
        while (std::abs (found - expected) > expected * 0.01 && recorder->position() < deadline);
        return found;
    }
};
} // namespace

TEST_F (ControlEndToEnd, OnScreenKeysOscInAndOscOutThroughTheRealWindow)
{
    ASSERT_NO_FATAL_FAILURE (startEditor());

    // 1. "keyboard": the key of note 69 held with the pointer, dragged to 71, released.
    ASSERT_NO_FATAL_FAILURE (openPage (keyboardTab));
    {
        ASSERT_EQ (moveTo ({ key69X, whiteKeyY }), 0);
        const auto down = recorder->position();
        ASSERT_EQ (xdotool ({ "mousedown", "1" }), 0);
        const auto onset = waitForSound (down, 10.0);
        ASSERT_GE (onset, 0) << "the on-screen key did not sound";
        waitForRecording (onset, 0.15);
        EXPECT_NEAR (waitForPitch (440.0, 3.0), 440.0, 440.0 * 0.01);

        ASSERT_EQ (moveTo ({ key71X, whiteKeyY }), 0);
        EXPECT_NEAR (waitForPitch (493.88, 3.0), 493.88, 493.88 * 0.01);

        ASSERT_EQ (xdotool ({ "mouseup", "1" }), 0);
        EXPECT_LT (waitForLevel ([] (double l) { return l < -60.0; }, releaseSeconds + 3.0), -60.0) << "the note did not end";
    }

    // 2. "control": a free port typed into the in-port field, then "connect".
    ASSERT_NO_FATAL_FAILURE (openPage (controlTab));
    const int in = osctest::findFreeUdpPort();
    ASSERT_GT (in, 0);
    typeInto (inPortX, inPortY, std::to_string (in), false);
    clickAt (connectX, connectY);
    ASSERT_TRUE (osctest::waitForUdpPortBound (in, 10000)) << "no OSC server on port " << in;

    // 3. 's' held: Master set to 0 over OSC silences it, 0.5 brings it back.
    {
        const auto down = recorder->position();
        ASSERT_TRUE (pressKey ("s"));
        const auto onset = waitForSound (down, 10.0);
        EXPECT_GE (onset, 0) << "'s' did not sound after the control page's edit";
        waitForRecording (std::max<int64_t> (onset, down), 0.2);
        EXPECT_GT (levelOfNext (0.2), -40.0);

        ASSERT_EQ (osctest::runOscSend (in, { "/Synthesizer1/MasterVolume", "f", "0.0" }), 0);
        EXPECT_LT (waitForLevel ([] (double l) { return l < -60.0; }, 5.0), -60.0)
            << "Master at 0 over OSC did not silence the note";

        ASSERT_EQ (osctest::runOscSend (in, { "/Synthesizer1/MasterVolume", "f", "0.5" }), 0);
        EXPECT_GT (waitForLevel ([] (double l) { return l > -40.0; }, 5.0), -40.0)
            << "Master at 0.5 over OSC did not bring the note back";

        const auto up = recorder->position();
        ASSERT_TRUE (releaseKey ("s"));
        waitForRecording (up, releaseSeconds + 0.5);
    }

    // 4. oscdump on another free port, typed into the out-port field with
    // Return; a Master drag is sent there.
    const int out = osctest::findFreeUdpPort();
    ASSERT_GT (out, 0);
    ASSERT_NE (out, in);
    osctest::ChildProcess dump ({ "oscdump", "-L", std::to_string (out) }, true);
    ASSERT_TRUE (dump.isStarted());
    ASSERT_TRUE (osctest::waitForUdpPortBound (out, 10000)) << "oscdump did not start";
    typeInto (outPortX, outPortY, std::to_string (out), true);

    ASSERT_EQ (moveTo ({ masterX, masterY }), 0);
    ASSERT_EQ (xdotool ({ "mousedown", "1" }), 0);
    for (int i = 0; i < 6; ++i)
        xdotool ({ "mousemove_relative", "--", "0", "6" });
    ASSERT_EQ (xdotool ({ "mouseup", "1" }), 0);

    const auto printed = dump.readOutputUntil ("/Synthesizer1/MasterVolume f", 10000);
    EXPECT_NE (printed.find ("/Synthesizer1/MasterVolume f"), std::string::npos) << "oscdump printed: " << printed;
    dump.stop();
}
} // namespace control_end_to_end_test
