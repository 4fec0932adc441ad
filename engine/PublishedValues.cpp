/*
 * Holds the values the render publishes for the interface's displays as relaxed atomics:
 * publishVoice and publishBuses write them after each slice, and get looks one up by index and
 * kind. Each value is atomic on its own, but with no ordering between them, so a reader may see
 * values from different slices side by side.
 */
#include "engine/PublishedValues.h"

// This checks that the ten values copied from firstValue onwards are the five stages followed by
// the five levels, which noteEnvelopeStage and noteEnvelopeLevel rely on.
static_assert (BusChannel::noteEnvelopeStage (1) == BusChannel::firstValue
                   && BusChannel::noteEnvelopeLevel (5) == BusChannel::firstValue + PublishedValue::valuesPerVoice - 1,
               "a note voice publishes its envelopes' stages and levels");

float PublishedValues::get (int index, int kind) const noexcept
{
    // An index outside the channel table reads as 0 instead of going out of bounds.
    const auto channel = [index] (const std::atomic<float> (&values)[BusTable::numChannels]) {
        return (index >= 0 && index < BusTable::numChannels) ? values[index].load (std::memory_order_relaxed) : 0.0f;
    };

    switch (kind)
    {
        case PublishedValue::noteVoice:
        {
            // For example, index 56 gives at = 23, which reads voice 2, value 3, matching
            // noteVoiceIndex (2, 3).
            const int at = index - PublishedValue::firstNoteVoiceIndex;
            if (at >= 0 && at < numVoices * valuesPerVoice)
                return voiceValues[at / valuesPerVoice][at % valuesPerVoice].load (std::memory_order_relaxed);
            return 0.0f;
        }

        case PublishedValue::programBus: return channel (programValues);
        case PublishedValue::effectBus: return channel (effectValues);
        default: return 0.0f;
    }
}

void PublishedValues::publishVoice (int voice, const BusTable& noteBus) noexcept
{
    // The voice index is not range-checked; it must lie between 0 and numVoices - 1.
    for (int k = 0; k < valuesPerVoice; ++k)
        voiceValues[voice][k].store (*noteBus.channels[BusChannel::firstValue + k], std::memory_order_relaxed);
}

void PublishedValues::publishBuses (const BusTable& programBus, const BusTable& effectBus) noexcept
{
    // Channels 0 and 1 are blocks, so only their first sample is kept.
    programValues[0].store (programBus.channels[0][0], std::memory_order_relaxed);
    programValues[1].store (programBus.channels[1][0], std::memory_order_relaxed);
    effectValues[0].store (effectBus.channels[0][0], std::memory_order_relaxed);
    effectValues[1].store (effectBus.channels[1][0], std::memory_order_relaxed);

    // From firstValue onwards each channel is a single value, read through its pointer.
    for (int k = BusChannel::firstValue; k < BusTable::numChannels; ++k)
    {
        programValues[k].store (*programBus.channels[k], std::memory_order_relaxed);
        effectValues[k].store (*effectBus.channels[k], std::memory_order_relaxed);
    }
}
