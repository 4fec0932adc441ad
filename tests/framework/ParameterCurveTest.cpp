/*
 * Tests mapParameterCurve, which turns a curve code, a low bound, a high bound, a step count n and
 * an input value v into a plain value, along with the lookup helpers and constant tables it reads.
 * A parameterised suite runs each CurveCase through the mapper and compares the result in the way
 * the case's Match names. Further tests pin down several things: results beyond the unit range,
 * non-finite and huge input, every table entry bit for bit, and the ParameterInfo overload reading
 * its record's fields.
 */
#include "framework/ParameterCurve.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace parameter_curve_test
{
namespace
{
// Compares object representations, so a NaN can equal itself and +0 differs from -0, where ==
// would fail every NaN and equate the signed zeros.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// exact compares with sameBits, ulps with EXPECT_FLOAT_EQ (within four units in the last place),
// and about with EXPECT_NEAR using the case's tolerance.
enum class Match { exact, ulps, about };

// One table row: the curve code, the four mapper arguments in call order, the wanted result and
// how to compare it.
struct CurveCase
{
    int32_t code;
    float lo, hi, n, v;
    float expected;
    Match match;
    float tolerance = 0.0f;   // only for Match::about
};

// gtest finds this through argument-dependent lookup and prints a failing case's inputs with it
// instead of raw bytes.
void PrintTo (const CurveCase& c, std::ostream* os)
{
    *os << "code " << c.code << " (" << c.lo << ", " << c.hi << ", n " << c.n << ") at " << c.v
        << (c.match == Match::about ? " about" : c.match == Match::ulps ? " ulps" : "");
}
} // namespace

class CurveValues : public ::testing::TestWithParam<CurveCase> {};

TEST_P (CurveValues, MapToThePlainValue)
{
    const auto c = GetParam();
    const float got = mapParameterCurve (c.code, c.lo, c.hi, c.n, c.v);
    switch (c.match)
    {
        // The two values are streamed by hand because sameBits returns only a bool, which gives
        // gtest nothing to print.
        case Match::exact: EXPECT_TRUE (sameBits (got, c.expected)) << got << " != " << c.expected; break;
        case Match::ulps:  EXPECT_FLOAT_EQ (got, c.expected); break;
        case Match::about: EXPECT_NEAR (got, c.expected, c.tolerance); break;
    }
}

INSTANTIATE_TEST_SUITE_P (Curves, CurveValues, ::testing::ValuesIn (std::vector<CurveCase> {
    // linear and stepped
    { 0, -12, 12, 1, 0.5f, 0.0f, Match::exact },
    { 0, 1, 4, 4, 0.0f, 1.0f, Match::exact },
    { 0, 1, 4, 4, 0.2499f, 1.0f, Match::exact },
    { 0, 1, 4, 4, 0.25f, 2.0f, Match::exact },
    { 0, 1, 4, 4, 0.99f, 4.0f, Match::exact },
    { 0, 1, 4, 4, 1.0f, 5.0f, Match::exact },              // counts values: max + 1
    { 0, 0, 15, 15, 0.999f, 14.0f, Match::exact },
    { 0, 0, 15, 15, 1.0f, 15.0f, Match::exact },           // counts intervals: max
    { 0, 0, 8191, 8192, 1.0f, 8192.0f, Match::exact },
    { 0, 1, 5, 5, 1.0f, 6.0f, Match::exact },
    { 0, 0, 1, 2, 1.0f, 2.0f, Match::exact },
    { 0, 1, 32, 31, 1.0f, 32.0f, Match::exact },
    { 0, -4, 4, 8, 0.5f, 0.0f, Match::exact },
    { 0, 0, 1, 20, 1.0f, 20.0f, Match::exact },
    { 0, 1, 4, 4, -0.3f, 0.0f, Match::exact },             // trunc toward zero: -1.2 -> -1
    { 0, 1, 4, 4, 2.0f, 9.0f, Match::exact },              // no clamp
    { 0, 0, 1, 1, 1.5f, 1.5f, Match::exact },              // linear extrapolates
    { 9, 2, 4, 7, 0.5f, 3.0f, Match::exact },
    { 27, -1, 1, 3, 0.75f, 0.5f, Match::exact },
    // semitone ratio
    { 10, -24, 24, 48, 0.0f, 0.25f, Match::exact },
    { 10, -24, 24, 48, 0.5f, 1.0f, Match::exact },
    { 10, -24, 24, 48, 0.75f, 1.9999979f, Match::exact },
    { 10, -24, 24, 48, 1.0f, 3.9999914f, Match::exact },
    { 10, -12, 12, 1, 0.3f, 0.5f, Match::exact },
    { 10, -12, 12, 1, 1.0f, 0.529732f, Match::exact },
    { 10, 0, 0, 48, 10.0f, 65534.88f, Match::exact },       // +480 semitones: top limit
    { 10, 0, 0, 48, -10.0f, 0.000977f, Match::exact },      // -480: bottom limit
    { 10, 180, 0, 12, 1.0f, 65534.88f, Match::exact },      // exactly +192
    { 10, -120, 0, 12, 0.0f, 0.000977f, Match::exact },     // exactly -120
    // exponential frequency and ratio of a linear exponent (single-precision power, base 1.059)
    { 7, 6.875f, 128, 1, 0.0f, 6.875f, Match::exact },
    { 7, 6.875f, 128, 1, 0.5f, 269.534637f, Match::exact },
    { 7, 6.875f, 128, 1, 1.0f, 10567.1143f, Match::exact },
    { 7, 6.875f, 128, 1, 0.5f, 269.535f, Match::about, 0.001f },
    { 31, -1, 1, 1, 0.0f, 0.944287f, Match::about, 1e-6f },
    { 31, -1, 1, 1, 0.5f, 1.0f, Match::exact },
    { 31, -1, 1, 1, 1.0f, 1.059f, Match::exact },
    { 31, -12, 12, 1, 1.0f, 1.98954f, Match::about, 1e-5f },
    // table curves
    { 24, 0.001f, 10, 1, 0.5f, 0.126231864f, Match::exact },
    { 24, 0.001f, 10, 1, 0.5f, 0.126232f, Match::about, 1e-6f },
    { 24, 0.001f, 10, 1, 1.0f, 10.0f, Match::exact },
    { 24, 0.001f, 10, 1, -0.5f, 0.001f, Match::exact },
    { 24, -2, 2, 1, 1.0f, 2.0f, Match::ulps },
    { 24, -2, 2, 1, 0.0f, -2.0f, Match::ulps },
    { 28, 0, 10, 1, 10.0f / 11.0f, 4.44444448f, Match::ulps },
    { 26, 1, 2, 1, 1.0f, 3.0f, Match::exact },
    { 29, 0, 0.99999f, 1, 0.0f, 0.99999f, Match::exact },
    { 29, 0, 0.99999f, 1, 1.0f, 0.0f, Match::exact },
    { 29, 0, 0.99999f, 1, -0.5f, 0.99999f, Match::exact },
    { 32, 0, 1.2f, 1, 0.5f, 0.18f, Match::ulps },
    { 32, 0, 1.2f, 1, 1.0f, 1.2f, Match::exact },
    // identity and percent
    { 30, 0, 1, 1, 120.0f, 120.0f, Match::exact },
    { 3, 0, 1, 1, 0.5f, 50.0f, Match::exact },
    { 1, 5, 9, 3, 0.7f, 0.7f, Match::exact },
    { 33, 5, 9, 3, -2.0f, -2.0f, Match::exact },
    { -1, 5, 9, 3, 0.25f, 0.25f, Match::exact },
}), [] (const ::testing::TestParamInfo<CurveCase>& info) {
    using testsupport::numberText;
    // The name includes the match kind so rows with equal inputs but different comparisons, such
    // as code 7 at 0.5 exact and about, get distinct names, since gtest rejects duplicate
    // parameter names.
    const auto& c = info.param;
    return testsupport::testName ("code " + numberText (c.code) + " lo " + numberText (c.lo) + " hi " + numberText (c.hi)
                                  + " n " + numberText (c.n) + " at " + numberText (c.v)
                                  + (c.match == Match::about ? " about" : c.match == Match::ulps ? " ulps" : ""));
});

// For each of these codes, any v above 1 must give the same bits as v = 1, and any v below 0 the
// same bits as v = 0. An example is code 24 at -0.5 returning lo 0.001 in the table above.
TEST (Curves, TableCurvesHoldTheirEndsBeyondZeroAndOne)
{
    for (int32_t code : { 24, 26, 28, 29, 32 })
        for (float beyond : { 1.0001f, 2.0f, 120.0f, 1e30f })
        {
            EXPECT_TRUE (sameBits (mapParameterCurve (code, 0.5f, 7.0f, 1, beyond),
                                   mapParameterCurve (code, 0.5f, 7.0f, 1, 1.0f))) << code << " at " << beyond;
            EXPECT_TRUE (sameBits (mapParameterCurve (code, 0.5f, 7.0f, 1, -beyond),
                                   mapParameterCurve (code, 0.5f, 7.0f, 1, 0.0f))) << code << " at " << -beyond;
        }
}

// For a non-finite v, the result must either equal the v = 0 result bit for bit or be NaN. Finite
// huge values are run only so that the sanitizer sees the conversions.
TEST (Curves, NonFiniteValuesMapLikeZeroAndHugeOnesStayDefined)
{
    // Run under UBSan: no float-to-int conversion of an out-of-range value.
    const float odd[] = { notANumber, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, std::numeric_limits<float>::max() };
    for (int32_t code : { 0, 10, 7, 24, 29, 31, 32 })
        for (float n : { 1.0f, 4.0f, 48.0f, 1e30f, inf, notANumber })
            for (float v : odd)
            {
                const float got = mapParameterCurve (code, -24.0f, 24.0f, n, v);
                if (! std::isfinite (v))
                {
                    EXPECT_TRUE (sameBits (got, mapParameterCurve (code, -24.0f, 24.0f, n, 0.0f)) || std::isnan (got));
                }
            }

    // 1e30 semitones lies past the table, so the ratio is expected to clamp to the top entry.
    // -1e30 clamps to the bottom entry.
    EXPECT_EQ (mapParameterCurve (10, -24, 24, 48, 1e30f), 65534.88f);
    EXPECT_EQ (mapParameterCurve (10, -24, 24, 48, -1e30f), 0.000977f);
    EXPECT_EQ (mapParameterCurve (0, 1, 4, 4, 1e30f), 1.0f + std::trunc (1e30f * 4.0f));
    // NaN maps like 0, so the stepped result is just lo.
    EXPECT_EQ (mapParameterCurve (0, 1, 4, 4, notANumber), 1.0f);
    EXPECT_EQ (mapParameterCurve (10, -12, 12, 1, inf), 0.5f);
}

TEST (Curves, LookupsAreSafeForAnyInput)
{
    // NaN reads the table's first entry, giving 0 for the exponential table and 1 for the reversed
    // one. inf reads the last entry and -inf the first.
    EXPECT_EQ (lookupCurveTable (ExponentialCurveTable, notANumber), 0.0f);
    EXPECT_EQ (lookupCurveTable (ReversedExponentialCurveTable, notANumber), 1.0f);
    EXPECT_EQ (lookupCurveTable (TaperCurveTable, inf), 1.0f);
    EXPECT_EQ (lookupCurveTable (TaperCurveTable, -inf), 0.0f);
    EXPECT_EQ (lookupCurveTable (TaperCurveTable, std::nextafter (1.0f, 0.0f)) <= 1.0f, true);
    // 0.5 scaled over the 11 intervals of a 12-entry table is position 5.5, halfway between 0.1
    // and 0.2, giving 0.15.
    EXPECT_FLOAT_EQ (lookupCurveTable (TaperCurveTable, 0.5f), 0.15f);

    // lookupPitchRatio works in semitones offset by 120 into the table. NaN and anything at or
    // below -120 give entry 0, and anything at or above 192 gives entry 312.
    EXPECT_EQ (lookupPitchRatio (notANumber), 0.000977f);
    EXPECT_EQ (lookupPitchRatio (inf), 65534.88f);
    EXPECT_EQ (lookupPitchRatio (-inf), 0.000977f);
    EXPECT_EQ (lookupPitchRatio (3e9f), 65534.88f);
    EXPECT_EQ (lookupPitchRatio (std::nextafter (192.0f, 0.0f)) <= 65534.88f, true);
    EXPECT_EQ (lookupPitchRatio (12.0f), 1.9999979f);
    // 0.5 semitones lands halfway between entry 120 (1.0) and entry 121, so the result is their
    // mean.
    EXPECT_FLOAT_EQ (lookupPitchRatio (0.5f), 0.5f * (1.0f + 1.059463f));
}

//==============================================================================
TEST (CurveTables, PitchRatioAnchorsAreBitExact)
{
    // Entry 120 is a ratio of 1, and each step of 12 entries doubles or halves it. The outer
    // anchors are the clamp values used above.
    const std::pair<int, float> anchors[] = {
        { 0, 0.000977f }, { 36, 0.007813f }, { 108, 0.5f }, { 119, 0.943874f }, { 120, 1.0f },
        { 121, 1.059463f }, { 132, 1.9999979f }, { 144, 3.9999914f }, { 312, 65534.88f } };
    for (auto [i, expected] : anchors)
        EXPECT_TRUE (sameBits (PitchRatioTable[i], expected)) << "entry " << i << ": " << PitchRatioTable[i];
}

// Below index 120, each entry is 2^((i-120)/12) rounded half up to six decimals in double and then
// cast. From 120 up, each entry is 1.059463 raised to i - 120 in double and then cast. For
// example, i = 108 gives 0.5.
TEST (CurveTables, PitchRatioEntriesFollowTheirTwoRules)
{
    for (int i = 0; i < 120; ++i)
    {
        const double exact = std::pow (2.0, (i - 120) / 12.0);
        // floor(x × 1e6 + 0.5) / 1e6 rounds to six decimal places, with halves going up.
        const double rounded = std::floor (exact * 1e6 + 0.5) / 1e6;
        EXPECT_TRUE (sameBits (PitchRatioTable[i], (float) rounded)) << "entry " << i;
    }
    for (int i = 120; i < pitchRatioTableSize; ++i)
        EXPECT_TRUE (sameBits (PitchRatioTable[i], (float) std::pow (1.059463, i - 120))) << "entry " << i;

    // Computing the powers in float would not give the table: that is the trap.
    EXPECT_FALSE (sameBits (std::pow (1.059463f, 12.0f), PitchRatioTable[132]));
}

// The reversed table must be the exponential table read backwards, which index 11 - i checks entry
// by entry.
TEST (CurveTables, TwelvePointTablesAreBitExact)
{
    const float e[] = { 0.0f, 0.00030072866f, 0.0006766395f, 0.0015224388f, 0.0034254873f, 0.0077073467f,
                        0.01734153f, 0.039018441f, 0.087791495f, 0.19753087f, 0.44444445f, 1.0f };
    const float t[] = { 0.0f, 0.001f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.35f, 0.5f, 0.7f, 0.9f, 1.0f };
    for (int i = 0; i < curveTableSize; ++i)
    {
        EXPECT_TRUE (sameBits (ExponentialCurveTable[i], e[i])) << "E " << i;
        EXPECT_TRUE (sameBits (ReversedExponentialCurveTable[i], e[11 - i])) << "R " << i;
        EXPECT_TRUE (sameBits (TaperCurveTable[i], t[i])) << "T " << i;
    }
    const float wide[] = { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                           1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f };
    // The wide table has 20 entries, rising in tenths up to 1 and then in whole steps up to 10.
    for (int i = 0; i < wideCurveTableSize; ++i)
        EXPECT_TRUE (sameBits (WideCurveTable[i], wide[i])) << "wide " << i;
}

// The record fields curve, minimum, maximum and numSteps take the places of code, lo, hi and n.
// The result therefore matches the table row {0, 1, 4, 4} at v 1.0, which gives 5.
TEST (Curves, RecordFormReadsTheRecordsConstants)
{
    ParameterInfo info;
    info.curve = 0;
    info.minimum = 1.0f;
    info.maximum = 4.0f;
    info.numSteps = 4.0f;
    EXPECT_EQ (mapParameterCurve (info, 1.0f), 5.0f);
}
} // namespace parameter_curve_test
