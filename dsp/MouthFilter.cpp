/*
 * A three-formant vowel filter. prepareBlock sums the audio input, reads the parameters, glides
 * the fader and output level, and blends two vowel-table rows chosen by the shape parameters and
 * the fader. It then fills a Block with each section's coefficients and the wet and dry gains.
 * renderBlock runs the three sections side by side on every sample and mixes their sum with the
 * dry input. process does both steps for one filter. processGroup copies the section state of
 * several filters into lanes, runs one lane kernel on their blocks, and copies the state back.
 */
#include "dsp/Filters.h"
#include "dsp/FormantLanes.h"
#include "dsp/InputSums.h"
#include "dsp/LaneSamples.h"

namespace mouth_filter
{
namespace
{
// Indices of the values read from config with readValue.
enum Parameter
{
    inputMix = 0,
    shape1 = 1,
    shape2 = 2,
    shape3 = 3,
    shapeFader = 4,
    outVol = 5
};

// The fraction of the remaining distance to its target that the fader covers in each block.
constexpr double faderGlide = 0.05;   // per block
constexpr double levelGlide = 0.005;
constexpr double wetScale = 0.333;
} // namespace
} // namespace mouth_filter

// Formant frequencies (Hz) and section resonances of the vowel shapes.
const float MouthFilter::VowelFormantTable[vowelRows][3] = {
    { 716.0f, 1074.0f, 2500.0f },
    { 716.0f, 1074.0f, 2500.0f },
    { 260.0f, 2205.0f, 2500.0f },
    { 401.0f, 791.0f, 2250.0f },
    { 399.0f, 782.0f, 2206.0f },
    { 413.0f, 1382.0f, 2200.0f },
    { 300.0f, 870.0f, 2250.0f },
    { 305.0f, 1734.0f, 2279.0f },
    { 300.0f, 870.0f, 2250.0f },
};

// In prepareBlock, each resonance is blended like the frequencies and then multiplied by the
// ladder compensation of its section frequency to give the feedback amount rt.
const float MouthFilter::VowelResonanceTable[vowelRows][3] = {
    { 3.8f, 3.85f, 3.3f },
    { 3.8f, 3.6f, 3.3f },
    { 3.75f, 3.85f, 3.3f },
    { 3.86f, 3.75f, 3.3f },
    { 3.8f, 3.6f, 3.3f },
    { 3.9f, 3.7f, 3.5f },
    { 3.8f, 3.6f, 3.3f },
    { 3.9f, 3.7f, 3.5f },
    { 3.8f, 3.6f, 3.3f },
};

// Volume and fader fall to zero here; setActive snaps them to the parameters afterwards.
void MouthFilter::reset()
{
    clearBlock (out);
    for (auto& s : sections)
        s.reset();
    mix.reset();
    volume = 0.0;
    fader = 0.0;
}

void MouthFilter::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* MouthFilter::getOutput (int32_t)
{
    return out;
}

// Ports outside 0..2 are ignored.
void MouthFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

// reset must come first, because it zeroes the smoothed values that the next lines set to the
// current parameters; in that order the first block does not glide up from zero.
void MouthFilter::setActive (int32_t state)
{
    reset();
    mix.smoothed = readValue (config, mouth_filter::inputMix);
    volume = readValue (config, mouth_filter::outVol);
    fader = readValue (config, mouth_filter::shapeFader);
    active = state;
}

bool MouthFilter::prepareBlock (Block& block)
{
    // n may be below 1; the glides and coefficients below still advance, and the early return
    // comes only after them.
    const int32_t n = renderLength (blockLength);

    // Input 1 carries nothing on.
    float* in = block.in;
    inputsums::audioInto (*this, inputs[0], in, n);
    // The control input scales the fader target relatively, not additively.
    const float faderModulation = scrubNonFinite (inputsums::control (*this, inputs[2]));

    const float mixValue = readValue (config, mouth_filter::inputMix);
    const float shapes[3] = { readValue (config, mouth_filter::shape1), readValue (config, mouth_filter::shape2), readValue (config, mouth_filter::shape3) };
    const float faderValue = readValue (config, mouth_filter::shapeFader);
    const float volumeValue = readValue (config, mouth_filter::outVol);

    // Non-finite state left by an earlier block is cleared before the glides use it; otherwise a
    // NaN would stay in the smoothed values forever.
    if (! std::isfinite (fader))
        fader = 0.0;
    if (! std::isfinite (volume))
        volume = 0.0;
    for (auto& s : sections)
        if (! s.isFinite())
            s.reset();

    // Example: a fader of 0.4 with modulation 0.5 gives a target of 0.6, and modulation -1 gives
    // 0.
    const double faderTarget = static_cast<double> (faderValue) * (1.0 + static_cast<double> (faderModulation));
    // Example: a fader of 0.2 with a target of 0.6 becomes 0.2 + 0.05 * 0.4 = 0.22, which is then
    // kept within 0.001..1.
    fader = clampOrZero (fader + mouth_filter::faderGlide * (faderTarget - fader), 0.001, 1.0);

    mix.update (mixValue);
    volume += mouth_filter::levelGlide * (static_cast<double> (volumeValue) - volume);

    // Morph: first shape to second over the first half of the fader, second
    // to third over the other half.
    int32_t rows[3];
    // Each shape value becomes a table row limited to 0..vowelRows - 1.
    for (int32_t i = 0; i < 3; ++i)
        rows[i] = toIndex (shapes[i], 0, vowelRows - 1);

    // Example: a fader of 0.25 gives w = 0.5 halfway between rows[0] and rows[1], and 0.75 gives w
    // = 0.5 between rows[1] and rows[2]; at exactly 0.5, w = 1 lands on rows[1], matching the
    // upper branch's w = 0.
    int32_t from = rows[0], to = rows[1];
    double w = 2.0 * fader;
    if (fader > 0.5)
    {
        from = rows[1];
        to = rows[2];
        w = 2.0 * (fader - 0.5);
    }

    // Each section runs at half the morphed table frequency, one pass per
    // sample and without the ladder's extra halving: that tunes its peak to
    // the table frequency itself.
    float* d = block.d;
    double* g = block.g;
    double* rt = block.rt;
    float t[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        // Example: rows 0 and 2 at w = 0.5 give 0.5 * (0.5 * 716 + 0.5 * 260) = 244 Hz for the
        // first section.
        frequency[i] = static_cast<float> (0.5 * ((1.0 - w) * VowelFormantTable[from][i] + w * VowelFormantTable[to][i]));
        resonance[i] = static_cast<float> ((1.0 - w) * VowelResonanceTable[from][i] + w * VowelResonanceTable[to][i]);
        t[i] = ladder::compensation (frequency[i]);
        const double b = static_cast<double> (frequency[i]) * samplePeriod;
        d[i] = ladder::coefficientOfStep (ladder::cutoffBend (b), b);
        // The linear poles use d scaled by the same 0.00005 that formantStep applies to the
        // softClip arguments of the first pole.
        g[i] = static_cast<double> (d[i] * 0.00005f);
        rt[i] = static_cast<double> (resonance[i] * t[i]);
    }

    // Returning false tells process and the group collector not to render this block; the
    // smoothing above has already moved on.
    if (n < 1)
        return false;

    block.n = n;
    // wetScale roughly averages the three summed sections.
    block.wetGain = static_cast<double> (mix.gain) * volume * mouth_filter::wetScale;
    block.dryGain = mix.complementGain;
    return true;
}

namespace mouth_filter
{
namespace
{
// One formant section's step; the sections of a block, and of a group of
// filters, are independent chains in one loop body.
template <typename Section>
inline double formantStep (Section& s, float x, float di, double gi, double rti) noexcept
{
    // Feedback comes from the clipped half-sample average h of the previous step.
    const float p = static_cast<float> (static_cast<double> (x) - rti * static_cast<double> (s.h));
    s.y1 += di * (softClip (p * 0.00005f) - softClip (s.y1 * 0.00005f));
    s.y2 = static_cast<float> (s.y2 + gi * (static_cast<double> (s.y1) - s.y2));
    s.y3 = static_cast<float> (s.y3 + gi * (static_cast<double> (s.y2) - s.y3));
    const double y4n = s.y4 + gi * (static_cast<double> (s.y3) - s.y4);
    // h needs the old y4, so it must be computed before y4 is overwritten.
    s.h = softClip (static_cast<float> ((s.y4 + y4n) / 2.0));
    s.y4 = static_cast<float> (y4n);
    // The four-pole band-pass row of the ladder's mode table.
    return 4.0 * s.y2 - 8.0 * s.y3 + 4.0 * s.y4;
}
} // namespace
} // namespace mouth_filter

void MouthFilter::renderBlock (const Block& block) noexcept
{
    const float* in = block.in;
    const float* d = block.d;
    const double* g = block.g;
    const double* rt = block.rt;
    const double wetGain = block.wetGain, dryGain = block.dryGain;

    for (int32_t i = 0; i < block.n; ++i)
    {
        const float x = in[i];
        // All three sections take the same input sample in parallel; only their outputs are
        // summed.
        const double sum = mouth_filter::formantStep (sections[0], x, d[0], g[0], rt[0]) + mouth_filter::formantStep (sections[1], x, d[1], g[1], rt[1])
                           + mouth_filter::formantStep (sections[2], x, d[2], g[2], rt[2]);
        out[i] = toFiniteFloat (wetGain * sum + dryGain * static_cast<double> (x));
    }
}

void MouthFilter::process()
{
    Block block;
    if (prepareBlock (block))
        renderBlock (block);
}

void MouthFilter::processGroup (ModuleBase* const* modules, int32_t count)
{
    static_assert (moduleGroupSize <= formant::maxLanes, "a group must fit the lanes");
    Block blocks[moduleGroupSize];
    ModuleGroupMembers::List<MouthFilter, Block> list;
    ModuleGroupMembers::collect (modules, count, blocks, list);
    const int32_t size = list.size;
    const int32_t n = list.n;
    // With no collected members, nothing is rendered and no state changes.
    if (size == 0)
        return;

    formant::FormantLanes lanes;
    formant::FormantBlock lanesBlock;
    const float* ins[moduleGroupSize];
    float* outs[moduleGroupSize];
    // Lane arrays are indexed [section][lane], so member k owns column k of every section row.
    for (int32_t k = 0; k < size; ++k)
    {
        const auto& f = *list.modules[k];
        const auto& block = *list.blocks[k];
        for (int32_t j = 0; j < formant::sections; ++j)
        {
            lanes.h[j][k] = f.sections[j].h;
            lanes.y1[j][k] = f.sections[j].y1;
            lanes.y2[j][k] = f.sections[j].y2;
            lanes.y3[j][k] = f.sections[j].y3;
            lanes.y4[j][k] = f.sections[j].y4;
            lanesBlock.d[j][k] = block.d[j];
            lanesBlock.g[j][k] = block.g[j];
            lanesBlock.rt[j][k] = block.rt[j];
        }
        lanesBlock.wet[k] = block.wetGain;
        lanesBlock.dry[k] = block.dryGain;
        ins[k] = block.in;
        outs[k] = list.modules[k]->out;
    }

    LaneSamples<formant::maxLanes> samples;
    // The members' input blocks are interleaved for the kernel, and its output is spread back to
    // each member's out.
    samples.gather (ins, size, n);
    formant::renderLanes (lanes, lanesBlock, samples.in, samples.out, n, size);
    samples.scatter (outs, size, n);

    // The kernel advanced only the lane copies, so the state is written back; without this step
    // each filter would restart its next block from stale state.
    for (int32_t k = 0; k < size; ++k)
    {
        auto& f = *list.modules[k];
        for (int32_t j = 0; j < formant::sections; ++j)
        {
            f.sections[j].h = lanes.h[j][k];
            f.sections[j].y1 = lanes.y1[j][k];
            f.sections[j].y2 = lanes.y2[j][k];
            f.sections[j].y3 = lanes.y3[j][k];
            f.sections[j].y4 = lanes.y4[j][k];
        }
    }
}
