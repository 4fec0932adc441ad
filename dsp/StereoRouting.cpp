/*
 * Two stereo modules. A pass-through copies each of its two audio inputs to its own output block,
 * with non-finite samples zeroed. A panner sums two audio inputs and three control inputs (pan,
 * mix and level modulation), moves its mix, level and pan smoothers once per block, and writes the
 * dry signal plus a panned, level-scaled wet signal. Both clear their outputs on reset and on
 * setActive. The panner's setActive also snaps its smoothers to the configured values, so the
 * first block starts at the set mix, level and pan rather than gliding toward them.
 */
#include "dsp/Routing.h"

#include <cstring>

//==============================================================================
// StereoMixer and StereoBypass

void StereoPassThrough::reset()
{
    clearBlock (out[0]);
    clearBlock (out[1]);
}

void StereoPassThrough::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* StereoPassThrough::getOutput (int32_t port)
{
    return port == 0 || port == 1 ? out[port] : nullptr;
}

void StereoPassThrough::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port == 0 || port == 1)
        inputs[port] = entry;
}

void StereoPassThrough::setActive (int32_t state)
{
    reset();
    active = state;
}

void StereoPassThrough::process()
{
    const int32_t n = renderLength (blockLength);
    float block[maxBlockLength];
    for (int32_t c = 0; c < 2; ++c)
    {
        // The scratch block is zeroed before each channel, because sumInputs writes into the block
        // it is given and the left channel's samples must not reach the right.
        clearBlock (block);
        sumInputs (inputs[c], block);
        scrubNonFinite (block, n);
        // Only the first n samples are copied; samples past the render length keep whatever the
        // output held before.
        std::memcpy (out[c], block, sizeof (float) * static_cast<size_t> (n));
    }
}

//==============================================================================
// Panner

namespace stereo_routing
{
namespace
{
enum PannerValue
{
    inputMix = 0,
    panValue = 1,
    outputVol = 2
};
} // namespace
} // namespace stereo_routing

void Panner::reset()
{
    clearBlock (out[0]);
    clearBlock (out[1]);
    mixLevel.reset();
    pan.reset();
}

void Panner::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Panner::getOutput (int32_t port)
{
    return port == 0 || port == 1 ? out[port] : nullptr;
}

void Panner::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports 0 and 1 are left and right audio; 2, 3 and 4 are the pan, mix and level modulation
    // read in process.
    if (port >= 0 && port < 5)
        inputs[port] = entry;
}

void Panner::setActive (int32_t state)
{
    reset();
    mixLevel.snapTo (readValue (config, stereo_routing::inputMix), readValue (config, stereo_routing::outputVol));
    pan.snapTo (readValue (config, stereo_routing::panValue));
    active = state;
}

void Panner::process()
{
    const int32_t n = renderLength (blockLength);

    float left[maxBlockLength], right[maxBlockLength];
    clearBlock (left);
    clearBlock (right);
    sumInputs (inputs[0], left);
    sumInputs (inputs[1], right);
    scrubNonFinite (left, n);
    scrubNonFinite (right, n);

    float modulation[3] = { 0.0f, 0.0f, 0.0f };   // pan, mix, level
    for (int32_t k = 0; k < 3; ++k)
    {
        // Each control input is summed into a single value, so only one number per block comes
        // from inputs 2 to 4.
        sumInputs (inputs[2 + k], &modulation[k]);
        modulation[k] = scrubNonFinite (modulation[k]);
    }

    mixLevel.update (readValue (config, stereo_routing::inputMix), modulation[1], readValue (config, stereo_routing::outputVol), modulation[2]);
    pan.update (modulatedAmount (readValue (config, stereo_routing::panValue), modulation[0]));

    const double dry = mixLevel.dry();
    const double wet = mixLevel.wet();
    const double level = mixLevel.level();
    const double leftPan = pan.gain;
    const double rightPan = pan.complementGain;

    for (int32_t i = 0; i < n; ++i)
    {
        const double l = left[i];
        const double r = right[i];
        // The pan gains weight only the wet path; the dry path passes unpanned. With a dry gain of
        // 1 and a wet gain of 0, the output equals the input whatever the pan.
        out[0][i] = toFiniteFloat (dry * l + leftPan * (wet * (l * level)));
        out[1][i] = toFiniteFloat (dry * r + rightPan * (wet * (r * level)));
    }
}
