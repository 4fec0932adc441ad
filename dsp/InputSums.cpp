#include "dsp/InputSums.h"

namespace inputsums
{
const float zeros[ModuleBase::maxBlockLength] {};

const float* audio (ModuleBase& module, ConnectionEntry* entry, float* scratch, int32_t n) noexcept
{
    const auto* live = module.findLiveInput (entry);
    if (live == nullptr || live->audioRate == 0)
    {
        module.clearBlock (scratch);
        module.sumInputs (entry, scratch);
        scrubNonFinite (scratch, n);
        return scratch;
    }

    // A block of no samples still reads as 0 at its first.
    const int count = live->count;
    if (count == 0 || n <= 0)
        return zeros;

    // 0 + x is x but for -0, which becomes +0: the first source's products are
    // added to 0 as the cleared block would add them.
    const LiveConnection* connections = module.liveConnectionsOf (*live);
    bool written = false;
    float controlSum = 0.0f;
    bool sawControl = false;
    for (int c = 0; c < count; ++c)
    {
        const auto& connection = connections[c];
        const float amount = connection.amount;
        const float* source = connection.source;
        if (connection.sourceAudioRate == 1)
        {
            if (written)
                for (int32_t j = 0; j < n; ++j)
                    scratch[j] += amount * source[j];
            else
                for (int32_t j = 0; j < n; ++j)
                    scratch[j] = 0.0f + amount * source[j];
            written = true;
        }
        else
        {
            controlSum += amount * source[0];
            sawControl = true;
        }
    }

    if (sawControl)
    {
        if (written)
            for (int32_t j = 0; j < n; ++j)
                scratch[j] += controlSum;
        else
            for (int32_t j = 0; j < n; ++j)
                scratch[j] = 0.0f + controlSum;
    }

    scrubNonFinite (scratch, n);
    return scratch;
}

float control (ModuleBase& module, ConnectionEntry* entry) noexcept
{
    float value = 0.0f;
    const auto* live = module.findLiveInput (entry);
    if (live == nullptr || live->audioRate != 0)
    {
        module.sumInputs (entry, &value);
        return value;
    }

    const LiveConnection* connections = module.liveConnectionsOf (*live);
    for (int c = 0; c < live->count; ++c)
        value += connections[c].amount * connections[c].source[0];
    return value;
}
} // namespace inputsums
