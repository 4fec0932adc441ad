#pragma once

#include "dsp/DspTables.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ParameterCurve.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Numeric helpers shared by the DSP modules, and the safety rules every module
// follows: values that are not finite never enter a module, and no float
// becomes an index, a step or a loop count before it is limited to its range.

#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
 #error "The DSP code tests for NaN and infinity: build it without -ffast-math and -ffinite-math-only"
#endif

//==============================================================================
// Safe conversions

// x when it is finite, otherwise the fallback.
inline float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
inline double finiteOr (double x, double fallback) noexcept { return std::isfinite (x) ? x : fallback; }
inline float finiteOrZero (float x) noexcept { return finiteOr (x, 0.0f); }
inline double finiteOrZero (double x) noexcept { return finiteOr (x, 0.0); }

// v limited to lo..hi; NaN counts as 0 (and is then limited), +-inf give the ends.
inline float clampOrZero (float v, float lo, float hi) noexcept
{
    if (std::isnan (v))
        v = 0.0f;
    return v < lo ? lo : (v > hi ? hi : v);
}

inline double clampOrZero (double v, double lo, double hi) noexcept
{
    if (std::isnan (v))
        v = 0.0;
    return v < lo ? lo : (v > hi ? hi : v);
}

// The integer part of v (toward zero) as an index in lo..hi. The float is
// tested against the range before it is converted, so 1e9, +-inf and NaN
// (which counts as 0) never reach an undefined conversion.
inline int32_t toIndex (double v, int32_t lo, int32_t hi) noexcept
{
    if (std::isnan (v))
        v = 0.0;
    if (v <= static_cast<double> (lo))
        return lo;
    if (v >= static_cast<double> (hi))
        return hi;
    return static_cast<int32_t> (v);
}

inline int32_t toIndex (float v, int32_t lo, int32_t hi) noexcept { return toIndex (static_cast<double> (v), lo, hi); }

// trunc() into an int: NaN gives 0, values beyond the int range its limits.
inline int32_t truncateToInt (double v) noexcept
{
    return toIndex (v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// A double result stored as a float that stays finite: NaN gives 0 and the
// magnitude is limited to the largest float.
inline float toFiniteFloat (double x) noexcept
{
    // Selects only, no branches: the loops that end in it stay vectorisable.
    constexpr double limit = static_cast<double> (FLT_MAX);
    x = x > limit ? limit : x;
    x = x < -limit ? -limit : x;
    x = x == x ? x : 0.0;
    return static_cast<float> (x);
}

// The number of samples a module renders: blockLength limited to 0..128.
inline int32_t renderLength (int32_t blockLength) noexcept
{
    return blockLength < 0 ? 0 : (blockLength > ModuleBase::maxBlockLength ? ModuleBase::maxBlockLength : blockLength);
}

// Replaces every NaN and +-inf in block[0..n) by 0. Applied to each summed
// input block before anything else reads it: a branch-free pass over the bits,
// in groups of four so that the compiler uses vector instructions.
namespace detail
{
inline uint32_t finiteBitsOrZero (uint32_t bits) noexcept
{
    return (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
}
} // namespace detail

inline void scrubNonFinite (float* block, int32_t n) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        uint32_t bits[4];
        std::memcpy (bits, block + i, sizeof (bits));
        bits[0] = detail::finiteBitsOrZero (bits[0]);
        bits[1] = detail::finiteBitsOrZero (bits[1]);
        bits[2] = detail::finiteBitsOrZero (bits[2]);
        bits[3] = detail::finiteBitsOrZero (bits[3]);
        std::memcpy (block + i, bits, sizeof (bits));
    }
    for (; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, block + i, sizeof (bits));
        bits = detail::finiteBitsOrZero (bits);
        std::memcpy (block + i, &bits, sizeof (bits));
    }
}

// The same for one control value.
inline float scrubNonFinite (float value) noexcept { return finiteOrZero (value); }

// A plain or normalised parameter value as the modules read it: 0 when there
// is no configuration or the stored value is not finite.
inline float readValue (const ModuleConfig* config, int32_t index) noexcept
{
    return config != nullptr ? finiteOrZero (config->getValue (index)) : 0.0f;
}

inline float readNormalisedValue (const ModuleConfig* config, int32_t index) noexcept
{
    return config != nullptr ? finiteOrZero (config->getNormalisedValue (index)) : 0.0f;
}

//==============================================================================
// Curves and ratios

// The mix curve: DryWetCurveTable at 12x with linear interpolation. NaN counts
// as 0, x >= 1 (and +inf) gives 1, x < 0 (and -inf) gives 0.
inline float dryWetGain (float x) noexcept
{
    if (std::isnan (x) || x < 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;

    const float p = 12.0f * x;
    int32_t i = static_cast<int32_t> (p);   // 0..12: p < 12 up to rounding
    i = i > dryWetCurveSize - 2 ? dryWetCurveSize - 2 : i;
    const float f = p - static_cast<float> (i);
    return (1.0f - f) * DryWetCurveTable[i] + f * DryWetCurveTable[i + 1];
}

// The frequency or time ratio of x semitones over PitchRatioTable, with linear
// interpolation between entries. NaN counts as 0 (ratio 1); from +192 up (and
// +inf) it is 65534.88, from -120 down (and -inf) 0.000977.
inline float semitonesToRatio (float x) noexcept
{
    if (std::isnan (x))
        return 1.0f;
    if (x >= 192.0f)
        return PitchRatioTable[pitchRatioTableSize - 1];
    if (x <= -120.0f)
        return PitchRatioTable[0];

    const float p = x + 120.0f;
    int32_t i = static_cast<int32_t> (p);   // 0..312: p < 312 up to rounding
    i = i > pitchRatioTableSize - 2 ? pitchRatioTableSize - 2 : i;
    const float f = p - static_cast<float> (i);
    return (1.0f - f) * PitchRatioTable[i] + f * PitchRatioTable[i + 1];
}

// The saturating curve x (27 + x^2) / (27 + 9 x^2) in single precision: 1 at 3,
// growing like x / 9 beyond; it does not clamp. NaN counts as 0. Beyond 1e9
// the squares would overflow, and the curve equals x / 9 there to float
// precision, so that is what it returns (+-inf give +-inf).
inline float softClip (float x) noexcept
{
    if (std::isnan (x))
        return 0.0f;
    if (std::fabs (x) > 1.0e9f)
        return x / 9.0f;
    // The ratio is at most 1, so the product never rounds above |x|.
    const float x2 = x * x;
    return x * ((27.0f + x2) / (27.0f + 9.0f * x2));
}

//==============================================================================
// Tempo sync

// Tempos are limited to 5..999 BPM before any time or rate is formed from
// them, so no tempo gives a zero time or an infinite rate. NaN counts as 0.
inline double limitTempo (double bpm) noexcept { return clampOrZero (bpm, 5.0, 999.0); }

// The division chosen by a normalised value n from a set of `count`: with
// e = 1 - n, the smallest k with e < (k + 1) / count, else the last. NaN
// counts as 0 (the longest division).
inline int32_t syncDivisionIndex (int32_t count, float normalised) noexcept
{
    const double e = 1.0 - static_cast<double> (std::isnan (normalised) ? 0.0f : normalised);
    for (int32_t k = 0; k < count; ++k)
        if (e < static_cast<double> (k + 1) / static_cast<double> (count))
            return k;
    return count - 1;
}

// The synced time in seconds: (60 / tempo) beats of the chosen division,
// computed in double and given in single precision.
template <size_t N>
float tempoSyncTime (const double (&divisions)[N], float normalised, double tempo) noexcept
{
    const auto k = syncDivisionIndex (static_cast<int32_t> (N), normalised);
    return static_cast<float> ((60.0 / limitTempo (tempo)) * divisions[k]);
}

//==============================================================================
// LFO shapes

// Shape `shape` of LfoShapeTable at a fractional position, with linear
// interpolation and wrap around (point 255 is followed by point 0). The shape
// is limited to 0..15 (NaN counts as 0); any finite position is brought into
// [0, 256) first, one that is not finite reads as 0.
inline float readLfoShape (float shape, float position) noexcept
{
    const auto& table = LfoShapeTable.values[toIndex (shape, 0, lfoShapeCount - 1)];
    constexpr double length = static_cast<double> (lfoShapeLength);
    double p = std::isfinite (position) ? static_cast<double> (position) : 0.0;
    if (p < 0.0 || p >= length)
    {
        p = std::fmod (p, length);
        if (p < 0.0)
            p += length;
        if (! (p < length))
            p = 0.0;
    }
    const auto i = static_cast<int32_t> (p);
    const auto f = static_cast<float> (p - static_cast<double> (i));
    const float a = table[i];
    const float b = table[(i + 1) & (lfoShapeLength - 1)];
    return (1.0f - f) * a + f * b;
}

//==============================================================================
// Second-order Butterworth sections

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Bilinear-transform Butterworth sections at frequency f (Hz) for a sample
// period of inverseRate seconds. The caller keeps f inside (0, rate / 2); the
// helpers do not clamp it. A frequency that is not finite counts as 0.
BiquadCoefficients butterworthLowPass (float frequency, double inverseRate) noexcept;
BiquadCoefficients butterworthHighPass (float frequency, double inverseRate) noexcept;
// The same from the prewarped frequency K = tan (pi f T), for callers that
// form K their own way.
BiquadCoefficients butterworthLowPassAt (double k) noexcept;
BiquadCoefficients butterworthHighPassAt (double k) noexcept;

// A direct-form-I section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in double,
// the output and the four history values kept as floats.
struct BiquadSection
{
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    float process (float x, const BiquadCoefficients& c) noexcept
    {
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        const float out = static_cast<float> (y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    // Called at the start of a block: a history that overflowed starts again
    // from silence.
    void resetIfNonFinite() noexcept
    {
        if (! (std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2)))
            reset();
    }
};

//==============================================================================
// Four-point Lagrange read of a circular line

// Third-order Lagrange interpolation of line[0..length) at a fractional
// position. Any finite position is first brought into [0, length) in double,
// so the fraction f lies in [0, 1) and the four points i - 1 .. i + 2 sit two
// on each side of the position; a position that is not finite reads as 0.
template <typename Sample>
double lagrangeRead4 (const Sample* line, int32_t length, double position) noexcept
{
    if (line == nullptr || length <= 0)
        return 0.0;

    const auto size = static_cast<double> (length);
    double p = std::isfinite (position) ? position : 0.0;
    if (p < 0.0 || p >= size)
    {
        p = std::fmod (p, size);
        if (p < 0.0)
            p += size;
        if (! (p < size))   // a tiny negative remainder rounds up to the length
            p = 0.0;
    }

    const auto i = static_cast<int32_t> (p);
    const double f = p - static_cast<double> (i);

    const int32_t iPrev = i == 0 ? length - 1 : i - 1;
    int32_t iNext = i + 1;
    if (iNext >= length)
        iNext -= length;
    int32_t iNext2 = iNext + 1;
    if (iNext2 >= length)
        iNext2 -= length;

    const double xm1 = static_cast<double> (line[iPrev]);
    const double x0 = static_cast<double> (line[i]);
    const double x1 = static_cast<double> (line[iNext]);
    const double x2 = static_cast<double> (line[iNext2]);

    const double d = (f * f - 1.0) / 6.0;
    const double a = (f - 1.0) / 2.0 - d;
    const double b = 3.0 * d - f;
    const double c = (f + 1.0) / 2.0 - 3.0 * d;
    return x0 + f * (a * xm1 + b * x0 + c * x1 + d * x2);
}

//==============================================================================
// Smoothing

// The current time of a delay in seconds, gliding towards its target by
// 0.00005 of the remaining distance per sample.
struct DelayTimeGlide
{
    static constexpr double coefficient = 0.00005;

    double current = 0.0;

    // Jumps to the target (the unmodulated time when a config is set or the
    // module is switched on).
    void snapTo (double seconds) noexcept { current = finiteOrZero (seconds); }

    // One sample towards the target; returns the new time.
    double next (double target) noexcept
    {
        current -= (current - target) * coefficient;
        return current;
    }

    // Called at the start of a block: an overflowed time restarts at the target.
    void resetIfNonFinite (double target) noexcept
    {
        if (! std::isfinite (current))
            current = finiteOrZero (target);
    }
};

// A 0..1 value smoothed by 0.005 of the remaining distance per block, with the
// two curve gains dryWetGain (v) and dryWetGain (1 - v) that follow it. The
// gains are recomputed only when the smoothed value, compared as a double,
// differs from the float kept at the last recomputation (-1 after reset).
struct SmoothedCurve
{
    static constexpr double coefficient = 0.005;

    double smoothed = 0.0;
    float kept = -1.0f;
    float gain = 0.0f;             // dryWetGain (v)
    float complementGain = 0.0f;   // dryWetGain (1 - v)

    void reset() noexcept
    {
        smoothed = 0.0;
        kept = -1.0f;
        gain = 0.0f;
        complementGain = 0.0f;
    }

    // Jumps to a plain value, limited to 0..1 (not finite counts as 0).
    void snapTo (float value) noexcept { smoothed = clampOrZero (static_cast<double> (finiteOrZero (value)), 0.0, 1.0); }

    // Once per block, towards a target already limited to 0..1.
    void update (double target) noexcept
    {
        if (! std::isfinite (smoothed))
            smoothed = 0.0;
        smoothed -= (smoothed - target) * coefficient;
        if (smoothed != static_cast<double> (kept))
        {
            kept = static_cast<float> (smoothed);
            gain = dryWetGain (kept);
            complementGain = dryWetGain (static_cast<float> (1.0 - smoothed));
        }
    }
};

// A modulated amount target: value * (1 + modulation) limited to 0..1, in
// double; values that are not finite count as 0.
inline double modulatedAmount (float value, float modulation) noexcept
{
    return clampOrZero (static_cast<double> (finiteOrZero (value)) * (1.0 + static_cast<double> (finiteOrZero (modulation))), 0.0, 1.0);
}

// The "InputMix" / "OutputVol" pair of a module: mix and level targets
// limited to 0..1, both smoothed per block, dry and wet gains from the mix
// curve. A master effect outputs dry * input + wet * level * effect.
class MixLevelSmoother
{
public:
    void reset() noexcept
    {
        mix.reset();
        smoothedLevel = 0.0;
    }

    // Jumps both to their plain values (limited to 0..1).
    void snapTo (float mixValue, float levelValue) noexcept
    {
        mix.snapTo (mixValue);
        smoothedLevel = clampOrZero (static_cast<double> (finiteOrZero (levelValue)), 0.0, 1.0);
    }

    // Once per block, with the plain values and their modulation inputs.
    void update (float mixValue, float mixModulation, float levelValue, float levelModulation) noexcept
    {
        mix.update (modulatedAmount (mixValue, mixModulation));
        if (! std::isfinite (smoothedLevel))
            smoothedLevel = 0.0;
        smoothedLevel -= (smoothedLevel - modulatedAmount (levelValue, levelModulation)) * SmoothedCurve::coefficient;
    }

    float dry() const noexcept { return mix.complementGain; }
    float wet() const noexcept { return mix.gain; }
    double level() const noexcept { return smoothedLevel; }
    double smoothedMix() const noexcept { return mix.smoothed; }

private:
    SmoothedCurve mix;
    double smoothedLevel = 0.0;
};
