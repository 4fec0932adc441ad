#include "framework/ModuleBase.h"

#include "framework/ConnectionManager.h"
#include "framework/ModuleConnections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// target[j] += amount * source[j]. A module never sums an output of its own
// into its input target, so the two blocks do not overlap; groups of four let
// the compiler use vector instructions.
inline void addScaled (float* __restrict target, const float* __restrict source, float amount, int length) noexcept
{
    int j = 0;
    for (; j + 4 <= length; j += 4)
    {
        target[j] += amount * source[j];
        target[j + 1] += amount * source[j + 1];
        target[j + 2] += amount * source[j + 2];
        target[j + 3] += amount * source[j + 3];
    }
    for (; j < length; ++j)
        target[j] += amount * source[j];
}

// Adds `count` connections to `target` in list order; `connection (i, amount,
// source, sourceAudioRate)` reads one and answers false for one to skip. A
// control-rate input takes the first value of every source; an audio-rate
// input adds audio sources sample by sample and the sum of the control
// sources to every sample once the list has been walked.
template <typename Connection>
inline void addConnections (float* target, bool audioRateInput, int length, int count, Connection&& connection) noexcept
{
    float amount = 0.0f;
    const float* source = nullptr;
    int sourceAudioRate = 0;

    if (! audioRateInput)
    {
        for (int i = 0; i < count; ++i)
            if (connection (i, amount, source, sourceAudioRate))
                target[0] += amount * source[0];
        return;
    }

    float controlSum = 0.0f;
    bool sawControl = false;
    for (int i = 0; i < count; ++i)
    {
        if (! connection (i, amount, source, sourceAudioRate))
            continue;
        if (sourceAudioRate == 1)
        {
            addScaled (target, source, amount, length);
        }
        else
        {
            controlSum += amount * source[0];
            sawControl = true;
        }
    }
    if (sawControl)
        for (int j = 0; j < length; ++j)
            target[j] += controlSum;
}
} // namespace

void ModuleBase::setExternalInput (const float*, int32_t)
{
}

const uintptr_t ModuleBase::liveEntrySize = sizeof (ConnectionEntry);

void ModuleBase::bindLiveInput (const ConnectionStore* store, int32_t port, const ConnectionEntry* entry) noexcept
{
    // Once a binding did not fit, the module stays on the flat lists.
    if (numLiveInputs < 0)
        return;

    // The entries of one module are made one after the other, input by input:
    // the entry of input 0 lies `port` places before this one.
    if (store == nullptr || entry == nullptr || port < 0 || ! store->entriesAreContiguous() || entry->entryId < port)
    {
        liveLists = nullptr;
        numLiveInputs = -1;
        return;
    }

    const ConnectionEntry* first = entry - port;
    const auto firstId = static_cast<int32_t> (entry->entryId) - port;
    if (liveLists == nullptr)
    {
        liveLists = &store->live;
        firstLiveEntry = first;
        firstLiveEntryId = firstId;
        numLiveInputs = port + 1;
        return;
    }

    if (liveLists != &store->live || firstLiveEntry != first || firstLiveEntryId != firstId)
    {
        liveLists = nullptr;
        numLiveInputs = -1;
        return;
    }
    numLiveInputs = std::max (numLiveInputs, port + 1);
}

void ModuleBase::sumInputs (ConnectionEntry* list, float* target)
{
    if (target == nullptr)
        return;

    const int length = blockLength < maxBlockLength ? blockLength : maxBlockLength;

    // The connections whose source is on, resolved by the voice: the same
    // additions in the same order as the walk of the flat list.
    if (const auto* live = findLiveInput (list))
    {
        const LiveConnection* inputs = liveConnectionsOf (*live);
        addConnections (target, live->audioRate != 0, length, live->count,
                        [inputs] (int i, float& amount, const float*& source, int& sourceAudioRate)
                        {
                            amount = inputs[i].amount;
                            source = inputs[i].source;
                            sourceAudioRate = inputs[i].sourceAudioRate;
                            return true;
                        });
        return;
    }

    // Most inputs have no connection: they cost one test.
    if (list == nullptr || list->numFlat <= 0)
        return;

    const FlatInput* inputs = list->flat;
    addConnections (target, list->destination.audioRate != 0, length, list->numFlat,
                    [inputs] (int i, float& amount, const float*& source, int& sourceAudioRate)
                    {
                        const auto& c = inputs[i];
                        if (*c.sourceActive != 1)
                            return false;
                        amount = c.amount->load (std::memory_order_relaxed);
                        source = c.source;
                        sourceAudioRate = c.sourceAudioRate;
                        return true;
                    });
}

void ModuleBase::clearBlock (float* block)
{
    // Only the samples this block length renders and reads; the rest of the
    // 128 are never read at this length. The first is always cleared: a
    // module reads it as the block's control value even at length 0.
    const int length = blockLength < 1 ? 1 : (blockLength < maxBlockLength ? blockLength : maxBlockLength);
    if (block == nullptr)
        return;

    // Plain stores, eight floats at a time: an inlined memset of this size
    // became `rep stos`, whose start-up costs more than the clearing.
    int j = 0;
    for (; j + 8 <= length; j += 8)
        for (int k = 0; k < 8; ++k)
            block[j + k] = 0.0f;
    for (; j < length; ++j)
        block[j] = 0.0f;
}

void ModuleBase::getActive (int32_t* out)
{
    if (out != nullptr)
        *out = active;
}

void ModuleBase::setSampleRate (double rate)
{
    // A rate that is not a positive number would make every period infinite.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    sampleRate = rate;
    effectiveSampleRate = rate * rateFactor;
    samplePeriod = 1.0 / effectiveSampleRate;
    blockDuration = static_cast<double> (blockLength) / rate;
}
