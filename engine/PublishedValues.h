#pragma once

#include "engine/BusTable.h"
#include "engine/PublishedValue.h"
#include "engine/RenderSizes.h"

#include <atomic>

// What the render publishes for the interface's displays (see
// PublishedValue for the index and kind a reader asks by). The render stores
// them after each slice; any thread reads them without a lock.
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
