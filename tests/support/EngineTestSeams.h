#pragma once

// The engine's private state that tests read: each class declares the nested
// `TestSeam` and only the tests define it, so the product classes carry no
// read-outs of their own.

#include "engine/MappingFileStore.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/VoiceGroupPool.h"

#include <cstdint>

struct VoiceGroupPool::TestSeam
{
    // Groups rendered by the workers since the pool was built.
    static uint64_t numGroupsByWorkers (const VoiceGroupPool& p) noexcept
    {
        return p.groupsByWorkers.load (std::memory_order_relaxed);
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
    static int numVoiceGroups (const OrvaneSynthesizer& s) noexcept { return s.numVoiceGroups; }
    static int voiceGroupSize (const OrvaneSynthesizer& s, int group) noexcept { return s.getVoiceGroupSize (group); }
    static int voiceGroupMember (const OrvaneSynthesizer& s, int group, int member) noexcept
    {
        return s.getVoiceGroupMember (group, member);
    }

    // The bus tables and the decimated note mix (audio thread state: read
    // them while the render is stopped).
    static const BusTable& noteBusTable (const OrvaneSynthesizer& s) noexcept { return s.noteBus; }
    static const BusTable& programBusTable (const OrvaneSynthesizer& s) noexcept { return s.programBus; }
    static const float* decimatedNoteMix (const OrvaneSynthesizer& s) noexcept { return s.decimatedMix; }
};

struct MidiMessageProcessor::TestSeam
{
    // Mapping file writes carried out since construction.
    static int numFileWrites (const MidiMessageProcessor& m) noexcept { return m.mappingFile->getNumWrites(); }
};
