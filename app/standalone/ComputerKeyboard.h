#pragma once

#include <array>
#include <bitset>
#include <vector>

// The main window's computer-keyboard notes as plain logic: the window reads
// which keys are down and sends the note events this returns.
//
// Thirteen letter keys, "sedrfgyhujikl", play 12 x octave + 0..12 on channel 0
// with velocity 0.7; 'v' and 'b' step the octave down and up within 0..9 and
// release every note first. A key counts as down only with no modifier held.
class ComputerKeyboard
{
public:
    static constexpr int numNoteKeys = 13;
    static constexpr const char* noteKeyLetters = "sedrfgyhujikl";   // offsets 0..12
    static constexpr char octaveDownLetter = 'v';
    static constexpr char octaveUpLetter = 'b';
    static constexpr int startOctave = 4;
    static constexpr int lowestOctave = 0;
    static constexpr int highestOctave = 9;
    static constexpr int channel = 0;
    static constexpr float velocity = 0.7f;
    static constexpr int numNotes = 128;

    // The keys as pressed, before the modifier rule.
    struct Keys
    {
        std::array<bool, numNoteKeys> notes {};   // by offset
        bool octaveDown = false;
        bool octaveUp = false;
        bool anyModifier = false;                 // shift, control, alt or command
    };

    struct NoteEvent
    {
        bool on;
        int note;
        float velocity;   // 0 for note-offs

        bool operator== (const NoteEvent& other) const noexcept
        {
            return on == other.on && note == other.note && velocity == other.velocity;
        }
    };

    struct Outcome
    {
        std::vector<NoteEvent> events;   // in the order they are to be sent
        bool used = false;               // the key change was taken
    };

    explicit ComputerKeyboard (int octave = startOctave) noexcept;

    // One key-state change. An octave key releases all 128 notes when any is
    // held (even at the bounds) and steps the octave when the new one lies in
    // 0..9; 'v' wins over 'b'. Otherwise each note key from 's' to 'l' starts
    // its note when down and not held, and releases it when up and held; the
    // change is used when a note key was down or a note was released.
    Outcome keyStateChanged (const Keys& keys);

    // All 128 notes off when any is held; nothing otherwise.
    Outcome focusLost();

    int getOctave() const noexcept { return octave; }
    bool isHeld (int note) const noexcept { return note >= 0 && note < numNotes && held[(size_t) note]; }
    bool isAnyHeld() const noexcept { return held.any(); }

    // For a given starting state (tests).
    void hold (int note) noexcept;

private:
    void releaseAll (Outcome& outcome);

    std::bitset<numNotes> held;
    int octave = startOctave;
};
