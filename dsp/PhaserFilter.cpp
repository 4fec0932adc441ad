/*
 * A mono phaser filter of four stages. prepareBlock sums the inputs, glides the volume and the
 * frequency, and stores the allpass coefficients and gains in a Block. renderBlock runs a first
 * stage and three allpass stages, with tanh feedback from the last stage's previous output.
 * processGroup gives a single member the scalar renderBlock; two or more go through renderLanes,
 * which copies their state into interleaved lanes, runs one kernel and copies the state back.
 * setConfig snaps the smoothed values to the new config.
 */
#include "dsp/Filters.h"
#include "dsp/InputSums.h"
#include "dsp/LaneMaths.h"
#include "dsp/MathConstants.h"
#include "dsp/PhaserLanes.h"

namespace phaser_filter
{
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

// The fraction of the remaining distance to the target covered in each block.
constexpr double levelGlide = 0.005;       // per block
constexpr double frequencyGlide = 0.05;
// Example: a resonance of 1 gives a feedback gain of 0.858 inside the tanh.
constexpr double feedbackScale = 0.858;
} // namespace
} // namespace phaser_filter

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
    // A new config starts from its own values instead of gliding from the previous ones.
    snapToTargets();
}

float* PhaserFilter::getOutput (int32_t)
{
    return out;
}

void PhaserFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports outside 0..2 are ignored.
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

// No snap happens here; the smoothed values carry over from setConfig and earlier blocks.
void PhaserFilter::setActive (int32_t state)
{
    reset();
    active = state;
}

void PhaserFilter::snapToTargets()
{
    mix.smoothed = readValue (config, phaser_filter::inputMix);
    volume = readValue (config, phaser_filter::outVol);
    frequency = readValue (config, phaser_filter::phaserFreq);
}

bool PhaserFilter::prepareBlock (Block& block)
{
    const int32_t n = renderLength (blockLength);

    // Input 2 carries nothing on.
    float* in = block.in;
    inputsums::audioInto (*this, inputs[0], in, n);
    const float frequencyModulation = scrubNonFinite (inputsums::control (*this, inputs[1]));

    const float mixValue = readValue (config, phaser_filter::inputMix);
    const float freqValue = readValue (config, phaser_filter::phaserFreq);
    const float res = readValue (config, phaser_filter::resParameter);
    const float volumeValue = readValue (config, phaser_filter::outVol);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (frequency))
        frequency = 0.0;
    // If any stage or the feedback memory is non-finite, the whole chain is cleared together.
    if (! (first.isFinite() && stages[0].isFinite() && stages[1].isFinite() && stages[2].isFinite()
           && std::isfinite (feedbackMemory)))
    {
        first.reset();
        for (auto& s : stages)
            s.reset();
        feedbackMemory = 0.0;
    }

    mix.update (mixValue);
    // Example: from 0 toward 1, volume reaches 0.005 after one block and about 0.63 after 200
    // blocks.
    volume += phaser_filter::levelGlide * (static_cast<double> (volumeValue) - volume);

    // The glided frequency stays inside the limits too, so a value snapped
    // from far outside them never reaches the stage coefficients.
    const double target = limitAllpassFrequency (static_cast<double> (freqValue) * semitonesToRatio (frequencyModulation),
                                                 effectiveSampleRate);
    // The glide moves 5% of the remaining distance each block and is limited again.
    frequency = limitAllpassFrequency (frequency + phaser_filter::frequencyGlide * (target - frequency), effectiveSampleRate);

    // The glides above have already advanced when an empty block returns.
    if (n < 1)
        return false;

    const auto c = allpassStageCoefficients (-2.0 * maths::pi * frequency * samplePeriod);
    block.n = n;
    block.k1 = c.k1;
    block.scaledK = AllpassStage::scaled (c.k);
    block.feedbackGain = phaser_filter::feedbackScale * static_cast<double> (res);
    block.wetGain = static_cast<double> (mix.gain) * volume;
    block.dryGain = mix.complementGain;
    return true;
}

void PhaserFilter::renderBlock (const Block& block) noexcept
{
    // One filter: the kernel's arithmetic as scalar code, with the one-value
    // tanh that gives the bits of the kernel's vector one.
    const auto tanh = lanemaths::tanhFunction();
    for (int32_t i = 0; i < block.n; ++i)
    {
        const double s = block.in[i];
        // The tanh of the stored memory, scaled by the feedback gain, forms this sample's
        // feedback.
        const double fb = tanh (block.feedbackGain * feedbackMemory);
        const double w1 = first.process (s, block.k1) - fb;
        const double w2 = stages[0].process (w1, block.scaledK);
        const double w3 = stages[1].process (w2, block.scaledK);
        const double w4 = stages[2].process (w3, block.scaledK);
        // Storing tanh (w4) gives the next sample a bounded feedback source.
        feedbackMemory = tanh (w4);
        out[i] = toFiniteFloat (block.wetGain * static_cast<double> (toFiniteFloat (w4)) + block.dryGain * s);
    }
}

void PhaserFilter::renderLanes (PhaserFilter* const* members, const Block* const* blocks, int32_t count, int32_t n) noexcept
{
    static_assert (moduleGroupSize <= phaser::maxLanes, "a group must fit the lanes");
    // With no members or no samples, the outputs and state are left untouched.
    if (count < 1 || n < 1)
        return;
    phaser::PhaserLanes lanes;
    phaser::PhaserBlock lanesBlock;
    const float* ins[phaser::maxLanes];
    float* outs[phaser::maxLanes];
    for (int32_t k = 0; k < count; ++k)
    {
        const auto& f = *members[k];
        const auto& block = *blocks[k];
        lanes.firstPrevious[k] = f.first.previousInput;
        lanes.firstState[k] = f.first.state;
        for (int32_t j = 0; j < 3; ++j)
        {
            lanes.previous[j][k] = f.stages[j].previousInput;
            lanes.state[j][k] = f.stages[j].state;
        }
        lanes.memory[k] = f.feedbackMemory;
        lanesBlock.k1[k] = block.k1;
        lanesBlock.scaledK[k] = block.scaledK;
        lanesBlock.feedbackGain[k] = block.feedbackGain;
        lanesBlock.wetGain[k] = block.wetGain;
        lanesBlock.dryGain[k] = block.dryGain;
        ins[k] = block.in;
        outs[k] = members[k]->out;
    }

    // Sample i of lane k at i * maxLanes + k; lanes without a member read silence.
    alignas (64) float in[maxBlockLength * phaser::maxLanes] = {};
    alignas (64) float out[maxBlockLength * phaser::maxLanes];
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i < n; ++i)
            in[i * phaser::maxLanes + k] = ins[k][i];
    phaser::renderLanes (lanes, lanesBlock, in, out, n, count);
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i < n; ++i)
            outs[k][i] = out[i * phaser::maxLanes + k];

    // The kernel advanced only the lane copies, so the stage state and memory are written back for
    // the next block.
    for (int32_t k = 0; k < count; ++k)
    {
        auto& f = *members[k];
        f.first.previousInput = lanes.firstPrevious[k];
        f.first.state = lanes.firstState[k];
        for (int32_t j = 0; j < 3; ++j)
        {
            f.stages[j].previousInput = lanes.previous[j][k];
            f.stages[j].state = lanes.state[j][k];
        }
        f.feedbackMemory = lanes.memory[k];
    }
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
    // A single member skips the interleaving and runs as scalar code.
    if (list.size == 1)
        list.modules[0]->renderBlock (*list.blocks[0]);
    else if (list.size > 1)
        renderLanes (list.modules, list.blocks, list.size, list.n);
}
