#include "app/standalone/ComputerKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace computer_keyboard_test
{
namespace
{
using Keys = ComputerKeyboard::Keys;
using NoteEvent = ComputerKeyboard::NoteEvent;

enum Modifier { none, shift, control };

// The keys given as letters, as the window would read them.
Keys keysDown (const std::string& letters, Modifier modifier = none)
{
    Keys keys;
    const std::string noteLetters = ComputerKeyboard::noteKeyLetters;
    for (const char c : letters)
    {
        if (c == ComputerKeyboard::octaveDownLetter)
            keys.octaveDown = true;
        else if (c == ComputerKeyboard::octaveUpLetter)
            keys.octaveUp = true;
        else
            keys.notes[(size_t) noteLetters.find (c)] = true;
    }
    keys.anyModifier = modifier != none;
    return keys;
}

NoteEvent on (int note) { return { true, note, 0.7f }; }
NoteEvent off (int note) { return { false, note, 0.0f }; }

std::vector<NoteEvent> allNotesOff()
{
    std::vector<NoteEvent> events;
    for (int n = 0; n < 128; ++n)
        events.push_back (off (n));
    return events;
}

std::string describe (const std::vector<NoteEvent>& events)
{
    std::string text;
    for (const auto& e : events)
        text += (e.on ? "on " : "off ") + std::to_string (e.note) + " ";
    return text;
}

struct Step
{
    std::string keys;          // letters down after this change
    Modifier modifier;
    std::vector<NoteEvent> events;
    int octave;                // afterwards
    bool used;
};

struct Row
{
    const char* what;
    int octave;                // at the start
    std::vector<int> held;     // at the start
    std::vector<Step> steps;
};
} // namespace

TEST (ComputerKeyboard, KeyChangesGiveTheirNotesAndOctaves)
{
    const Row rows[] = {
        { "'s' at octave 4 plays 48 and its release stops it", 4, {},
          { { "s", none, { on (48) }, 4, true }, { "", none, { off (48) }, 4, true } } },
        { "'l' at octave 9 plays 120", 9, {}, { { "l", none, { on (120) }, 9, true } } },
        { "'s' at octave 0 plays 0", 0, {}, { { "s", none, { on (0) }, 0, true } } },
        { "every key of octave 4 in order", 4, {},
          { { "sedrfgyhujikl", none,
              { on (48), on (49), on (50), on (51), on (52), on (53), on (54), on (55), on (56), on (57),
                on (58), on (59), on (60) },
              4, true } } },
        { "a held key sends nothing more", 4, {},
          { { "s", none, { on (48) }, 4, true }, { "s", none, {}, 4, true } } },
        { "'v' at octave 0 stays at 0 and still releases", 0, { 5 },
          { { "v", none, allNotesOff(), 0, true } } },
        { "'b' at octave 9 stays at 9", 9, {}, { { "b", none, {}, 9, true } } },
        { "'b' with nothing held steps up and sends nothing", 4, {}, { { "b", none, {}, 5, true } } },
        { "'v' while 'd' is held, then 'v' up with 'd' still held", 4, {},
          { { "d", none, { on (50) }, 4, true },
            { "dv", none, allNotesOff(), 3, true },
            { "d", none, { on (38) }, 3, true } } },
        { "both octave keys: 'v' wins", 4, {}, { { "vb", none, {}, 3, true } } },
        { "an octave key held repeats its step on every change", 4, {},
          { { "b", none, {}, 5, true }, { "b", none, {}, 6, true } } },
        { "shift with 's' plays nothing", 4, {}, { { "s", shift, {}, 4, false } } },
        { "control with 's' plays nothing", 4, {}, { { "s", control, {}, 4, false } } },
        { "shift with 'v' does not step", 4, {}, { { "v", shift, {}, 4, false } } },
        { "a modifier pressed while 's' is held releases it", 4, {},
          { { "s", none, { on (48) }, 4, true }, { "s", shift, { off (48) }, 4, true } } },
        { "a change with no note key is not used", 4, {}, { { "", none, {}, 4, false } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ComputerKeyboard keyboard (row.octave);
        for (const int note : row.held)
            keyboard.hold (note);

        for (std::size_t s = 0; s < row.steps.size(); ++s)
        {
            const auto& step = row.steps[s];
            SCOPED_TRACE ("step " + std::to_string (s) + " keys \"" + step.keys + "\"");
            const auto outcome = keyboard.keyStateChanged (keysDown (step.keys, step.modifier));
            EXPECT_EQ (describe (outcome.events), describe (step.events));
            EXPECT_EQ (outcome.events, step.events);
            EXPECT_EQ (keyboard.getOctave(), step.octave);
            EXPECT_EQ (outcome.used, step.used);
        }
    }
}

TEST (ComputerKeyboard, AnOctaveChangeEmptiesTheHeldSet)
{
    ComputerKeyboard keyboard;
    keyboard.keyStateChanged (keysDown ("sd"));
    ASSERT_TRUE (keyboard.isHeld (48));
    ASSERT_TRUE (keyboard.isHeld (50));

    keyboard.keyStateChanged (keysDown ("sdb"));
    EXPECT_FALSE (keyboard.isAnyHeld());
    EXPECT_EQ (keyboard.getOctave(), 5);

    // Releasing 'b' with 's' and 'd' still down starts them in the new octave;
    // releasing them then stops those notes, not the old ones.
    const auto replayed = keyboard.keyStateChanged (keysDown ("sd"));
    EXPECT_EQ (replayed.events, (std::vector<NoteEvent> { on (60), on (62) }));
    const auto released = keyboard.keyStateChanged (keysDown (""));
    EXPECT_EQ (released.events, (std::vector<NoteEvent> { off (60), off (62) }));
}

TEST (ComputerKeyboard, FocusLossReleasesAllNotesOnlyWhenOneIsHeld)
{
    struct FocusRow
    {
        const char* what;
        std::string keys;
        std::vector<NoteEvent> events;
    };

    const FocusRow rows[] = {
        { "with a held note", "s", allNotesOff() },
        { "with nothing held", "", {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ComputerKeyboard keyboard;
        keyboard.keyStateChanged (keysDown (row.keys));

        const auto outcome = keyboard.focusLost();
        EXPECT_EQ (outcome.events, row.events);
        EXPECT_FALSE (keyboard.isAnyHeld());
        EXPECT_EQ (keyboard.getOctave(), 4);

        // A second loss sends nothing.
        EXPECT_TRUE (keyboard.focusLost().events.empty());
    }
}
} // namespace computer_keyboard_test
