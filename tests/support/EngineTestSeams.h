#pragma once

// The engine's private state that tests read: each class declares the nested
// `TestSeam` and only the tests define it, so the product classes carry no
// read-outs of their own.

#include "engine/MappingFileStore.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/PublishedValues.h"
#include "engine/VoiceGroupPool.h"
#include "engine/VoiceGrouping.h"

#include <cstdint>

struct VoiceGroupPool::TestSeam
{
    // Groups rendered by the workers since the pool was built.
    static uint64_t numGroupsByWorkers (const VoiceGroupPool& p) noexcept
    {
        return p.groupsByWorkers.load (std::memory_order_relaxed);
    }
};

struct VoiceGrouping::TestSeam
{
    // The groups of the last slice and their sizes, and a group's voices by
    // index in the note-voice list.
    static int numGroups (const VoiceGrouping& g) noexcept { return g.numGroups; }
    static int groupSize (const VoiceGrouping& g, int group) noexcept
    {
        return group >= 0 && group < g.numGroups ? g.groupSizes[group] : 0;
    }
    static int groupMember (const VoiceGrouping& g, int group, int member) noexcept
    {
        return member >= 0 && member < groupSize (g, group) ? g.groupMembers[group][member] : -1;
    }
};

struct PublishedValues::TestSeam
{
    // Puts a value where the render publishes it (getPublishedValue's index
    // and kind), as a slice would; the next slice overwrites it.
    static void put (PublishedValues& p, int index, int kind, float value) noexcept
    {
        if (kind == PublishedValue::noteVoice)
        {
            const int at = index - PublishedValue::firstNoteVoiceIndex;
            if (at >= 0 && at < numVoices * valuesPerVoice)
                p.voiceValues[at / valuesPerVoice][at % valuesPerVoice].store (value);
            return;
        }
        if (index < 0 || index >= BusTable::numChannels)
            return;
        if (kind == PublishedValue::programBus)
            p.programValues[index].store (value);
        else if (kind == PublishedValue::effectBus)
            p.effectValues[index].store (value);
    }

    // Every published value of every kind.
    static void putEverywhere (PublishedValues& p, float value) noexcept
    {
        for (int v = 0; v < numVoices; ++v)
            for (int k = 0; k < valuesPerVoice; ++k)
                put (p, PublishedValue::noteVoiceIndex (v, k), PublishedValue::noteVoice, value);
        for (int i = 0; i < BusTable::numChannels; ++i)
        {
            put (p, i, PublishedValue::programBus, value);
            put (p, i, PublishedValue::effectBus, value);
        }
    }
};

struct OrvaneSynthesizer::TestSeam
{
    static uint64_t numGroupsByWorkers (const OrvaneSynthesizer& s) noexcept
    {
        return VoiceGroupPool::TestSeam::numGroupsByWorkers (s.voiceWorkers);
    }

    // The groups of the last slice and their sizes, and a group's voices by
    // index in the note-voice list (audio thread state).
    static int numVoiceGroups (const OrvaneSynthesizer& s) noexcept { return VoiceGrouping::TestSeam::numGroups (s.voiceGrouping); }
    static int voiceGroupSize (const OrvaneSynthesizer& s, int group) noexcept
    {
        return VoiceGrouping::TestSeam::groupSize (s.voiceGrouping, group);
    }
    static int voiceGroupMember (const OrvaneSynthesizer& s, int group, int member) noexcept
    {
        return VoiceGrouping::TestSeam::groupMember (s.voiceGrouping, group, member);
    }

    // The bus tables and the decimated note mix (audio thread state: read
    // them while the render is stopped).
    static const BusTable& noteBusTable (const OrvaneSynthesizer& s) noexcept { return s.noteBus; }
    static const BusTable& programBusTable (const OrvaneSynthesizer& s) noexcept { return s.programBus; }
    static const float* decimatedNoteMix (const OrvaneSynthesizer& s) noexcept { return s.decimatedMix; }

    // Tests of the value displays put values no render makes (NaN,
    // infinities) where the render publishes (see PublishedValues::TestSeam);
    // only while no render runs.
    static void putPublishedValue (OrvaneSynthesizer& s, int index, int kind, float value) noexcept
    {
        PublishedValues::TestSeam::put (s.published, index, kind, value);
    }
    static void putEveryPublishedValue (OrvaneSynthesizer& s, float value) noexcept
    {
        PublishedValues::TestSeam::putEverywhere (s.published, value);
    }
};

struct MidiMessageProcessor::TestSeam
{
    // Mapping file writes carried out since construction.
    static int numFileWrites (const MidiMessageProcessor& m) noexcept { return m.mappingFile->getNumWrites(); }
};
