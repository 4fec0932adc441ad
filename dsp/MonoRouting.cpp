#include "dsp/DspHelpers.h"
#include "dsp/Routing.h"

//==============================================================================
// MonoBypass

void MonoBypass::reset()
{
    clearBlock (out);
}

void MonoBypass::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* MonoBypass::getOutput (int32_t)
{
    return out;
}

void MonoBypass::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port == 0)
        input = entry;
}

void MonoBypass::setActive (int32_t state)
{
    clearBlock (out);
    active = state;
}

void MonoBypass::process()
{
    const int32_t n = renderLength (blockLength);
    float in[maxBlockLength];
    clearBlock (in);
    sumInputs (input, in);
    scrubNonFinite (in, n);
    std::memcpy (out, in, sizeof (float) * static_cast<size_t> (n));
}
