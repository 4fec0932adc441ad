/*
 * These functions read a module's summed inputs. When the entry has no live input, or its live
 * input has the wrong rate, they fall back to clearing, ModuleBase::sumInputs and scrubbing.
 * Otherwise they walk the live connections directly. audio returns either the caller's scratch
 * block or the shared zeros, and audioInto makes sure the caller's block always holds the result.
 * firstSample and control compute a single value.
 */
#include "dsp/InputSums.h"

#include "dsp/VoiceLanes.h"

#include <cstring>

namespace inputsums
{
// This is a read-only block returned for a live audio input that has no connections, so callers
// must not write through the returned pointer.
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
    // In this case scratch is left as it was.
    if (count == 0 || n <= 0)
        return zeros;

    // Here the live connections are summed into scratch directly, without the clear and scrub of
    // the fallback path.
    voicelanes::sumAudioInput (module.liveConnectionsOf (*live), count, scratch, n);
    return scratch;
}

void audioInto (ModuleBase& module, ConnectionEntry* entry, float* block, int32_t n) noexcept
{
    const float* sum = audio (module, entry, block, n);
    // When audio returned zeros, block was never written, so it is cleared over n samples, and at
    // least one so that sample 0 reads 0 at length 0.
    if (sum != block)
        std::memset (block, 0, sizeof (float) * static_cast<size_t> (n > 1 ? n : 1));
}

float firstSample (ModuleBase& module, ConnectionEntry* entry, int32_t n) noexcept
{
    const auto* live = module.findLiveInput (entry);
    if (live == nullptr || live->audioRate == 0)
    {
        float block[ModuleBase::maxBlockLength];
        module.clearBlock (block);
        module.sumInputs (entry, block);
        return block[0];
    }

    // The audio sources' products in order from 0, then the control sources'
    // sum, as sample 0 of the summed block; nothing is added at length 0.
    if (n <= 0)
        return 0.0f;
    const LiveConnection* connections = module.liveConnectionsOf (*live);
    float value = 0.0f;
    float controlSum = 0.0f;
    bool sawControl = false;
    // Audio-rate products are added into value in order, while control-rate products are collected
    // apart and added once at the end. For example, an audio term of 0.5 and a control term of 0.2
    // give 0.7.
    for (int c = 0; c < live->count; ++c)
    {
        const auto& connection = connections[c];
        if (connection.sourceAudioRate == 1)
        {
            value += connection.amount * connection.source[0];
        }
        else
        {
            controlSum += connection.amount * connection.source[0];
            sawControl = true;
        }
    }
    if (sawControl)
        value += controlSum;
    return value;
}

float control (ModuleBase& module, ConnectionEntry* entry) noexcept
{
    float value = 0.0f;
    const auto* live = module.findLiveInput (entry);
    // This is the opposite test to the audio functions: a live input that is audio-rate falls back
    // to sumInputs here.
    if (live == nullptr || live->audioRate != 0)
    {
        module.sumInputs (entry, &value);
        return value;
    }

    const LiveConnection* connections = module.liveConnectionsOf (*live);
    // The sum starts at 0 and adds amount times the first sample of each source.
    for (int c = 0; c < live->count; ++c)
        value += connections[c].amount * connections[c].source[0];
    return value;
}
} // namespace inputsums
