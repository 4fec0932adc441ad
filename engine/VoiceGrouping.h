#pragma once

#include "dsp/ModuleGroups.h"
#include "engine/RenderSizes.h"
#include "framework/ModuleIds.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class OrvaneSynthesizerVoice;
class VoiceBase;
class VoiceGroupPool;

// The playing note voices of a slice render their modules in groups of voices
// that share their connection layout and module switches (see
// OrvaneSynthesizerVoice::processModulesTogether), shared out between the
// audio thread and the voice workers. A voice that differs starts a group of
// its own; whatever the groups, every voice renders the same samples. Audio
// thread, under the engine lock.
class VoiceGrouping
{
public:
    static constexpr int numVoices = RenderSizes::numNoteVoices;

    // At the build: the note voices at their places in the note-voice list.
    // The group renderer of each module index is the first voice's.
    void setVoices (OrvaneSynthesizerVoice* const (&built)[numVoices]) noexcept;

    // At most `size` (clamped to 1..moduleGroupSize) voices a group.
    void setMaxGroupSize (int size) noexcept;

    // Every voice that plays (note 0 or above) and still stands at its place
    // in `listed` starts its block, runs its modules in groups, and finishes
    // its block; processed[v] says which did. The groups are at most
    // the maximum size, and smaller when few voices play so that the workers
    // share them.
    void processPlayingVoices (const juce::Array<VoiceBase*>& listed, VoiceGroupPool& workers,
                               bool (&processed)[numVoices]) noexcept;

    // Tests read the groups of the last slice through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

private:
    static void renderGroup (void* grouping, int group);
    void refreshLayoutClasses() noexcept;
    int layoutClassOf (const VoiceBase* voice) const noexcept;
    void groupPlayingVoices (int groupLimit) noexcept;

    // The voices as built and the group renderer of each module index (null:
    // one by one).
    OrvaneSynthesizerVoice* voices[numVoices] {};
    ModuleGroupProcess groupProcesses[numNoteVoiceModules] {};

    // Each voice's layout class (the first voice with the same wiring) and
    // the layout versions of the voices when it was found.
    int layoutClasses[numVoices] {};
    uint64_t layoutVersions[numVoices] {};
    bool layoutClassesKnown = false;

    // The playing voices of the slice in progress, in voice order, and their
    // groups; a group's voices also by index in the note-voice list.
    OrvaneSynthesizerVoice* playing[numVoices] {};
    int numPlaying = 0;
    OrvaneSynthesizerVoice* groups[numVoices][moduleGroupSize] {};
    int groupSizes[numVoices] {};
    int groupMembers[numVoices][moduleGroupSize] {};
    int numGroups = 0;
    int maxGroupSize = moduleGroupSize;
};
