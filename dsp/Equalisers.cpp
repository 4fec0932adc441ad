/*
 * Holds the shared band limits, the second-order coefficient formulas and the two equaliser
 * modules built on them. Each process() call sums the audio and one modulation value per port,
 * then glides mix, volume and each band's frequency, width and gain 0.005 of the way to their
 * modulated targets. It rebuilds each EqSection's coefficients from the pre-warped frequency and
 * runs the block through both sections in series in double precision, mixing dry with wet. The
 * smoothed band values persist across blocks. ParamEq snaps them to the configuration in setConfig
 * and setActive; ShelvingEq does so only in setActive.
 */
#include "dsp/Filters.h"

#include "dsp/MathConstants.h"

namespace
{
// Indices passed to readValue; modulation port 1+k drives band k's frequency, 3+k its width and
// 5+k its gain.
enum ParamEqParameter
{
    peqInputMix = 0,
    band1Freq = 1,
    band1Q = 2,
    band1Level = 3,
    band2Freq = 4,
    band2Q = 5,
    band2Level = 6,
    peqOutputVol = 7
};

// Indices passed to readValue; modulation port 1+k drives shelf k's corner and 3+k its gain.
enum ShelvingEqParameter
{
    seqInputMix = 0,
    lowFreq = 1,
    lowLevel = 2,
    highFreq = 3,
    highLevel = 4,
    seqOutputVol = 5
};

// Example: a band at 1000 Hz heading for 2000 Hz is at 1005 Hz after one block; after 200 blocks
// about 37% of the gap remains.
constexpr float bandGlide = 0.005f;   // per block
constexpr double levelGlide = 0.005;
using eqbands::limitFrequency;
using eqbands::prewarp;
using eqbands::minWidth;
using eqbands::maxWidth;
using eqbands::maxGainDb;
constexpr double sqrt2 = 1.41421356237309504880;

// One smoothed band value: 0.005 of the way to the target, then limited.
float glide (float value, float target, float lo, float hi) noexcept
{
    // Example: value 0.5 toward 1.0 gives 0.5025 before the limit.
    return clampOrZero (value + bandGlide * (target - value), lo, hi);
}

// Modulation is a relative factor: 1000 Hz with 0.5 targets 1500 Hz, and -1 targets 0, which
// limitFrequency raises to 6 Hz.
float frequencyTarget (float value, float modulation) noexcept { return value * (1.0f + modulation); }
// Scales the distance above -20 dB, so -20 dB is the fixed point: a level of 0 with modulation 1
// targets +20 dB, and with -1 targets -20 dB.
float gainTarget (float value, float modulation) noexcept { return (value + 20.0f) * (1.0f + modulation) - 20.0f; }
} // namespace

//==============================================================================
// Band limits

float eqbands::limitFrequency (float f, double effectiveRate) noexcept
{
    // The top is the lower of 0.45 of the rate and 21000 Hz: 44100 Hz gives 19845 Hz, and 96000 Hz
    // gives 21000 Hz.
    const float top = static_cast<float> (0.45 * effectiveRate) < maxFrequency ? static_cast<float> (0.45 * effectiveRate) : maxFrequency;
    // If the rate is so low that the top falls under 6 Hz, the range collapses to 6 Hz instead of
    // inverting.
    return clampOrZero (f, minFrequency, top > minFrequency ? top : minFrequency);
}

double eqbands::prewarp (float f, double effectiveRate) noexcept
{
    return std::tan (maths::pi * static_cast<double> (f) / effectiveRate);
}

//==============================================================================
// EqSection

double EqSection::magnitudeAt (double w) const noexcept
{
    // b(e^-jw) / a(e^-jw), a0 = 1
    const double c1 = std::cos (w), s1 = std::sin (w);
    const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
    const double dr = 1.0 + a1 * c1 + a2 * c2, di = -(a1 * s1 + a2 * s2);
    const double den = dr * dr + di * di;
    // Written as a negated comparison so that a NaN denominator also returns 0.
    if (! (den > 0.0))
        return 0.0;
    return std::sqrt ((nr * nr + ni * ni) / den);
}

void EqSection::setPeaking (double k, double q, double g) noexcept
{
    const double k2 = k * k;
    const double kq = k / q;
    // The cut branch swaps the v term between numerator and denominator. A cut of -g is therefore
    // the exact inverse of a boost of +g, so +6 dB followed by -6 dB cancels.
    if (g >= 0.0)
    {
        // Linear gain: g = 20 gives v = 10.
        const double v = std::pow (10.0, 0.05 * g);
        const double d = 1.0 + kq + k2;
        b0 = (1.0 + v * kq + k2) / d;
        b1 = 2.0 * (k2 - 1.0) / d;
        b2 = (1.0 - v * kq + k2) / d;
        a1 = 2.0 * (k2 - 1.0) / d;
        a2 = (1.0 - kq + k2) / d;
    }
    else
    {
        const double v = std::pow (10.0, -0.05 * g);
        const double d = 1.0 + v * kq + k2;
        b0 = (1.0 + kq + k2) / d;
        b1 = 2.0 * (k2 - 1.0) / d;
        b2 = (1.0 - kq + k2) / d;
        a1 = 2.0 * (k2 - 1.0) / d;
        a2 = (1.0 - v * kq + k2) / d;
    }
}

void EqSection::setLowShelf (double k, double g) noexcept
{
    const double k2 = k * k;
    // At DC the boost evaluates to 4vK^2/d over 4K^2/d, giving gain v; at Nyquist both sums are
    // 4/d, giving 1.
    if (g >= 0.0)
    {
        const double v = std::pow (10.0, 0.05 * g);
        const double s2v = std::sqrt (2.0 * v);
        const double d = 1.0 + sqrt2 * k + k2;
        b0 = (1.0 + s2v * k + v * k2) / d;
        b1 = 2.0 * (v * k2 - 1.0) / d;
        b2 = (1.0 - s2v * k + v * k2) / d;
        a1 = 2.0 * (k2 - 1.0) / d;
        a2 = (1.0 - sqrt2 * k + k2) / d;
    }
    else
    {
        // The boost numerator and denominator swap roles, so the cut is the exact inverse of the
        // boost.
        const double v = std::pow (10.0, -0.05 * g);
        const double s2v = std::sqrt (2.0 * v);
        const double d = 1.0 + s2v * k + v * k2;
        b0 = (1.0 + sqrt2 * k + k2) / d;
        b1 = 2.0 * (k2 - 1.0) / d;
        b2 = (1.0 - sqrt2 * k + k2) / d;
        a1 = 2.0 * (v * k2 - 1.0) / d;
        a2 = (1.0 - s2v * k + v * k2) / d;
    }
}

void EqSection::setHighShelf (double k, double g) noexcept
{
    const double k2 = k * k;
    // At Nyquist the gain is v, and at DC both sums are 4K^2/d, giving 1.
    if (g >= 0.0)
    {
        const double v = std::pow (10.0, 0.05 * g);
        const double s2v = std::sqrt (2.0 * v);
        const double d = 1.0 + sqrt2 * k + k2;
        b0 = (v + s2v * k + k2) / d;
        b1 = 2.0 * (k2 - v) / d;
        b2 = (v - s2v * k + k2) / d;
        a1 = 2.0 * (k2 - 1.0) / d;
        a2 = (1.0 - sqrt2 * k + k2) / d;
    }
    else
    {
        const double v = std::pow (10.0, -0.05 * g);
        const double s2v = std::sqrt (2.0 * v);
        const double d = v + s2v * k + k2;
        b0 = (1.0 + sqrt2 * k + k2) / d;
        b1 = 2.0 * (k2 - 1.0) / d;
        b2 = (1.0 - sqrt2 * k + k2) / d;
        // Dividing d by v gives dp, so these feedback terms equal 2(K^2 - v)/d and (v - s2v K +
        // K^2)/d.
        const double s2overV = std::sqrt (2.0 / v);
        const double dp = 1.0 + s2overV * k + k2 / v;
        a1 = 2.0 * (k2 / v - 1.0) / dp;
        a2 = (1.0 - s2overV * k + k2 / v) / dp;
    }
}

//==============================================================================
// ParamEq

void ParamEq::reset()
{
    // Section reset also zeroes b0, so until process() sets coefficients the wet path outputs
    // silence.
    clearBlock (out);
    mix.reset();
    volume = 0.0;
    for (auto& b : bands)
    {
        b.frequency = b.width = b.gain = 0.0f;
        b.section.reset();
    }
}

void ParamEq::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    // Starts the smoothed values at the new configuration so the next block does not glide up from
    // zero.
    snapToTargets();
}

float* ParamEq::getOutput (int32_t port)
{
    return port == 0 ? out : nullptr;
}

void ParamEq::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports outside 0..6 are ignored.
    if (port >= 0 && port < 7)
        inputs[port] = entry;
}

void ParamEq::setActive (int32_t state)
{
    // Reset first clears the values, then the snap refills them from the configuration.
    reset();
    snapToTargets();
    active = state;
}

void ParamEq::snapToTargets()
{
    mix.smoothed = readValue (config, peqInputMix);
    volume = readValue (config, peqOutputVol);
    bands[0].frequency = readValue (config, band1Freq);
    bands[0].width = readValue (config, band1Q);
    bands[0].gain = readValue (config, band1Level);
    bands[1].frequency = readValue (config, band2Freq);
    bands[1].width = readValue (config, band2Q);
    bands[1].gain = readValue (config, band2Level);
}

void ParamEq::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    // Slot 0 stays unused so that slot i matches input port i.
    float modulation[7] {};
    clearBlock (in);
    sumInputs (inputs[0], in);
    for (int32_t i = 1; i < 7; ++i)
    {
        sumInputs (inputs[i], &modulation[i]);
        modulation[i] = scrubNonFinite (modulation[i]);
    }
    scrubNonFinite (in, n);

    // Volume is snapped unclamped from the configuration, so a non-finite value restarts the glide
    // from 0.
    if (! std::isfinite (volume))
        volume = 0.0;

    // Mix and volume targets are limited to 0..1 (an "OutputVol" of 1.2
    // plays at 1.0 once the glide settles).
    mix.update (clampOrZero (static_cast<double> (readValue (config, peqInputMix)), 0.0, 1.0));
    // One-pole glide in double: from 0 toward 1 it reaches 0.005 after one block.
    volume += levelGlide * (clampOrZero (static_cast<double> (readValue (config, peqOutputVol)), 0.0, 1.0) - volume);

    const int32_t freqIndex[2] = { band1Freq, band2Freq };
    const int32_t widthIndex[2] = { band1Q, band2Q };
    const int32_t gainIndex[2] = { band1Level, band2Level };
    for (int32_t k = 0; k < 2; ++k)
    {
        auto& b = bands[k];
        // Non-finite state is cleared before it feeds the glide and the coefficient formulas.
        if (! std::isfinite (b.frequency))
            b.frequency = 0.0f;
        if (! std::isfinite (b.width))
            b.width = 0.0f;
        if (! std::isfinite (b.gain))
            b.gain = 0.0f;
        if (! b.section.historyIsFinite())
            b.section.clearHistory();

        // The plain glide() helper is not used here because the upper limit depends on the rate.
        b.frequency = limitFrequency (b.frequency + bandGlide * (frequencyTarget (readValue (config, freqIndex[k]), modulation[1 + k]) - b.frequency),
                                      effectiveSampleRate);
        b.width = glide (b.width, frequencyTarget (readValue (config, widthIndex[k]), modulation[3 + k]), minWidth, maxWidth);
        b.gain = glide (b.gain, gainTarget (readValue (config, gainIndex[k]), modulation[5 + k]), -maxGainDb, maxGainDb);
        b.section.setPeaking (prewarp (b.frequency, effectiveSampleRate), b.width, b.gain);
    }

    // Smoothing and coefficients advance even on an empty block.
    if (n < 1)
        return;

    // Volume scales only the wet path; the dry path depends on mix alone.
    const double wetGain = static_cast<double> (mix.gain) * volume;
    const double dryGain = mix.complementGain;
    auto& s1 = bands[0].section;
    auto& s2 = bands[1].section;
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = in[i];
        // Band 0 feeds band 1, and the double result is converted to a finite float.
        out[i] = toFiniteFloat (dryGain * x + wetGain * s2.process (s1.process (x)));
    }
}

//==============================================================================
// ShelvingEq

void ShelvingEq::reset()
{
    clearBlock (out);
    mix.reset();
    volume = 0.0;
    for (auto& s : shelves)
    {
        s.frequency = s.gain = 0.0f;
        s.section.reset();
    }
}

void ShelvingEq::setConfig (ModuleConfig* newConfig)
{
    // Unlike ParamEq, smoothed values are not snapped here; they keep their current state until
    // setActive.
    config = newConfig;
}

float* ShelvingEq::getOutput (int32_t)
{
    return out;
}

void ShelvingEq::setInput (int32_t port, ConnectionEntry* entry)
{
    // Ports outside 0..4 are ignored.
    if (port >= 0 && port < 5)
        inputs[port] = entry;
}

void ShelvingEq::setActive (int32_t state)
{
    reset();
    // Snaps the smoothed values to the configuration after reset, so playback starts at the values
    // without a glide.
    mix.smoothed = readValue (config, seqInputMix);
    volume = readValue (config, seqOutputVol);
    shelves[0].frequency = readValue (config, lowFreq);
    shelves[0].gain = readValue (config, lowLevel);
    shelves[1].frequency = readValue (config, highFreq);
    shelves[1].gain = readValue (config, highLevel);
    active = state;
}

void ShelvingEq::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float modulation[5] {};
    clearBlock (in);
    sumInputs (inputs[0], in);
    for (int32_t i = 1; i < 5; ++i)
    {
        sumInputs (inputs[i], &modulation[i]);
        modulation[i] = scrubNonFinite (modulation[i]);
    }
    scrubNonFinite (in, n);

    if (! std::isfinite (volume))
        volume = 0.0;

    // Mix and volume glide to their values as they are.
    mix.update (readValue (config, seqInputMix));
    volume += levelGlide * (static_cast<double> (readValue (config, seqOutputVol)) - volume);

    const int32_t freqIndex[2] = { lowFreq, highFreq };
    const int32_t gainIndex[2] = { lowLevel, highLevel };
    for (int32_t k = 0; k < 2; ++k)
    {
        auto& s = shelves[k];
        if (! std::isfinite (s.frequency))
            s.frequency = 0.0f;
        if (! std::isfinite (s.gain))
            s.gain = 0.0f;
        if (! s.section.historyIsFinite())
            s.section.clearHistory();

        s.frequency = limitFrequency (s.frequency + bandGlide * (frequencyTarget (readValue (config, freqIndex[k]), modulation[1 + k]) - s.frequency),
                                      effectiveSampleRate);
        // Shelves have no width, so only the corner and gain glide.
        s.gain = glide (s.gain, gainTarget (readValue (config, gainIndex[k]), modulation[3 + k]), -maxGainDb, maxGainDb);
        const double kw = prewarp (s.frequency, effectiveSampleRate);
        // Shelf 0 is the low shelf and shelf 1 the high shelf.
        if (k == 0)
            s.section.setLowShelf (kw, s.gain);
        else
            s.section.setHighShelf (kw, s.gain);
    }

    if (n < 1)
        return;

    const double wetGain = static_cast<double> (mix.gain) * volume;
    const double dryGain = mix.complementGain;
    auto& low = shelves[0].section;
    auto& high = shelves[1].section;
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = in[i];
        // The low shelf feeds the high shelf.
        out[i] = toFiniteFloat (dryGain * x + wetGain * high.process (low.process (x)));
    }
}
