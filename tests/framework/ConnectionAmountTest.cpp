/*
 * Checks ConnectionAmountTables against worked values. computeAmount takes a source code, a
 * destination code and a knob value x and gives the connection amount from the scale and curveKind
 * tables. applyCurve maps x through one curve kind and a scale, and the tables themselves are
 * spot-checked by index. The rows also pin the edge rules: inputs that are not finite give 0 in
 * computeAmount, codes outside the tables give 0, and every computeAmount result must be finite.
 */
#include "framework/ConnectionAmountTables.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace connection_amount_test
{
namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// E(0.5): halfway between entries 5 and 6 of the exponential curve.
constexpr float e05 = 0.5f * 0.0077073467f + 0.5f * 0.01734153f;

// One computeAmount case: source and destination index the tables, x is the knob value and amount
// the expected result.
struct AmountCase
{
    int source;
    int destination;
    float x;
    float amount;
};

class ConnectionAmount : public ::testing::TestWithParam<AmountCase> {};
} // namespace

// The cells in use: output codes 0, 2, 4, 5, 6 against input codes 0, 5, 6, 7, 8.
TEST_P (ConnectionAmount, FollowsTheTables)
{
    const auto& c = GetParam();
    const float amount = ConnectionAmountTables::computeAmount (c.source, c.destination, c.x);
    // The tolerance is relative with a small absolute floor, so an expected 0 still allows 1e-7.
    // For 46 it is 46 × 1e-5 + 1e-7, about 0.00046.
    EXPECT_NEAR (amount, c.amount, std::abs (c.amount) * 1.0e-5f + 1.0e-7f)
        << "source " << c.source << " destination " << c.destination << " x " << c.x;
    // Every row, the non-number inputs included, must give a finite amount.
    EXPECT_TRUE (std::isfinite (amount));
}

// The 46 for source 4, destination 6 at x 0.5 is half of scale[4][6], which the table test pins at
// 92. The rows for source 6 all expect 0, matching its row of zeros in both tables.
INSTANTIATE_TEST_SUITE_P (
    Cells, ConnectionAmount,
    ::testing::Values (
        AmountCase { 0, 0, 0.3f, 0.3f }, AmountCase { 0, 0, -0.5f, -0.5f },
        AmountCase { 5, 5, 1.0f, 12.0f }, AmountCase { 5, 5, 0.5f, 0.150293f },
        AmountCase { 5, 5, -0.2f, 0.0f }, AmountCase { 5, 5, 1.7f, 12.0f },
        AmountCase { 4, 6, 0.5f, 46.0f },
        AmountCase { 0, 5, 0.5f, 6.0f }, AmountCase { 0, 6, 0.5f, 36.0f },
        AmountCase { 0, 7, 0.5f, 24.0f }, AmountCase { 0, 8, 0.5f, 12.0f }, AmountCase { 0, 8, -1.0f, -24.0f },
        AmountCase { 2, 0, 0.5f, e05 }, AmountCase { 2, 0, 1.0f, 1.0f }, AmountCase { 2, 0, -0.3f, 0.0f },
        AmountCase { 2, 5, 0.5f, 24.0f }, AmountCase { 2, 6, 0.25f, 12.0f }, AmountCase { 2, 8, 0.5f, 12.0f },
        AmountCase { 4, 0, 0.7f, 0.7f }, AmountCase { 4, 5, 0.5f, 4.5f }, AmountCase { 4, 7, 0.5f, 24.0f },
        AmountCase { 5, 0, 0.5f, e05 }, AmountCase { 5, 6, 0.5f, 12.0f * e05 },
        AmountCase { 5, 7, 0.5f, 24.0f }, AmountCase { 5, 8, 0.5f, 12.0f },
        AmountCase { 6, 0, 0.5f, 0.0f }, AmountCase { 6, 5, 1.0f, 0.0f }, AmountCase { 6, 6, -3.0f, 0.0f },
        AmountCase { 6, 7, 100.0f, 0.0f }, AmountCase { 6, 8, 0.5f, 0.0f },
        // Values that are not numbers count as 0, in linear cells as in curved ones.
        AmountCase { 0, 0, notANumber, 0.0f }, AmountCase { 0, 0, infinity, 0.0f }, AmountCase { 0, 0, -infinity, 0.0f },
        AmountCase { 0, 6, notANumber, 0.0f }, AmountCase { 4, 6, infinity, 0.0f }, AmountCase { 5, 7, -infinity, 0.0f },
        AmountCase { 5, 5, notANumber, 0.0f }, AmountCase { 5, 5, infinity, 0.0f }, AmountCase { 5, 5, -infinity, 0.0f },
        AmountCase { 2, 0, notANumber, 0.0f }, AmountCase { 2, 0, infinity, 0.0f },
        // Codes outside the tables give 0 rather than reading past them.
        AmountCase { 7, 0, 0.5f, 0.0f }, AmountCase { -1, 0, 0.5f, 0.0f },
        AmountCase { 0, 9, 0.5f, 0.0f }, AmountCase { 0, -1, 0.5f, 0.0f }),
    [] (const ::testing::TestParamInfo<AmountCase>& info) {
        // Names each instance from its three inputs; gtest refuses two instances with the same
        // name, so no two rows may share source, destination and x.
        const auto& c = info.param;
        return testsupport::testName ("source " + testsupport::numberText (c.source) + " destination "
                                      + testsupport::numberText (c.destination) + " x " + testsupport::numberText (c.x));
    });

// One applyCurve case: a curve kind, the scale it works with, the knob value and the expected
// result.
struct CurveCase
{
    int kind;
    float scale;
    float x;
    float amount;
};

class ConnectionCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P (ConnectionCurve, MapsTheKnobValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (ConnectionAmountTables::applyCurve (c.kind, c.scale, c.x), c.amount, std::abs (c.amount) * 1.0e-5f + 1.0e-7f)
        << "kind " << c.kind << " x " << c.x;
}

// Each kind has its own rule for a NaN: it gives the full scale for kind 2, 1 for kind 4 and 0 for
// kind 5, while kinds 7 and -1 give 0 for any x. The expected values at x 0.5 for kinds 2 and 4
// are written as the halfway blend of two neighbouring values, in the manner of e05.
INSTANTIATE_TEST_SUITE_P (
    Kinds, ConnectionCurve,
    ::testing::Values (
        CurveCase { 2, 3.0f, 0.5f, 3.0f * (0.5f * 0.01734153f + 0.5f * 0.0077073467f) },
        CurveCase { 2, 3.0f, -1.0f, 3.0f }, CurveCase { 2, 3.0f, 1.0f, 0.0f }, CurveCase { 2, 3.0f, notANumber, 3.0f },
        CurveCase { 3, 12.0f, 0.5f, 0.0f },
        CurveCase { 4, 12.0f, 1.0f, 1.9999979f }, CurveCase { 4, 1.0f, 200.0f, 65534.88f },
        CurveCase { 4, 1.0f, -130.0f, 0.000977f }, CurveCase { 4, 12.0f, notANumber, 1.0f }, CurveCase { 4, 12.0f, infinity, 1.0f },
        CurveCase { 4, 1.0f, 0.5f, 0.5f * 1.0f + 0.5f * 1.059463f },
        CurveCase { 5, 7.0f, 0.5f, 0.95f }, CurveCase { 5, 7.0f, 1.0f, 10.0f }, CurveCase { 5, 7.0f, -0.1f, 0.0f },
        CurveCase { 5, 7.0f, notANumber, 0.0f },
        CurveCase { 6, 7.0f, 0.5f, 0.15f }, CurveCase { 6, 7.0f, 2.0f, 1.0f }, CurveCase { 6, 7.0f, -infinity, 0.0f },
        CurveCase { 7, 5.0f, 0.5f, 0.0f }, CurveCase { -1, 5.0f, 0.5f, 0.0f }),
    [] (const ::testing::TestParamInfo<CurveCase>& info) {
        const auto& c = info.param;
        return testsupport::testName ("kind " + testsupport::numberText (c.kind) + " scale "
                                      + testsupport::numberText (c.scale) + " x " + testsupport::numberText (c.x));
    });

// The first index is the source code and the second the destination, as the 46 for source 4,
// destination 6 bears out. The loop runs over destinations 0 to 8: source 6 has scale 0 and curve
// kind 0 in every cell, and source 0 has curve kind 0 in every cell.
TEST (ConnectionAmountTables, ScaleAndKindTables)
{
    EXPECT_EQ (ConnectionAmountTables::scale[4][6], 92.0f);
    EXPECT_EQ (ConnectionAmountTables::scale[1][2], 72.0f);
    EXPECT_EQ (ConnectionAmountTables::scale[3][3], 17.0f);
    EXPECT_EQ (ConnectionAmountTables::curveKind[2][1], 1);
    EXPECT_EQ (ConnectionAmountTables::curveKind[5][6], 1);
    EXPECT_EQ (ConnectionAmountTables::curveKind[5][7], 0);
    for (int d = 0; d < 9; ++d)
    {
        EXPECT_EQ (ConnectionAmountTables::scale[6][d], 0.0f);
        EXPECT_EQ (ConnectionAmountTables::curveKind[6][d], 0);
        EXPECT_EQ (ConnectionAmountTables::curveKind[0][d], 0);
    }
}
} // namespace connection_amount_test
