#pragma once

// How the voice manager picks voices: the mono note stack and the search for
// a note voice. Both run under the engine lock; neither allocates.

#include <juce_core/juce_core.h>

class SynthesizerSoundBase;
class VoiceBase;

// The keys held in mono mode, oldest first; the newest one sounds. A full
// stack ignores further keys.
class MonoNoteStack
{
public:
    static constexpr int capacity = 256;

    void push (int note) noexcept;
    // Removes the oldest entry of the key; nothing when it is not held.
    void remove (int note) noexcept;
    bool contains (int note) const noexcept;
    void clear() noexcept { size = 0; }

    int getSize() const noexcept { return size; }
    // The key at a position (0 is the oldest); -1 outside the stack.
    int getNote (int position) const noexcept;
    // The key `back` places below the newest (0 is the newest); -1 outside.
    int getFromNewest (int back) const noexcept { return getNote (size - 1 - back); }

private:
    int notes[capacity] {};
    int size = 0;
};

// The first free voice among the first `polyphony` voices that can play the
// sound; when none is free and stealing is allowed, the one of them started
// first (the lower index on equal start orders). Null when there is neither.
VoiceBase* findNoteVoice (const juce::Array<VoiceBase*>& voices, float polyphony, SynthesizerSoundBase* sound,
                          bool canSteal);
