// The preset browser as a user meets it in the running application: the
// preset pop-up's search typed through the X server, a click that loads the
// preset found (its slow attack is heard), a bank deleted from the "patches"
// page, and the loaded preset kept in the preferences at the end; and the
// computer keys, which play again wherever an edit of the search field ends.

#include "tests/app/standalone/EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace browser_end_to_end_test
{
using namespace standalonetest;

namespace
{
constexpr const char* applicationPath = ORVANE_APPLICATION_PATH;

// The pop-up's background and the line between its tag cloud and its list.
constexpr uint32_t calloutBackground = 0x1F1F1F;

class BrowserEndToEnd : public EditorWindowFixture
{
protected:
    BrowserEndToEnd() : EditorWindowFixture ({ applicationPath }) {}

    int moveTo (int x, int y) { return EditorWindowFixture::moveTo ({ x, y }); }

    // The program takes pointer and key events in the order they are sent:
    // what a click does comes before whatever is sent after it.
    void clickAt (int x, int y)
    {
        ASSERT_EQ (moveTo (x, y), 0);
        ASSERT_EQ (xdotool ({ "click", "1" }), 0);
    }

    // Whether the drawer shows a page where the slide ends: its background
    // in its top row (446, which the page reaches only at the slide's end)
    // and below its top strip.
    bool drawerOpen()
    {
        const auto image = capture();
        const auto pageBackground = [&] (int y) { return (image.getPixelAt (274, y).getARGB() & 0xFFFFFF) == 0x242424u; };
        return image.isValid() && pageBackground (446) && pageBackground (540);
    }

    // The level of a held 's' 100 ms after its note starts (the first sample
    // above -80 dBFS, so a key that reaches the engine late on a busy
    // machine is not mistaken for a slow attack): dBFS, or +inf when no
    // note started at all.
    double levelAfter100Ms()
    {
        const auto played = play ({ "s" });
        const auto x = recording();
        const auto start = firstAbove (x, played.keyDown, played.keyUp, 1.0e-4f);
        if (start < 0)
            return HUGE_VAL;
        return dBFS (rms (x, start + frames (0.09), start + frames (0.11)));
    }

    // The note sounds while its key is held, at its pitch and at a playing
    // level (how fast it starts and how it ends other tests measure; this
    // machine may be busy).
    void expectHeard (const Played& played, int note)
    {
        const auto x = recording();
        const auto onset = firstAbove (x, played.keyDown, played.keyUp, 0.003f);
        ASSERT_GE (onset, 0) << "no sound while the key was held";
        const auto from = onset + frames (0.05);
        const double expected = noteFrequency (note);
        const auto found = findPeriod (x, from, played.keyUp, 0.7 * rate / expected, 1.4 * rate / expected);
        ASSERT_GT (found.period, 0.0);
        EXPECT_NEAR (rate / found.period, expected, expected * 0.01);
        EXPECT_GT (dBFS (rms (x, from, played.keyUp)), -40.0);
    }

    // The editor's pixels in an area (editor coordinates), RGB; empty when
    // the window cannot be read.
    std::vector<uint32_t> pixelsOf (juce::Rectangle<int> area)
    {
        const auto c = captureWindow (std::stoul (window));
        std::vector<uint32_t> pixels;
        if (c.width < area.getRight() || c.height < area.getBottom() + menuHeight)
            return pixels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                pixels.push_back (c.argb[(std::size_t) ((y + menuHeight) * c.width + x)] & 0xFFFFFF);
        return pixels;
    }

    // The pixels of an area with the pointer off the window (no hover), once
    // two looks 100 ms apart agree.
    std::vector<uint32_t> pixelsUntouched (juce::Rectangle<int> area)
    {
        xdotool ({ "mousemove", "0", "0" });
        // The first look is only kept: two looks taken back to back agree
        // in the middle of a slide as well.
        std::vector<uint32_t> pixels;
        bool looked = false;
        pollUntil ([&]
                   {
                       auto now = pixelsOf (area);
                       const bool settled = looked && now == pixels;
                       pixels = std::move (now);
                       looked = true;
                       return settled;
                   },
                   10000, 100);
        return pixels;
    }

    // The same where a test shows that nothing was typed: a fixed wait, by
    // which a letter that had reached the field would have been painted.
    std::vector<uint32_t> pixelsAfterNothingHappened (juce::Rectangle<int> area)
    {
        xdotool ({ "mousemove", "0", "0" });
        sleepMs (300);
        return pixelsUntouched (area);
    }

};

// Pixels of two captures of one area that differ by more than anti-aliasing does.
int differingPixels (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return (int) std::max (a.size(), b.size());
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : { 0, 8, 16 })
            if (std::abs ((int) ((a[i] >> shift) & 0xFF) - (int) ((b[i] >> shift) & 0xFF)) > 40)
            {
                ++count;
                break;
            }
    return count;
}

// The width of the bright text in an area `width` pixels wide (the columns
// from its first to its last pixel brighter than grey 128 in every channel).
int textWidth (const std::vector<uint32_t>& pixels, int width)
{
    int first = width, last = -1;
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        const auto c = pixels[i];
        if (((c >> 16) & 0xFF) > 128 && ((c >> 8) & 0xFF) > 128 && (c & 0xFF) > 128)
        {
            first = std::min (first, (int) (i % (std::size_t) width));
            last = std::max (last, (int) (i % (std::size_t) width));
        }
    }
    return last < first ? 0 : last - first + 1;
}

// The line between the pop-up's tag cloud and its preset list: the lowest
// thin line across the pop-up's whole width (the cloud's containers have
// lines of their own above it, a selected row is a wide band); -1 if none.
int separatorRow (const WindowCapture& popup)
{
    const auto at = [&] (int x, int y) { return popup.argb[(std::size_t) (y * popup.width + x)] & 0xFFFFFF; };
    const auto near = [] (uint32_t a, uint32_t b, int tolerance) {
        for (int shift : { 0, 8, 16 })
            if (std::abs ((int) ((a >> shift) & 0xFF) - (int) ((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    const auto isBackground = [&] (int y) { return near (at (popup.width / 2, y), calloutBackground, 3); };
    const auto crossesTheWidth = [&] (int y) {
        const auto c = at (popup.width / 2, y);
        if (near (c, calloutBackground, 3))
            return false;
        int same = 0, counted = 0;
        for (int x = 20; x < popup.width - 20; ++x, ++counted)
            same += near (at (x, y), c, 2) ? 1 : 0;
        return same * 100 >= counted * 98;
    };
    int found = -1;
    for (int y = 40; y < popup.height - 20; ++y)
        if (crossesTheWidth (y) && isBackground (y - 3) && isBackground (y + 3))
            found = y;
    return found;
}

// How many of the pop-up's list rows (22 px from below the separator) show
// text: bright pixels, above grey 128 in every channel.
int rowsWithText (const WindowCapture& popup, int separator)
{
    int rows = 0;
    for (int top = separator + 3; top + 22 <= popup.height; top += 22)
    {
        bool text = false;
        for (int y = top; y < top + 22 && ! text; ++y)
            for (int x = 20; x < popup.width - 20 && ! text; ++x)
            {
                const auto c = popup.argb[(std::size_t) (y * popup.width + x)];
                text = ((c >> 16) & 0xFF) > 128 && ((c >> 8) & 0xFF) > 128 && (c & 0xFF) > 128;
            }
        rows += text ? 1 : 0;
    }
    return rows;
}
} // namespace

TEST_F (BrowserEndToEnd, TypingInThePopUpFindsAPresetAClickLoadsItAndABankIsDeleted)
{
    // Three banks, six presets; "Alpha" comes first by name and is the one
    // the application starts with. Only "Bass One" has a slow attack.
    const auto presets = root / "data/ZEK/Orvane-2/Presets";
    struct Seed { const char* bank; const char* name; double attack; };
    int n = 0;
    for (const auto& s : { Seed { "Keys", "Alpha", 0.0 }, Seed { "Keys", "Arp", 0.0 }, Seed { "Low", "Bass One", 0.9 },
                           Seed { "Low", "Chime", 0.0 }, Seed { "Pads", "Pad Warm", 0.0 }, Seed { "Pads", "Zither", 0.0 } })
    {
        const auto uid = juce::String::toHexString (++n).paddedLeft ('0', 32);
        // Whole documents: a preset of the envelope alone would lose the blank's connections.
        writeBlankBasedPreset (presets.getChildFile (s.bank).getChildFile (juce::String (s.name) + ".op2"), uid,
                               [&] (juce::XmlElement& document) {
                                   for (auto* module : document.getChildWithTagNameIterator ("module"))
                                       if (module->getStringAttribute ("name") == "AdsrEnvelope"
                                           && module->getStringAttribute ("type") == "Voice"
                                           && module->getIntAttribute ("number") == 1)
                                           module->setAttribute ("Attack", s.attack);
                               });
    }
    ASSERT_NO_FATAL_FAILURE (startEditor());

    const double quick = levelAfter100Ms();
    ASSERT_LT (quick, 0.0) << "'s' did not sound with the first preset";
    EXPECT_GT (quick, -40.0);

    // The preset name opens the pop-up, a window of its own beside the editor's.
    const juce::Rectangle<int> name { 340, 14, 310, 18 };
    const auto firstName = pixelsUntouched (name);
    clickAt (504, 23);
    std::string popup;
    pollUntil ([&] { const auto menus = findWindows ("^menu$"); popup = menus.empty() ? std::string() : menus.back(); return ! popup.empty(); },
               30000, 100);
    ASSERT_FALSE (popup.empty()) << "the preset pop-up did not open";
    // JUCE's menus ignore a click in their first 250 ms: a wait on the clock
    // the program keeps, counted from when the pop-up was seen.
    sleepMs (300);
    auto where = windowGeometry (popup);
    ASSERT_GE (where["WIDTH"], 351);
    ASSERT_GE (where["HEIGHT"], 510);

    // Into its search field (10, 10, 331, 24 in the pop-up), typed through the X server.
    ASSERT_EQ (xdotool ({ "mousemove", "--window", popup, "120", "22" }), 0);
    ASSERT_EQ (xdotool ({ "click", "1" }), 0);
    ASSERT_EQ (xdotool ({ "type", "--delay", "80", "bass" }), 0);

    // The list below the separator then holds "Bass One" alone: its first row.
    WindowCapture capture;
    int separator = -1;
    pollUntil ([&]
               {
                   capture = captureWindow (std::stoul (popup));
                   separator = capture.width > 0 ? separatorRow (capture) : -1;
                   return separator > 40 && rowsWithText (capture, separator) == 1;
               },
               30000, 100);
    ASSERT_GT (capture.width, 0) << "the pop-up closed while typing";
    ASSERT_GT (separator, 40) << "no separator line in the pop-up";
    EXPECT_EQ (rowsWithText (capture, separator), 1) << "the search did not leave one preset";
    ASSERT_EQ (xdotool ({ "mousemove", "--window", popup, "100", std::to_string (separator + 12) }), 0);
    ASSERT_EQ (xdotool ({ "click", "1" }), 0);

    // A press outside closes it (on the toolbar's empty middle).
    clickAt (290, 20);
    EXPECT_TRUE (pollUntil ([&] { return findWindows ("^menu$").empty(); }, 30000, 100)) << "the pop-up is still open";

    // The toolbar names the preset the click loaded.
    EXPECT_TRUE (pollUntil ([&] { return differingPixels (pixelsUntouched (name), firstName) > 20; }, 30000))
        << "the preset name did not change";

    // The slow attack of "Bass One" is heard: typing filtered, the click loaded.
    const double slow = levelAfter100Ms();
    std::printf ("100 ms into the note: %.1f dBFS with the first preset, %.1f dBFS after the click\n", quick, slow);
    EXPECT_LT (slow, quick - 20.0) << "first preset " << quick << " dBFS, now " << slow << " dBFS";

    // "patches": select "Pads" (banks by name: Keys, Low, Pads and maybe User; rows of
    // 20 from the bank list's top at 455), then "delete bank" and "OK".
    clickAt (50, 662);
    ASSERT_TRUE (pollUntil ([&] { return drawerOpen(); }, 30000)) << "the patches page did not open";
    clickAt (100, 455 + 2 * 20 + 10);
    // "delete bank" opens its dialog over the page; "OK" once it shows.
    const juce::Rectangle<int> okArea { 462 - 20, 369 - 8, 40, 16 };
    const auto beforeDialog = pixelsUntouched (okArea);
    clickAt (58, 635);
    EXPECT_TRUE (pollUntil ([&] { return differingPixels (pixelsUntouched (okArea), beforeDialog) > 20; }, 30000))
        << "no dialog";
    clickAt (462, 369);
    pollUntil ([&] { return ! presets.getChildFile ("Pads").exists(); }, 30000, 100);
    EXPECT_FALSE (presets.getChildFile ("Pads").exists());
    for (const char* bank : { "Keys", "Low" })
        EXPECT_TRUE (presets.getChildFile (bank).isDirectory()) << bank;
    EXPECT_TRUE (presets.getChildFile ("Low/Bass One.op2").existsAsFile());

    // Stopped from outside: the stored state holds "Bass One".
    ASSERT_EQ (quit (*applications.back()), 0);
    bool unsaved = true;
    const auto stored = storedPreset (preferencesFile(), unsaved);
    ASSERT_NE (stored, nullptr);
    auto* info = stored->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "Bass One");
    const auto* envelope = firstEnvelope (*stored);
    ASSERT_NE (envelope, nullptr);
    EXPECT_NEAR (envelope->getDoubleAttribute ("Attack", -1.0), 0.9, 1.0e-6);
}

// "patches", a click into its search field, a letter typed and taken back,
// then the edit ends somewhere else: a held 's' plays its note every time
// and no letter reaches the field, also with the drawer closed (while the
// field is edited it takes the key and nothing sounds). Then OSC2's power
// button: the preset name shows "*", the keys still play, and the state
// stored at quit is marked unsaved.
TEST_F (BrowserEndToEnd, AfterTheSearchFieldTheKeysPlayWhereverTheClickLands)
{
    ASSERT_NO_FATAL_FAILURE (startEditor());

    // Editor coordinates: the "patches" tab, the page's search field (with
    // the drawer open), and where the edit ends. Keys have no position.
    constexpr int tabX = 50, tabY = 662, fieldX = 677, fieldY = 465;
    struct Landing
    {
        const char* name;
        int x, y;            // a click there, or
        const char* key;     // that key
        bool sounds;
        bool closesDrawer;
    };
    const Landing landings[] = {
        { "the_field_itself", fieldX, fieldY, nullptr, false, false },
        { "a_knob", 166, 96, nullptr, true, false },
        { "a_panel_background", 280, 101, nullptr, true, false },
        { "the_toolbar", 290, 20, nullptr, true, false },
        { "the_page_background", 680, 596, nullptr, true, false },
        { "return", 0, 0, "Return", true, false },
        { "escape", 0, 0, "Escape", true, false },
        { "the_drawer_tab", tabX, tabY, nullptr, true, true },
    };

    // The search field on the open page (the drawer's page at (7, 446), the
    // field at (545, 8, 250, 22) of it) and the toolbar's preset name.
    const juce::Rectangle<int> field { 7 + 545, 446 + 8, 250, 22 };
    const juce::Rectangle<int> name { 340, 14, 310, 18 };
    const auto cleanName = pixelsUntouched (name);
    ASSERT_FALSE (cleanName.empty());

    bool drawerShown = false;
    std::vector<uint32_t> emptyField;
    const auto openDrawerAndCheckTheField = [&] (const char* after) {
        clickAt (tabX, tabY);
        ASSERT_TRUE (pollUntil ([&] { return drawerOpen(); }, 30000)) << "the patches page did not open";
        drawerShown = true;
        if (emptyField.empty())
            emptyField = pixelsUntouched (field);
        else
            EXPECT_LE (differingPixels (pixelsAfterNothingHappened (field), emptyField), 4)
                << "letters in the search field after " << after;
    };

    const char* previous = "the start";
    for (const auto& landing : landings)
    {
        SCOPED_TRACE (landing.name);
        if (! drawerShown)
            ASSERT_NO_FATAL_FAILURE (openDrawerAndCheckTheField (previous));
        else
            EXPECT_LE (differingPixels (pixelsAfterNothingHappened (field), emptyField), 4)
                << "letters in the search field after " << previous;
        previous = landing.name;
        clickAt (fieldX, fieldY);
        tap ("x");
        tap ("BackSpace");
        if (landing.key != nullptr)
            tap (landing.key);
        else
            clickAt (landing.x, landing.y);

        const auto played = play ({ "s" });
        if (landing.sounds)
            expectHeard (played, 48);
        else
            expectSilence (played);
        const auto x = recording();
        std::printf ("%s: %.1f dBFS while held\n", landing.name, dBFS (rms (x, played.keyDown, played.keyUp)));

        // The held key typed into the field: cleared, and the edit ended.
        if (! landing.sounds)
        {
            tap ("ctrl+a");
            tap ("BackSpace");
            tap ("Escape");
        }
        if (landing.closesDrawer)
            drawerShown = false;
    }
    // The last 's' was held with the drawer closed.
    ASSERT_FALSE (drawerShown);
    ASSERT_NO_FATAL_FAILURE (openDrawerAndCheckTheField (previous));

    // Nothing on the way changed the sound: the name has no mark.
    const auto nameBefore = pixelsAfterNothingHappened (name);
    EXPECT_LE (differingPixels (nameBefore, cleanName), 4) << "the preset was marked before any edit";

    // OSC2's power button (the slot at (7, 139), its header centred at the
    // top, the button at (0, 2, 28, 25) of the header, which starts at 77).
    clickAt (7 + 77 + 14, 139 + 1 + 2 + 12);
    int widthNow = 0;
    const int widthBefore = textWidth (nameBefore, name.getWidth());
    pollUntil ([&] { widthNow = textWidth (pixelsUntouched (name), name.getWidth()); return widthNow > widthBefore + 3; }, 30000);
    std::printf ("preset name: %d px wide before the power button, %d px after\n", widthBefore, widthNow);
    EXPECT_GT (widthBefore, 20);
    EXPECT_GT (widthNow, widthBefore + 3) << "no \"*\" after the preset name";
    expectHeard (play ({ "s" }), 48);

    // The mark is the library's: the state stored at quit says unsaved.
    ASSERT_EQ (quit (*applications.back()), 0);
    bool unsaved = false;
    ASSERT_NE (storedPreset (preferencesFile(), unsaved), nullptr);
    EXPECT_TRUE (unsaved);
}
} // namespace browser_end_to_end_test
