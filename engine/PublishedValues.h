#pragma once

#include "engine/BusTable.h"
#include "engine/RenderSizes.h"

#include <atomic>

// What the render publishes for the interface's displays, read through
// getPublishedValue (index, kind): per note voice the values its output bus
// wrote last (envelope stages and levels), and every channel of the program
// voice's bus and of the master effects' output. The render stores them
// after each slice; any thread reads them without a lock.
namespace PublishedValue
{
// The kinds of getPublishedValue.
enum Kind : int
{
    noteVoice = 0,    // index noteVoiceIndex (voice, value)
    programBus = 1,   // index: a channel of the program-voice bus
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
} // namespace PublishedValue

class PublishedValues
{
public:
    static constexpr int numVoices = RenderSizes::numNoteVoices;
    static constexpr int valuesPerVoice = PublishedValue::valuesPerVoice;

    // 0 for an index or kind nothing is published at. Channels 0 and 1 of the
    // buses are blocks: their first sample.
    float get (int index, int kind) const noexcept;

    // After note voice `voice` (0..numVoices-1) published into the note bus.
    void publishVoice (int voice, const BusTable& noteBus) noexcept;

    // After the slice: the program voice's bus and the effects' output.
    void publishBuses (const BusTable& programBus, const BusTable& effectBus) noexcept;

    // Tests read and write the values through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

private:
    std::atomic<float> voiceValues[numVoices][valuesPerVoice] {};
    std::atomic<float> programValues[BusTable::numChannels] {};
    std::atomic<float> effectValues[BusTable::numChannels] {};
};
