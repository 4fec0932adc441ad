/*
 * Keeps the mono key stack in a fixed array and picks a voice for a new note. The stack appends at
 * the end and closes gaps by shifting, so entries stay ordered by age. findNoteVoice scans only
 * the first polyphony voices: first for a free one, then, if stealing is allowed, for the lowest
 * start order.
 */
#include "engine/VoiceAllocation.h"

#include "engine/VoiceBase.h"

void MonoNoteStack::push (int note) noexcept
{
    // At capacity the key is dropped without notice.
    if (size < capacity)
        notes[size++] = note;
}

void MonoNoteStack::remove (int note) noexcept
{
    for (int i = 0; i < size; ++i)
    {
        if (notes[i] != note)
            continue;

        // Later entries shift down one place to keep oldest-first order. Only the first match
        // goes, so a key pushed twice needs two removes.
        for (int j = i + 1; j < size; ++j)
            notes[j - 1] = notes[j];
        --size;
        return;
    }
}

bool MonoNoteStack::contains (int note) const noexcept
{
    for (int i = 0; i < size; ++i)
        if (notes[i] == note)
            return true;
    return false;
}

int MonoNoteStack::getNote (int position) const noexcept
{
    return (position >= 0 && position < size) ? notes[position] : -1;
}

VoiceBase* findNoteVoice (const juce::Array<VoiceBase*>& voices, float polyphony, SynthesizerSoundBase* sound,
                          bool canSteal)
{
    const int numVoices = voices.size();

    // Polyphony is a float compared against the index: 3.5 admits indices 0..3. A voice counts as
    // free when its note is negative.
    for (int i = 0; i < numVoices && static_cast<float> (i) < polyphony; ++i)
    {
        auto* voice = voices.getUnchecked (i);
        if (voice->note < 0 && voice->canPlaySound (sound))
            return voice;
    }

    if (! canSteal)
        return nullptr;

    VoiceBase* oldest = nullptr;
    for (int i = 0; i < numVoices && static_cast<float> (i) < polyphony; ++i)
    {
        auto* voice = voices.getUnchecked (i);
        if (! voice->canPlaySound (sound))
            continue;
        // Strictly smaller: on equal start orders the lower index wins.
        if (oldest == nullptr || voice->startOrder < oldest->startOrder)
            oldest = voice;
    }
    return oldest;
}
