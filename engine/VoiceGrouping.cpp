#include "engine/VoiceGrouping.h"

#include "dsp/SimdTargets.h"
#include "engine/OrvaneVoices.h"
#include "engine/VoiceGroupPool.h"
#include "framework/ConnectionManager.h"

#include <algorithm>
#include <cstring>

namespace voice_grouping
{
// The smallest group worth sharing out: 4 voices, or 2 where the lane
// kernels' vectors hold two doubles. A group smaller than a vector leaves
// lanes idle, and a lane kernel takes about as long for one voice as for a
// full vector of them.
int smallestVoiceGroup() noexcept
{
    return std::clamp (simd::doubleLanes(), 2, 4);
}
} // namespace voice_grouping

void VoiceGrouping::setVoices (OrvaneSynthesizerVoice* const (&built)[numVoices]) noexcept
{
    std::copy (built, built + numVoices, voices);
    layoutClassesKnown = false;

    // Every note voice holds the same module types at the same indices.
    if (auto* first = voices[0])
        for (int i = 0; i < numNoteVoiceModules; ++i)
            groupProcesses[i] = findModuleGroupProcess (first->getModule (i));
}

void VoiceGrouping::setMaxGroupSize (int size) noexcept
{
    maxGroupSize = std::clamp (size, 1, moduleGroupSize);
}

void VoiceGrouping::processPlayingVoices (const juce::Array<VoiceBase*>& listed, VoiceGroupPool& workers,
                                          bool (&processed)[numVoices]) noexcept
{
    numPlaying = 0;
    for (int v = 0; v < listed.size() && v < numVoices; ++v)
    {
        auto* voice = voices[v];
        if (voice == nullptr || voice != listed.getUnchecked (v) || voice->note < 0)
            continue;

        processed[v] = true;
        voice->startBlock();
        playing[numPlaying++] = voice;
    }

    const int sliceGroupSize = VoiceGroupPool::groupSizeFor (numPlaying, workers.getNumWorkers() + 1,
                                                             voice_grouping::smallestVoiceGroup(), moduleGroupSize);
    groupPlayingVoices (std::min (maxGroupSize, sliceGroupSize));
    workers.run (renderGroup, this, numGroups);

    for (int p = 0; p < numPlaying; ++p)
        playing[p]->finishBlock();
}

void VoiceGrouping::renderGroup (void* grouping, int group)
{
    auto& self = *static_cast<VoiceGrouping*> (grouping);
    OrvaneSynthesizerVoice::processModulesTogether (self.groups[group], self.groupSizes[group], self.groupProcesses);
}

void VoiceGrouping::refreshLayoutClasses() noexcept
{
    // Compared again only after an edit of some voice's wiring.
    bool changed = ! layoutClassesKnown;
    for (int v = 0; v < numVoices && ! changed; ++v)
        if (auto* voice = voices[v])
            if (auto* manager = voice->getConnectionManager(); manager != nullptr && manager->getConnectionStore() != nullptr)
                changed = manager->getConnectionStore()->getLayoutVersion() != layoutVersions[v];
    if (! changed)
        return;

    const std::vector<int32_t>* signatures[numVoices] {};
    for (int v = 0; v < numVoices; ++v)
    {
        layoutClasses[v] = v;
        auto* voice = voices[v];
        auto* manager = voice != nullptr ? voice->getConnectionManager() : nullptr;
        if (auto* store = manager != nullptr ? manager->getConnectionStore() : nullptr)
        {
            signatures[v] = &store->getLayoutSignature();
            layoutVersions[v] = store->getLayoutVersion();
        }
        if (signatures[v] == nullptr)
            continue;

        for (int u = 0; u < v; ++u)
            if (layoutClasses[u] == u && signatures[u] != nullptr && *signatures[u] == *signatures[v])
            {
                layoutClasses[v] = u;
                break;
            }
    }
    layoutClassesKnown = true;
}

int VoiceGrouping::layoutClassOf (const VoiceBase* voice) const noexcept
{
    const int index = voice->noteIndex;
    return index >= 0 && index < numVoices ? layoutClasses[index] : -1 - index;
}

void VoiceGrouping::groupPlayingVoices (int groupLimit) noexcept
{
    refreshLayoutClasses();

    // A voice joins the latest group of its layout class whose switches are
    // its own and that has room; otherwise it starts one.
    numGroups = 0;
    for (int p = 0; p < numPlaying; ++p)
    {
        auto* voice = playing[p];
        const int layoutClass = layoutClassOf (voice);

        int chosen = -1;
        for (int g = numGroups; --g >= 0;)
        {
            auto* leader = groups[g][0];
            if (layoutClassOf (leader) == layoutClass && groupSizes[g] < groupLimit
                && std::memcmp (leader->getActiveFlags(), voice->getActiveFlags(),
                                sizeof (int32_t) * OrvaneSynthesizerVoice::numModules) == 0)
            {
                chosen = g;
                break;
            }
        }

        if (chosen < 0)
        {
            chosen = numGroups++;
            groupSizes[chosen] = 0;
        }
        groupMembers[chosen][groupSizes[chosen]] = voice->noteIndex;
        groups[chosen][groupSizes[chosen]++] = voice;
    }
}
