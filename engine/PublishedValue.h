#pragma once

#include "engine/BusTable.h"

// The index and kind arguments of getPublishedValue (index, kind): per note
// voice the values its output bus wrote last (envelope stages and levels),
// and every channel of the program voice's bus and of the master effects'
// output.
namespace PublishedValue
{
enum Kind : int
{
    noteVoice = 0,    // index noteVoiceIndex (voice, value)
    programBus = 1,   // index: a channel of the program-voice bus (BusChannel)
    effectBus = 2     // index: a channel of the master effects' output
};

// Per note voice, the note bus channels firstValue onwards: the five
// envelope stages, then the five envelope levels.
constexpr int valuesPerVoice = 10;
constexpr int firstNoteVoiceIndex = 33;

constexpr int noteVoiceIndex (int voice, int value) noexcept
{
    return firstNoteVoiceIndex + valuesPerVoice * voice + value;
}

// The stage and level of envelope 1..5 as note voice `voice` published them.
constexpr int noteEnvelopeStage (int voice, int envelope) noexcept
{
    return noteVoiceIndex (voice, BusChannel::noteEnvelopeStage (envelope) - BusChannel::firstValue);
}
constexpr int noteEnvelopeLevel (int voice, int envelope) noexcept
{
    return noteVoiceIndex (voice, BusChannel::noteEnvelopeLevel (envelope) - BusChannel::firstValue);
}
} // namespace PublishedValue
