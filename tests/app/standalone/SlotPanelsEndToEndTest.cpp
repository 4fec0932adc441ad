// The oscillator and modulation panels in the application's module area, as
// a user meets them: a table chosen from OSC1's chooser while a key is held,
// and MODULATION1's attack handle dragged, heard in the JACK recording.

#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterCurve.h"
#include "framework/ParameterLayout.h"
#include "tests/app/standalone/EditorWindowFixture.h"
#include "tests/support/FactoryWavetableCopy.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace slot_panels_end_to_end_test
{
using namespace standalonetest;

namespace
{
// Where the module area puts what the test touches, in editor coordinates
// (the module area's view at its top starts at y 38).
constexpr int osc1X = 7, osc1Y = 38;                 // OSC1's slot
constexpr int modulation1X = 682, modulation1Y = 38; // MODULATION1's slot
// The wavetable panel's display at (8, 27, 114, 70), its first name button
// at (0, 0, 75, 16) of it.
const juce::Rectangle<int> nameButton1 { osc1X + 8, osc1Y + 27, 75, 16 };
// The chooser opens in the main panel at the display's right, y 60: a
// 100 px preview, then the grid of 60 x 30 cells, ten per row.
constexpr int chooserX = 8 + 114, chooserY = 60, chooserWidth = 600, chooserHeight = 431;
juce::Point<int> chooserCell (int i) { return { chooserX + 60 * (i % 10) + 30, chooserY + 101 + 30 * (i / 10) + 15 }; }
// The envelope display at (13, 32) of the panel; the attack handle at
// (11 + 70 * attack, 12) of the display.
const juce::Point<int> attackHandle { modulation1X + 13 + 11, modulation1Y + 32 + 12 };

// The envelope's attack time in seconds for a normalised value.
double attackSeconds (float normalised)
{
    const int index = getGlobalParameterIndex (ProgramType::Voice, ModuleType::AdsrEnvelope, 1, "Attack");
    if (index < 0)
        return -1.0;
    OrvaneParameterInfo table;
    ParameterInfo info;
    table.getParameterInfo (index, &info);
    return mapParameterCurve (info, normalised);
}

// The first harmonics' amplitudes of x[from, to) (Goertzel at k * f0),
// normalised to sum 1: the timbre, whatever the level.
std::vector<double> harmonicProfile (const std::vector<float>& x, int64_t from, int64_t to, double f0, double rate)
{
    std::vector<double> profile;
    double sum = 0.0;
    for (int k = 1; k <= 16; ++k)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * k * f0 / rate;
        double re = 0.0, im = 0.0;
        for (auto n = from; n < to; ++n)
        {
            re += x[(size_t) n] * std::cos (w * (double) n);
            im -= x[(size_t) n] * std::sin (w * (double) n);
        }
        profile.push_back (std::hypot (re, im));
        sum += profile.back();
    }
    for (auto& a : profile)
        a = sum > 0.0 ? a / sum : 0.0;
    return profile;
}

double profileDistance (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d += std::abs (a[i] - b[i]);
    return d;
}

// How long the level (RMS of 10 ms) takes to rise from a tenth to half of
// its highest value within `seconds` after the onset. Measured from the
// tenth, not the onset: a loaded machine may render a few silent slices first.
double riseSeconds (const std::vector<float>& x, int64_t onset, double seconds, double rate)
{
    const auto window = (int64_t) (0.01 * rate);
    const auto end = std::min ((int64_t) x.size(), onset + (int64_t) (seconds * rate));
    std::vector<double> levels;
    for (auto t = onset; t + window <= end; t += window)
        levels.push_back (rms (x, t, t + window));
    if (levels.empty())
        return -1.0;
    const double highest = *std::max_element (levels.begin(), levels.end());
    const auto reaches = [&] (double fraction)
    {
        return std::find_if (levels.begin(), levels.end(), [&] (double level) { return level >= fraction * highest; });
    };
    return (double) (reaches (0.5) - reaches (0.1)) * 0.01;
}

class SlotPanelsEndToEnd : public EditorWindowFixture
{
protected:
    SlotPanelsEndToEnd() : EditorWindowFixture ({ ORVANE_APPLICATION_PATH }) {}

    // Waits (up to 10 s) until the last 100 ms recorded are silent, so that
    // the next onset is the next key's and not a release tail's.
    void waitForSilence()
    {
        pollUntil ([&]
                   {
                       const auto x = recording();
                       const auto end = (int64_t) x.size();
                       return end > frames (0.1) && dBFS (peak (x, end - frames (0.1), end)) < -60.0;
                   },
                   10000, 100);
    }
};
} // namespace

// OSC1 in its wavetable kind: with 's' held, the first name button opens the
// chooser, a cell is clicked and a press outside closes it; the button shows
// the new table, the timbre changes and the note never stops. Then
// MODULATION1's attack handle dragged right: the next key rises slowly.
TEST_F (SlotPanelsEndToEnd, AChosenTableChangesTheHeldNoteAndADraggedAttackTheNextOne)
{
    juce::String error;
    ASSERT_TRUE (testsupport::writeFactoryWavetables (root / "data/ZEK/Orvane-2/Wavetables", error)) << error;
    writeBlankBasedPreset (root / "data/ZEK/Orvane-2/Presets/User/Wavetable.op2", "9a0b1c2d3e4f50617283940a1b2c3d4e",
                           [] (juce::XmlElement& preset) { setSlot (preset, "OSC1", "WavetableOscillator", true); });
    ASSERT_NO_FATAL_FAILURE (startEditor());
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    const auto before = settledCapture();
    ASSERT_TRUE (before.isValid());

    // 1. 's' held.
    waitForSilence();
    const auto onset = holdKey (1.5);
    ASSERT_GE (onset, 0) << "the held key did not sound";
    const auto firstTableFrom = recordFor (0.5);

    // 2. The first name button opens the chooser.
    ASSERT_EQ (moveTo (nameButton1.getCentre()), 0);
    xdotool ({ "click", "1" });
    const juce::Rectangle<int> chooserArea { chooserX, chooserY, chooserWidth, chooserHeight };
    const bool opened = pollUntil ([&] { return differing (before, capture(), chooserArea.withTrimmedLeft (20)) > chooserWidth * chooserHeight / 4; },
                                   30000, 100);
    ASSERT_TRUE (opened) << "the chooser did not open";

    // 3. A cell clicked, then a press outside the chooser (the right margin).
    ASSERT_EQ (moveTo (chooserCell (2)), 0);   // "Square", far from the first table's sine
    xdotool ({ "click", "1" });
    ASSERT_EQ (moveTo ({ 1065, 300 }), 0);
    xdotool ({ "click", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    // Away from OSC1's display, the editor is as before, and the name
    // button shows the chosen table.
    juce::Image after;
    const auto chooserClosed = [&] { return differing (before, after, chooserArea.withTrimmedLeft (220)) < chooserWidth * chooserHeight / 100; };
    pollUntil ([&] { after = capture(); return chooserClosed() && differing (before, after, nameButton1) > 20; }, 30000, 100);
    ASSERT_TRUE (chooserClosed()) << "the chooser stayed open";
    EXPECT_GT (differing (before, after, nameButton1), 20) << "the name button still shows the first table";
    // The chooser tells the panel asynchronously; the sound follows it: the
    // second table is measured once the timbre has moved off the first.
    const double f0 = noteFrequency (48);
    const auto firstProfile = harmonicProfile (recording(), firstTableFrom, firstTableFrom + frames (0.5), f0, rate);
    const auto timbreMoved = [&]
    {
        const auto x = recording();
        const auto end = (int64_t) x.size();
        return profileDistance (firstProfile, harmonicProfile (x, end - frames (0.25), end, f0, rate)) > 0.1;
    };
    const auto deadline = recorder->position() + frames (10.0);
    pollUntil ([&] { return timbreMoved() || recorder->position() > deadline; }, 60000, 50);
    const auto secondTableFrom = recordFor (0.5);

    const auto up = recorder->position();
    releaseKey ("s");
    waitForRecording (up, releaseSeconds + 0.5);

    auto x = recording();
    const double timbreChange = profileDistance (harmonicProfile (x, firstTableFrom, firstTableFrom + frames (0.5), f0, rate),
                                                 harmonicProfile (x, secondTableFrom, secondTableFrom + frames (0.5), f0, rate));
    std::printf ("timbre change (harmonic profile distance): %.3f\n", timbreChange);
    EXPECT_GT (timbreChange, 0.1) << "the chosen table is not heard";
    const auto drop = firstDrop (x, onset + frames (0.1), up, frames (0.25), true);
    ASSERT_LT (drop, 0) << "the note dropped at " << (drop - onset) / rate << " s (the chooser released it?)";
    const double quickRise = riseSeconds (x, onset, 0.8, rate);

    // 4. The attack handle dragged right by 49 px: attack 0.7.
    const double attack = attackSeconds (0.7f);
    ASSERT_GT (attack, 0.1);
    // Once the display shows the handle moved, the program has the drag.
    const juce::Rectangle<int> handleTrack { attackHandle.x - 8, attackHandle.y - 8, 64, 16 };
    const auto beforeDrag = capture();
    ASSERT_EQ (moveTo (attackHandle), 0);
    xdotool ({ "mousedown", "1" });
    for (int i = 1; i <= 7; ++i)
        moveTo (attackHandle + juce::Point<int> (7 * i, 0));
    xdotool ({ "mouseup", "1" });
    ASSERT_EQ (xdotool ({ "mousemove", "0", "0" }), 0);
    ASSERT_TRUE (waitForChange (handleTrack, beforeDrag)) << "the attack handle did not move";

    waitForSilence();
    const auto slowDown = recorder->position();
    pressKey ("s");
    const auto slowOnset = waitForSound (slowDown, 10.0);
    waitForRecording (std::max (slowOnset, slowDown), attack + 0.8);
    const auto slowUp = recorder->position();
    releaseKey ("s");
    ASSERT_GE (slowOnset, 0) << "the key after the drag did not sound";
    waitForRecording (slowUp, releaseSeconds + 0.5);

    x = recording();
    const double slowRise = riseSeconds (x, slowOnset, attack + 0.5, rate);
    std::printf ("rise before the drag %.3f s, after %.3f s (attack %.3f s)\n", quickRise, slowRise, attack);
    // The first note's rise is only reported: the display repeats a held key
    // after 660 ms, and when JUCE misreads a repeat's release as a real one
    // the note starts again over its own release (+6 dB for a moment).
    EXPECT_GT (slowRise, attack / 12.0) << "the dragged attack is not heard";

    // The stored sound holds the chosen table and the dragged attack.
    ASSERT_EQ (quit (*applications.back()), 0);
    bool unsaved = false;
    const auto preset = storedPreset (preferencesFile(), unsaved);
    ASSERT_NE (preset, nullptr) << "no preset in the stored processor state";
    const juce::XmlElement* oscillator = nullptr;
    for (auto* module : preset->getChildWithTagNameIterator ("module"))
        if (module->getStringAttribute ("name") == "WavetableOscillator" && module->getIntAttribute ("number") == 1)
            oscillator = module;
    ASSERT_NE (oscillator, nullptr);
    std::printf ("stored table 1: %s\n", oscillator->getStringAttribute ("WaveTableIndex1").toRawUTF8());
    EXPECT_GT (oscillator->getDoubleAttribute ("WaveTableIndex1"), 0.0) << "the first table is still chosen";
    const auto* envelope = firstEnvelope (*preset);
    ASSERT_NE (envelope, nullptr);
    EXPECT_NEAR (envelope->getDoubleAttribute ("Attack"), 0.7, 0.01);
}
} // namespace slot_panels_end_to_end_test
