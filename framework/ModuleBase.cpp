#include "framework/ModuleBase.h"

#include "framework/ModuleConnections.h"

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
} // namespace

void ModuleBase::setExternalInput (const float*, int32_t)
{
}

void ModuleBase::sumInputs (ConnectionEntry* list, float* target)
{
    if (list == nullptr || target == nullptr)
        return;

    const int numConnections = list->connections.size();
    if (numConnections == 0)
        return;

    ModuleConnection* const* connections = list->connections.begin();

    // A control-rate input takes the first value of every source.
    if (list->destination.audioRate == 0)
    {
        for (int i = 0; i < numConnections; ++i)
        {
            const auto* c = connections[i];
            if (*c->sourceActive == 1)
                target[0] += c->amount.load (std::memory_order_relaxed) * c->sourceValue[0];
        }
        return;
    }

    // An audio-rate input adds audio sources sample by sample and the sum of
    // the control sources to every sample once the list has been walked.
    const int length = blockLength < maxBlockLength ? blockLength : maxBlockLength;
    float controlSum = 0.0f;
    bool sawControl = false;

    for (int i = 0; i < numConnections; ++i)
    {
        const auto* c = connections[i];
        if (*c->sourceActive != 1)
            continue;

        const float amount = c->amount.load (std::memory_order_relaxed);
        const float* source = c->sourceValue;

        if (c->source->audioRate == 1)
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

void ModuleBase::clearBlock (float* block)
{
    if (block != nullptr)
        std::memset (block, 0, sizeof (float) * static_cast<size_t> (maxBlockLength));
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
