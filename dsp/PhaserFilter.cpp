#include "dsp/Filters.h"

namespace
{
enum Parameter
{
    inputMix = 0,
    phaserFreq = 1,
    resParameter = 2,
    numNotches = 3,   // not read: the chain always has four stages
    outVol = 4
};

constexpr double levelGlide = 0.005;       // per block
constexpr double frequencyGlide = 0.05;
constexpr double feedbackScale = 0.858;
} // namespace

void PhaserFilter::reset()
{
    clearBlock (out);
    first.reset();
    for (auto& s : stages)
        s.reset();
    feedbackMemory = 0.0;
    // The smoothed mix, volume and frequency carry on; only the gains are
    // computed afresh.
    mix.kept = -1.0f;
    mix.gain = 0.0f;
    mix.complementGain = 0.0f;
}

void PhaserFilter::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    snapToTargets();
}

float* PhaserFilter::getOutput (int32_t)
{
    return out;
}

void PhaserFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void PhaserFilter::setActive (int32_t state)
{
    reset();
    active = state;
}

void PhaserFilter::snapToTargets()
{
    mix.smoothed = readValue (config, inputMix);
    volume = readValue (config, outVol);
    frequency = readValue (config, phaserFreq);
}

bool PhaserFilter::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    float* in = block.in;
    float frequencyModulation = 0.0f;
    float unused = 0.0f;
    clearBlock (in);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], &frequencyModulation);
    sumInputs (inputs[2], &unused);
    scrubNonFinite (in, n);
    frequencyModulation = scrubNonFinite (frequencyModulation);

    const float mixValue = readValue (config, inputMix);
    const float freqValue = readValue (config, phaserFreq);
    const float res = readValue (config, resParameter);
    const float volumeValue = readValue (config, outVol);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (frequency))
        frequency = 0.0;
    if (! (first.isFinite() && stages[0].isFinite() && stages[1].isFinite() && stages[2].isFinite()
           && std::isfinite (feedbackMemory)))
    {
        first.reset();
        for (auto& s : stages)
            s.reset();
        feedbackMemory = 0.0;
    }

    mix.update (mixValue);
    volume += levelGlide * (static_cast<double> (volumeValue) - volume);

    // The glided frequency stays inside the limits too, so a value snapped
    // from far outside them never reaches the stage coefficients.
    const double target = limitAllpassFrequency (static_cast<double> (freqValue) * semitonesToRatio (frequencyModulation),
                                                 effectiveSampleRate);
    frequency = limitAllpassFrequency (frequency + frequencyGlide * (target - frequency), effectiveSampleRate);

    if (n < 1)
        return false;

    const auto c = allpassStageCoefficients (-2.0 * 3.14159265358979323846 * frequency * samplePeriod);
    block.n = n;
    block.k1 = c.k1;
    block.scaledK = AllpassStage::scaled (c.k);
    block.feedbackGain = feedbackScale * static_cast<double> (res);
    block.wetGain = static_cast<double> (mix.gain) * volume;
    block.dryGain = mix.complementGain;
    return true;
}

namespace
{
// One sample through the chain; m carries the tanh of the last output.
template <typename Chain, typename Block>
inline float phaserStep (Chain& chain, const Block& b, double s) noexcept
{
    const double fb = std::tanh (b.feedbackGain * chain.memory);
    const double w1 = chain.first.process (s, b.k1) - fb;
    const double w2 = chain.stages[0].process (w1, b.scaledK);
    const double w3 = chain.stages[1].process (w2, b.scaledK);
    const double w4 = chain.stages[2].process (w3, b.scaledK);
    chain.memory = std::tanh (w4);
    return toFiniteFloat (b.wetGain * static_cast<double> (toFiniteFloat (w4)) + b.dryGain * s);
}
} // namespace

void PhaserFilter::renderBlock (const Block& block) noexcept
{
    Chain chain = loadChain();
    for (int32_t i = 0; i < block.n; ++i)
        out[i] = phaserStep (chain, block, static_cast<double> (block.in[i]));
    storeChain (chain);
}

PhaserFilter::Chain PhaserFilter::loadChain() const noexcept
{
    return { first, { stages[0], stages[1], stages[2] }, feedbackMemory };
}

void PhaserFilter::storeChain (const Chain& chain) noexcept
{
    first = chain.first;
    for (int32_t j = 0; j < 3; ++j)
        stages[j] = chain.stages[j];
    feedbackMemory = chain.memory;
}

void PhaserFilter::process()
{
    Block block;
    if (prepareBlock (block))
        renderBlock (block);
}

void PhaserFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    Block blocks[moduleGroupSize];
    ModuleGroupMembers::List<PhaserFilter, Block> list;
    ModuleGroupMembers::collect (modules, count, blocks, list);
    auto* const* members = list.modules;
    const Block* const* memberBlocks = list.blocks;
    const int32_t numMembers = list.size;
    const int32_t n = list.n;

    // Two chains at a time: the tanh calls of one overlap the other's.
    int32_t k = 0;
    for (; k + 2 <= numMembers; k += 2)
    {
        auto* fa = members[k];
        auto* fb = members[k + 1];
        const auto& ba = *memberBlocks[k];
        const auto& bb = *memberBlocks[k + 1];
        Chain ca = fa->loadChain();
        Chain cb = fb->loadChain();

        for (int32_t i = 0; i < n; ++i)
        {
            fa->out[i] = phaserStep (ca, ba, static_cast<double> (ba.in[i]));
            fb->out[i] = phaserStep (cb, bb, static_cast<double> (bb.in[i]));
        }

        fa->storeChain (ca);
        fb->storeChain (cb);
    }
    if (k < numMembers)
        members[k]->renderBlock (*memberBlocks[k]);
}
