/*
 * Tube-style stereo distortion. Each sample is amplified by drive + 1 and clamped to ±14. It then
 * goes through a logistic-shaped curve around a working point, a Butterworth low pass at the high
 * cut and a high pass at the low cut, and a soft clip, before being mixed with the dry input.
 * Drive, crunch and both cut frequencies move 0.05 of the remaining distance once per block, and
 * the filter coefficients are redesigned each block from the smoothed cuts. setConfig and
 * setActive snap these values to the configured targets. process gathers the inputs through the
 * shared port helper, updates mix and level, and then renders each channel with its own filter
 * state.
 */
#include "dsp/Distortions.h"

#include "dsp/LaneMaths.h"
#include "dsp/MathConstants.h"

#include <cmath>

namespace tube_distortion
{
namespace
{
enum Parameter
{
    inputMix = 0,
    driveParameter = 1,
    crunchParameter = 2,
    lowCutParameter = 3,
    highCutParameter = 4,
    outputVol = 5
};

enum Input
{
    // These index in.controls and follow audio inputs 0 and 1, so the first control is input 2.
    driveInput = 2,
    crunchInput = 3,
    lowCutInput = 4,
    highCutInput = 5,
    mixInput = 6,
    levelInput = 7
};

// The working point of the tube curve.
constexpr double workingPoint = -0.2;
// Bounds the driven input and the soft-clipped output; an input of 2 at a drive of 10 becomes 22
// and is held at 14.
constexpr double clampLimit = 14.0;
using maths::pi;

// Butterworth sections designed wholly in double precision.
BiquadCoefficients lowPassAt (double hz, double rate) noexcept
{
    // tan (pi hz / rate) is the prewarped bilinear frequency; for example, 1000 Hz at 48000 Hz
    // gives tan (pi / 48), about 0.0655.
    return butterworthLowPassAt (std::tan (pi * hz / rate));
}

BiquadCoefficients highPassAt (double hz, double rate) noexcept
{
    return butterworthHighPassAt (std::tan (pi * hz / rate));
}

double limit (double v, double lo, double hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace
} // namespace tube_distortion

double TubeDistortion::Section::run (double x, const BiquadCoefficients& c) noexcept
{
    // Direct form I: x1 and x2 are the previous two inputs, y1 and y2 the previous two outputs,
    // and all of them are kept per section and channel.
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

TubeDistortion::TubeDistortion()
{
    reset();
}

void TubeDistortion::reset()
{
    ports.clearOutputs();
    mixLevel.reset();
    drive = crunch = lowCut = highCut = 0.0;
    for (auto& c : channels)
        c = Channel();
}

void TubeDistortion::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    // Snapping here as well means a new configuration starts at its targets instead of gliding to
    // them from the previous one.
    snapToTargets();
}

float* TubeDistortion::getOutput (int32_t port)
{
    return ports.output (port);
}

void TubeDistortion::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

void TubeDistortion::setActive (int32_t state)
{
    reset();
    snapToTargets();
    active = state;
}

void TubeDistortion::snapToTargets()
{
    mixLevel.snapTo (readValue (config, tube_distortion::inputMix), readValue (config, tube_distortion::outputVol));
    drive = readValue (config, tube_distortion::driveParameter);
    // The first block raises the crunch to its minimum of 0.01.
    crunch = 0.001;
    lowCut = readValue (config, tube_distortion::lowCutParameter);
    highCut = readValue (config, tube_distortion::highCutParameter);
}

void TubeDistortion::process()
{
    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<8>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    mixLevel.update (readValue (config, tube_distortion::inputMix), c[tube_distortion::mixInput], readValue (config, tube_distortion::outputVol), c[tube_distortion::levelInput]);

    // Smoothed values that overflowed start again from their targets' side.
    drive = finiteOrZero (drive);
    crunch = finiteOrZero (crunch);
    lowCut = finiteOrZero (lowCut);
    highCut = finiteOrZero (highCut);

    // Target is the parameter times (1 + modulation). With a parameter of 2, modulation 0.5 and a
    // drive of 1, the target is 3 and the next drive is 1.1, held within 0.01..10.
    const double driveTarget = static_cast<double> (readValue (config, tube_distortion::driveParameter)) * (1.0 + c[tube_distortion::driveInput]);
    drive = tube_distortion::limit (drive + 0.05 * (driveTarget - drive), 0.01, 10.0);

    // Dividing by the smoothed drive lowers the crunch as the drive rises. A setting of 0.5 at
    // drive 2 targets 0.4 × 0.5 / 2 = 0.1. The floor of 0.01 keeps the curve's exponent from
    // vanishing.
    const double crunchTarget = 0.4 * static_cast<double> (readValue (config, tube_distortion::crunchParameter)) * (1.0 + c[tube_distortion::crunchInput]) / drive;
    crunch += 0.05 * (crunchTarget - crunch);
    crunch = crunch < 0.01 ? 0.01 : crunch;

    const double rate = effectiveSampleRate;
    const double lowTarget = static_cast<double> (readValue (config, tube_distortion::lowCutParameter)) * semitonesToRatio (c[tube_distortion::lowCutInput]);
    const double highTarget = static_cast<double> (readValue (config, tube_distortion::highCutParameter)) * semitonesToRatio (c[tube_distortion::highCutInput]);
    // The cut frequencies are smoothed first and then bounded, so a target outside 6
    // Hz..min(18000, 0.45 × rate) is approached only up to the bound.
    lowCut = limitCutFrequency (lowCut + 0.05 * (lowTarget - lowCut), rate);
    highCut = limitCutFrequency (highCut + 0.05 * (highTarget - highCut), rate);
    // The low pass sits at the high cut and the high pass at the low cut, which leaves a band
    // between the two.
    lowPassCoefficients = tube_distortion::lowPassAt (highCut, rate);
    highPassCoefficients = tube_distortion::highPassAt (lowCut, rate);

    const double gain = drive + 1.0;
    const double k = crunch;
    const double q = tube_distortion::workingPoint;
    // The curve's offset makes y = 0 at x = 0: the same expression as the
    // first term there, so the two cancel exactly (hence the same exp).
    const double offset = q / (1.0 + lanemaths::expFunction() (k * q));
    const double dry = mixLevel.dry();
    // The wet gain and the smoothed level are folded into one factor, since both scale only the
    // shaped signal.
    const double wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();

    const float* sources[2] = { in.left, in.right };
    float* outputs[2] = { ports.left, ports.right };

    for (int32_t ch = 0; ch < 2; ++ch)
    {
        auto& state = channels[ch];
        // Filter state that overflowed puts the channel back to zero state instead of carrying NaN
        // into every later block.
        if (! (std::isfinite (state.lowPass.y1) && std::isfinite (state.lowPass.y2) && std::isfinite (state.highPass.y1)
               && std::isfinite (state.highPass.y2)))
            state = Channel();

        const float* source = sources[ch];
        float* out = outputs[ch];
        // The curve needs no filter state: its exponentials are one vector call.
        double e[maxBlockLength];
        for (int32_t j = 0; j < n; ++j)
        {
            // First pass: only the exponent arguments are built here, so that expOf can evaluate
            // the whole block in one call.
            const double x = tube_distortion::limit (static_cast<double> (source[j]) * gain, -tube_distortion::clampLimit, tube_distortion::clampLimit);
            e[j] = -k * (x - q);
        }
        lanemaths::expOf (e, e, static_cast<size_t> (n));
        for (int32_t j = 0; j < n; ++j)
        {
            const double input = source[j];
            const double x = tube_distortion::limit (input * gain, -tube_distortion::clampLimit, tube_distortion::clampLimit);
            // When the crunch is small, the curve is near (x − q) / 2 + offset. As the crunch
            // grows, strongly negative inputs flatten toward the offset, while positive ones
            // approach x − q + offset.
            const double y = (x - q) / (1.0 + e[j]) + offset;
            const double u = state.lowPass.run (y, lowPassCoefficients);
            const double v = state.highPass.run (u, highPassCoefficients);
            // softClip runs in single precision; its result is clamped again to the same ±14
            // bound.
            const double s = tube_distortion::limit (static_cast<double> (softClip (static_cast<float> (v))), -tube_distortion::clampLimit, tube_distortion::clampLimit);
            // The dry path uses the raw input, not the driven one, so drive changes only the wet
            // sound.
            out[j] = toFiniteFloat (dry * input + wetLevel * s);
        }
    }
}
