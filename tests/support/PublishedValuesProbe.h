#pragma once

// Puts a value where the synthesizer's render publishes it for the displays
// (getPublishedValue's index and kind), as a slice would; the next slice
// overwrites it. Only while no render runs.

#include "engine/OrvaneSynthesizer.h"

struct PublishedValuesProbe
{
    static void put (OrvaneSynthesizer& synth, int index, int kind, float value)
    {
        if (kind == 0)
        {
            const int at = index - 33;
            if (at >= 0 && at < OrvaneSynthesizer::numNoteVoices * OrvaneSynthesizer::numDisplayValues)
                synth.displayValues[at / OrvaneSynthesizer::numDisplayValues][at % OrvaneSynthesizer::numDisplayValues].store (value);
            return;
        }
        if (index < 0 || index >= BusTable::numChannels)
            return;
        (kind == 1 ? synth.programPublished : synth.effectPublished)[index].store (value);
    }

    // Every published value of every kind.
    static void putEverywhere (OrvaneSynthesizer& synth, float value)
    {
        for (int i = 33; i < 33 + OrvaneSynthesizer::numNoteVoices * OrvaneSynthesizer::numDisplayValues; ++i)
            put (synth, i, 0, value);
        for (int i = 0; i < BusTable::numChannels; ++i)
        {
            put (synth, i, 1, value);
            put (synth, i, 2, value);
        }
    }
};
