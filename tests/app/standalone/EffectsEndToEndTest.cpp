// The "effects" page in the application, as a user meets it: the tab opens
// the drawer with the three master-effect slots, MASTERFX1's power button
// lights its header, and the keyboard still sounds through the effect.

#include "tests/app/standalone/EditorWindowFixture.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace effects_end_to_end_test
{
using namespace standalonetest;

namespace
{
// In editor coordinates: the bottom bar at y 647 with the "effects" tab at
// (262, 0, 87, 31); the open drawer at (7, 428) with its page 18 below, so
// MASTERFX1 at (7, 446). Its header sits at (93, 1) of the slot, the power
// button at (0, 2, 28, 25) and the title at (28, 1, 136, 25) of the header.
const juce::Point<int> effectsTab { 262 + 43, 647 + 15 };
const juce::Rectangle<int> page { 7, 446, 1055, 202 };
const juce::Point<int> powerButton { 7 + 93 + 14, 446 + 1 + 2 + 12 };
const juce::Rectangle<int> title { 7 + 93 + 28, 446 + 1 + 1, 136, 25 };

class EffectsEndToEnd : public EditorWindowFixture
{
protected:
    EffectsEndToEnd() : EditorWindowFixture ({ ORVANE_APPLICATION_PATH }) {}

    void clickAt (juce::Point<int> p)
    {
        ASSERT_EQ (moveTo (p), 0);
        xdotool ({ "click", "1" });
    }

    // The brightest grey level of an area (the title text when lit).
    static int brightest (const juce::Image& image, juce::Rectangle<int> area)
    {
        int level = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                level = std::max (level, (int) std::min ({ p.getRed(), p.getGreen(), p.getBlue() }));
            }
        return level;
    }

    // Pixels of the page's background colour, 0xFF242424, along a row.
    static int backgroundPixels (const juce::Image& image, int y)
    {
        int count = 0;
        for (int x = page.getX(); x < page.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() == 0xFF242424u)
                ++count;
        return count;
    }
};
} // namespace

TEST_F (EffectsEndToEnd, ThePowerButtonOfMasterFx1LightsItsHeaderAndTheKeyStillSounds)
{
    ASSERT_NO_FATAL_FAILURE (startEditor());

    // 1. The tab opens the drawer on the page: its background fills the row
    //    below the slots' headers.
    clickAt (effectsTab);
    juce::Image opened;
    pollUntil ([&] { opened = capture(); return opened.isValid() && backgroundPixels (opened, page.getY() + 30) > 400; }, 30000, 100);
    ASSERT_GT (backgroundPixels (opened, page.getY() + 30), 400) << "the effects page did not open";
    // The blank sound has MASTERFX1 off: a dim title.
    const int dim = brightest (opened, title);

    // 2. MASTERFX1's power button.
    clickAt (powerButton);
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    int lit = dim;
    pollUntil ([&] { lit = brightest (capture(), title); return lit >= dim + 60; }, 30000, 100);
    std::printf ("MASTERFX1 title: brightest level %d off, %d on\n", dim, lit);
    EXPECT_GE (lit, dim + 60) << "the header did not light";
    EXPECT_GT (lit, 180);

    // 3. The key still sounds, through the phaser (which takes a fraction
    //    of a decibel off the dry note's level, so the bound is lower).
    focus (window);
    const auto s = play ({ "s" });
    const auto x = recording();
    EXPECT_LT (dBFS (peak (x, s.keyDown - frames (0.1), s.keyDown)), -60.0) << "not silent before the key";
    const auto onset = firstAbove (x, s.keyDown, s.keyUp, 0.003f);
    ASSERT_GE (onset, 0) << "no sound while the key was held";
    EXPECT_LE (onset - s.keyDown, frames (0.1));
    const auto from = onset + frames (0.05);
    const double expected = noteFrequency (48);
    const auto found = findPeriod (x, from, s.keyUp, 0.7 * rate / expected, 1.4 * rate / expected);
    ASSERT_GT (found.period, 0.0);
    EXPECT_NEAR (rate / found.period, expected, expected * 0.01);
    EXPECT_GT (dBFS (rms (x, from, s.keyUp)), -46.0);
}
} // namespace effects_end_to_end_test
