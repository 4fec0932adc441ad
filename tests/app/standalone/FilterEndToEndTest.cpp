// The FILTER slot as a user meets it in the application: a separate process
// on the test's JACK dummy server, the filter's knob and type buttons worked
// with the pointer through XTEST, the note recorded from its JACK ports.

#include "tests/app/standalone/EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace standalonetest;

namespace
{
constexpr const char* applicationPath = ORVANE_APPLICATION_PATH;

// Where the FILTER slot's controls are, in editor coordinates: the slot sits
// at (329, 204) of the module area, which starts 38 pixels down.
constexpr int slotX = 329, slotY = 38 + 204;
// The "Freq" knob's centre (placed at (149, 144), 56 wide, its image at the top).
constexpr int freqX = slotX + 149 + 28, freqY = slotY + 144 + 19;
// The high-pass (12 dB) button: top row, third column of the selector at (30, 133).
constexpr int highPassX = slotX + 30 + 69 + 16, highPassY = slotY + 133 + 1 + 7;

class FilterEndToEnd : public EditorWindowFixture
{
protected:
    FilterEndToEnd() : EditorWindowFixture ({ applicationPath }) {}

    // The level of a held key in dBFS, from 150 ms after the press to the
    // release, without its DC: a closed low-pass still lets the sound's
    // offset through, which no one hears.
    double heldLevel (const Played& played)
    {
        const auto x = recording();
        const auto from = played.keyDown + frames (0.15), to = played.keyUp;
        if (to <= from || to > (int64_t) x.size())
            return -400.0;
        double mean = 0.0;
        for (auto i = from; i < to; ++i)
            mean += x[(size_t) i];
        mean /= (double) (to - from);
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (x[(size_t) i] - mean) * (x[(size_t) i] - mean);
        return dBFS (std::sqrt (sum / (double) (to - from)));
    }
};
} // namespace

// The blank sound's filter is an open low-pass: closing it with the knob
// takes the note down, the high-pass type at the same cutoff brings it back.
TEST_F (FilterEndToEnd, ClosingTheCutoffDimsTheNoteAndHighPassBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE (startEditor());

    const auto first = play ({ "s" });
    expectNote (first, 48);
    const double open = heldLevel (first);
    EXPECT_GT (open, -40.0) << "the note sounds through the open filter";

    // Press on "Freq", move well down, release: the cutoff goes to its
    // minimum. Once the knob shows it, the program has the turn.
    const juce::Rectangle<int> freqKnob { freqX - 12, freqY - 12, 24, 24 };
    auto before = capture();
    ASSERT_EQ (moveTo ({ freqX, freqY }), 0);
    xdotool ({ "mousedown", "1" });
    for (int i = 0; i < 10; ++i)
        xdotool ({ "mousemove_relative", "--", "0", "40" });
    xdotool ({ "mouseup", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    ASSERT_TRUE (waitForChange (freqKnob, before)) << "the knob did not turn";
    const double closed = heldLevel (play ({ "s" }));
    EXPECT_LT (closed, open - 12.0) << "open " << open << " dBFS";

    const juce::Rectangle<int> highPassButton { highPassX - 8, highPassY - 5, 16, 10 };
    before = capture();
    ASSERT_EQ (moveTo ({ highPassX, highPassY }), 0);
    xdotool ({ "click", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    ASSERT_TRUE (waitForChange (highPassButton, before)) << "the high-pass button did not light";
    const double highPass = heldLevel (play ({ "s" }));
    EXPECT_NEAR (highPass, open, 6.0) << "closed " << closed << " dBFS";
}
