/*
 * Holds the shared curve and pitch-ratio tables and turns a normalised parameter value into its
 * plain value. mapParameterCurve picks a formula by curve code and builds it from linearPart,
 * steppedPart and the two table lookups; the overload taking a ParameterInfo only passes its
 * curve, minimum, maximum and numSteps through. lookupCurveTable interpolates the 12-point tables
 * and lookupPitchRatio the 313-entry ratio table, each clamping its input to the table ends before
 * any index is formed, so out-of-range and NaN inputs read an end entry.
 */
#include "framework/ParameterCurve.h"

#include <cmath>

// Entries 0-119: 2 ^ ((i - 120) / 12) rounded half up to six decimals.
// Entries 120-312: 1.059463 ^ (i - 120) computed in double and rounded once to
// float. Written out so no float arithmetic can drift them (the float power
// gives 1.9999985 for entry 132, not 1.9999979).
const float PitchRatioTable[pitchRatioTableSize] = {
    0.000977f, 0.001035f, 0.001096f, 0.001161f, 0.001230f, 0.001304f,
    0.001381f, 0.001463f, 0.001550f, 0.001642f, 0.001740f, 0.001844f,
    0.001953f, 0.002069f, 0.002192f, 0.002323f, 0.002461f, 0.002607f,
    0.002762f, 0.002926f, 0.003100f, 0.003285f, 0.003480f, 0.003687f,
    0.003906f, 0.004139f, 0.004385f, 0.004645f, 0.004922f, 0.005214f,
    0.005524f, 0.005853f, 0.006201f, 0.006570f, 0.006960f, 0.007374f,
    0.007813f, 0.008277f, 0.008769f, 0.009291f, 0.009843f, 0.010428f,
    0.011049f, 0.011706f, 0.012402f, 0.013139f, 0.013920f, 0.014748f,
    0.015625f, 0.016554f, 0.017538f, 0.018581f, 0.019686f, 0.020857f,
    0.022097f, 0.023411f, 0.024803f, 0.026278f, 0.027841f, 0.029496f,
    0.031250f, 0.033108f, 0.035077f, 0.037163f, 0.039373f, 0.041714f,
    0.044194f, 0.046822f, 0.049606f, 0.052556f, 0.055681f, 0.058992f,
    0.062500f, 0.066216f, 0.070154f, 0.074325f, 0.078745f, 0.083427f,
    0.088388f, 0.093644f, 0.099213f, 0.105112f, 0.111362f, 0.117984f,
    0.125000f, 0.132433f, 0.140308f, 0.148651f, 0.157490f, 0.166855f,
    0.176777f, 0.187288f, 0.198425f, 0.210224f, 0.222725f, 0.235969f,
    0.250000f, 0.264866f, 0.280616f, 0.297302f, 0.314980f, 0.333710f,
    0.353553f, 0.374577f, 0.396850f, 0.420448f, 0.445449f, 0.471937f,
    0.500000f, 0.529732f, 0.561231f, 0.594604f, 0.629961f, 0.667420f,
    0.707107f, 0.749154f, 0.793701f, 0.840896f, 0.890899f, 0.943874f,
    1.0f, 1.05946302f, 1.1224618f, 1.18920684f, 1.2599206f, 1.33483922f,
    1.41421282f, 1.49830616f, 1.58739996f, 1.68179142f, 1.78179586f, 1.88774681f,
    1.99999785f, 2.11892366f, 2.24492121f, 2.37841105f, 2.51983857f, 2.66967559f,
    2.82842255f, 2.99660897f, 3.17479634f, 3.36357927f, 3.5635879f, 3.77548957f,
    3.99999142f, 4.23784304f, 4.48983765f, 4.75681686f, 5.03967142f, 5.33934546f,
    5.65683937f, 5.99321175f, 6.34958601f, 6.72715139f, 7.12716818f, 7.55097103f,
    7.99997425f, 8.47567654f, 8.97966576f, 9.51362419f, 10.0793324f, 10.6786795f,
    11.3136663f, 11.9864111f, 12.6991587f, 13.4542885f, 14.2543211f, 15.1019258f,
    15.9999313f, 16.9513359f, 17.9593124f, 19.0272274f, 20.1586437f, 21.357336f,
    22.6273079f, 23.9727955f, 25.3982906f, 26.9085484f, 28.5086117f, 30.2038193f,
    31.9998283f, 33.9026337f, 35.9185867f, 38.0544128f, 40.3172455f, 42.7146263f,
    45.2545662f, 47.9455414f, 50.7965279f, 53.8170395f, 57.0171623f, 60.4075737f,
    63.999588f, 67.8051987f, 71.8370972f, 76.1087494f, 80.6343994f, 85.4291611f,
    90.5090408f, 95.890976f, 101.592941f, 107.633965f, 114.034203f, 120.815018f,
    127.999039f, 135.610245f, 143.674042f, 152.217331f, 161.268631f, 170.858154f,
    181.017883f, 191.781754f, 203.185669f, 215.2677f, 228.068161f, 241.629776f,
    255.997818f, 271.220215f, 287.347778f, 304.434326f, 322.536926f, 341.715942f,
    362.03537f, 383.56308f, 406.370911f, 430.534943f, 456.135834f, 483.259033f,
    511.995087f, 542.439819f, 574.694946f, 608.868042f, 645.07312f, 683.431152f,
    724.070007f, 767.125366f, 812.740967f, 861.06897f, 912.270691f, 966.517029f,
    1023.98907f, 1084.87854f, 1149.38867f, 1217.73474f, 1290.1449f, 1366.86084f,
    1448.13843f, 1534.24915f, 1625.4801f, 1722.13611f, 1824.53943f, 1933.03198f,
    2047.97595f, 2169.75464f, 2298.7749f, 2435.4668f, 2580.28711f, 2733.71875f,
    2896.27368f, 3068.49487f, 3250.95679f, 3444.26855f, 3649.07495f, 3866.06006f,
    4095.94751f, 4339.50488f, 4597.54492f, 4870.92871f, 5160.56836f, 5467.43164f,
    5792.5415f, 6136.9834f, 6501.90674f, 6888.52979f, 7298.14209f, 7732.11182f,
    8191.88623f, 8679.0f, 9195.08008f, 9741.84668f, 10321.126f, 10934.8516f,
    11585.0703f, 12273.9531f, 13003.7998f, 13777.0439f, 14596.2686f, 15464.207f,
    16383.7549f, 17357.9824f, 18390.1406f, 19483.6719f, 20642.2305f, 21869.6797f,
    23170.1152f, 24547.8809f, 26007.5703f, 27554.0586f, 29192.5059f, 30928.3809f,
    32767.4746f, 34715.9258f, 36780.2383f, 38967.3047f, 41284.418f, 43739.3125f,
    46340.1836f, 49095.707f, 52015.0859f, 55108.0586f, 58384.9492f, 61856.6953f,
    65534.8789f,
};

// (4/9) ^ (11 - i), rounded once to float.
const float ExponentialCurveTable[curveTableSize] = { 0.0f, 0.000300728658f, 0.000676639494f, 0.00152243883f, 0.00342548732f, 0.0077073467f, 0.01734153f, 0.039018441f, 0.087791495f, 0.197530866f, 0.444444448f, 1.0f };
// Entry i equals ExponentialCurveTable[11 - i], so R(v) equals E(1 - v) at the grid points and
// between them.
const float ReversedExponentialCurveTable[curveTableSize] = { 1.0f, 0.444444448f, 0.197530866f, 0.087791495f, 0.039018441f, 0.01734153f, 0.0077073467f, 0.00342548732f, 0.00152243883f, 0.000676639494f, 0.000300728658f, 0.0f };
const float TaperCurveTable[curveTableSize] = { 0.0f, 0.001f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.35f, 0.5f, 0.7f, 0.9f, 1.0f };
const float WideCurveTable[wideCurveTableSize] = { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                                                   1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f };

namespace
{
constexpr float powerBase = 1.059f;   // the curves' own base, not the twelfth root of 2

// Both branches equal lo + (hi - lo) * v in exact arithmetic; a negative lo is computed as (hi +
// |lo|) * v - |lo| instead, which rounds differently. Example lo = -12, hi = 12, v = 0.25: 24 *
// 0.25 - 12 = -6.
float linearPart (float lo, float hi, float v) noexcept
{
    if (lo >= 0.0f)
        return (hi - lo) * v + lo;
    const float a = std::fabs (lo);
    return (hi + a) * v - a;
}

// lo + trunc(v * trunc(n)), all in float: no integer conversion of a value
// that may be huge or not finite.
float steppedPart (float lo, float n, float v) noexcept
{
    // With v in 0..1 this yields lo through lo + trunc(n); for lo = 0, n = 4, v = 0.6 it gives
    // trunc(2.4) = 2.
    return lo + std::trunc (v * std::trunc (n));
}
} // namespace

float lookupCurveTable (const float (&table)[curveTableSize], float v) noexcept
{
    if (v >= 1.0f)
        return table[curveTableSize - 1];
    if (! (v >= 0.0f))   // below 0, or NaN
        return table[0];

    // Example with TaperCurveTable at v = 0.5: p = 5.5, i = 5, f = 0.5, giving 0.1 + (0.2 - 0.1) *
    // 0.5 = 0.15.
    const float p = v * (float) (curveTableSize - 1);
    int i = (int) std::trunc (p);   // 0..10: p lies in [0, 11)
    // Keeps i + 1 inside the table whatever p rounds to.
    if (i > curveTableSize - 2)
        i = curveTableSize - 2;
    const float f = p - (float) i;
    // Written as a step from entry i (not a weighted sum): the two differ in
    // the last bits, and stored sounds were made with this one.
    return table[i] + (table[i + 1] - table[i]) * f;
}

// Unlike lookupCurveTable this blends the two entries as a weighted sum. Example: 12.5 semitones
// gives p = 132.5, i = 132, f = 0.5, so half of entry 132 plus half of entry 133, about 2.06.
float lookupPitchRatio (float semitones) noexcept
{
    // Limits first, so no index is formed from an out-of-range or NaN value.
    if (semitones >= 192.0f)
        return PitchRatioTable[pitchRatioTableSize - 1];
    // Exactly -120 also lands here, with the same first entry it would interpolate to.
    if (! (semitones > -120.0f))
        return PitchRatioTable[0];

    const float p = semitones + 120.0f;
    int i = (int) std::trunc (p);   // 0..311
    if (i > pitchRatioTableSize - 2)
        i = pitchRatioTableSize - 2;
    const float f = p - (float) i;
    return PitchRatioTable[i] * (1.0f - f) + PitchRatioTable[i + 1] * f;
}

float mapParameterCurve (int32_t curve, float lo, float hi, float n, float v) noexcept
{
    if (! std::isfinite (v))
        v = 0.0f;

    switch (curve)
    {
        case curveLinearOrStepped:
            // Continuous only when n is exactly 1; n = 0 makes the stepped form return lo for
            // every v.
            return n == 1.0f ? linearPart (lo, hi, v) : steppedPart (lo, n, v);

        case curvePercent:
            return 100.0f * v;

        case curveExponentialFrequency:
            return lo * ::powf (powerBase, hi * v);

        case curveLinear:
        case curveLinearAlt:
            return linearPart (lo, hi, v);

        case curveSemitoneRatio:
            // Example lo = -24, n = 48, v = 0.5: -24 + trunc(24) = 0 semitones, so p = 120, f = 0
            // and the ratio is entry 120, 1.0.
            return lookupPitchRatio (steppedPart (lo, n, v));

        case curveExponential:
        case curveExponentialAlt:
        {
            const float e = lookupCurveTable (ExponentialCurveTable, v);
            // Only code 24 with a negative lo takes this form; it equals lo + (hi - lo) * e in
            // exact arithmetic but rounds differently, while code 28 always uses the plain form.
            if (curve == curveExponential && lo < 0.0f)
            {
                const float a = std::fabs (lo);
                return e * (hi + a) - a;
            }
            return lo + (hi - lo) * e;
        }

        case curveExponentialScaled:
            // Here hi is a span added to lo, so v = 1 gives lo + hi rather than hi.
            return lo + hi * lookupCurveTable (ExponentialCurveTable, v);

        case curveReversedExponential:
            // Falls as v rises: v = 0 gives hi and v = 1 gives lo.
            return lo + (hi - lo) * lookupCurveTable (ReversedExponentialCurveTable, v);

        case curveRatioOfLinear:
            // The exponent runs from lo at v = 0 to hi at v = 1.
            return ::powf (powerBase, linearPart (lo, hi, v));

        case curveTaper:
            return lo + (hi - lo) * lookupCurveTable (TaperCurveTable, v);

        default:
            // curveIdentity (30) has no case of its own and lands here too.
            return v;
    }
}

float mapParameterCurve (const ParameterInfo& info, float v) noexcept
{
    return mapParameterCurve (info.curve, info.minimum, info.maximum, info.numSteps, v);
}
