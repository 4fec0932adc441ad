/*
 * Turns snapshots of the pressed keys into note-on and note-off events, tracking the sounding
 * notes in a 128-bit held set along with the current octave. keyStateChanged compares each
 * snapshot with that set, so a key gives one note-on when it goes down and one note-off when it
 * comes up. Octave keys and focusLost release every note first.
 */
#include "app/standalone/ComputerKeyboard.h"

ComputerKeyboard::ComputerKeyboard (int startingOctave) noexcept
    : octave (startingOctave < lowestOctave ? lowestOctave
                                            : (startingOctave > highestOctave ? highestOctave : startingOctave))
{
}

void ComputerKeyboard::hold (int note) noexcept
{
    if (note >= 0 && note < numNotes)
        held.set ((size_t) note);
}

void ComputerKeyboard::releaseAll (Outcome& outcome)
{
    if (held.none())
        return;

    // Every note, not only the held ones: whatever this keyboard started in
    // another octave stops too.
    outcome.events.reserve (outcome.events.size() + numNotes);
    for (int note = 0; note < numNotes; ++note)
        outcome.events.push_back ({ false, note, 0.0f });
    held.reset();
}

ComputerKeyboard::Outcome ComputerKeyboard::keyStateChanged (const Keys& keys)
{
    Outcome outcome;
    const bool plain = ! keys.anyModifier;

    const bool down = plain && keys.octaveDown;
    const bool up = plain && keys.octaveUp;
    if (down || up)
    {
        releaseAll (outcome);
        const int next = octave + (down ? -1 : 1);
        if (next >= lowestOctave && next <= highestOctave)
            octave = next;
        // An octave key counts as used even when the octave is at its bound and does not change.
        outcome.used = true;
        return outcome;
    }

    bool anyDown = false;
    bool anyReleased = false;
    for (int offset = 0; offset < numNoteKeys; ++offset)
    {
        // Octave 9 with offset 12 gives 120, so every note stays below 128 and inside the bitset.
        const int note = 12 * octave + offset;
        const bool keyDown = plain && keys.notes[(size_t) offset];

        if (keyDown)
        {
            anyDown = true;
            if (! held[(size_t) note])
            {
                held.set ((size_t) note);
                outcome.events.push_back ({ true, note, velocity });
            }
        }
        else if (held[(size_t) note])
        {
            held.reset ((size_t) note);
            outcome.events.push_back ({ false, note, 0.0f });
            anyReleased = true;
        }
    }

    outcome.used = anyDown || anyReleased;
    return outcome;
}

ComputerKeyboard::Outcome ComputerKeyboard::focusLost()
{
    Outcome outcome;
    releaseAll (outcome);
    return outcome;
}
