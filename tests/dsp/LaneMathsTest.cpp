// The lane kernels' vector maths functions on every instruction set they
// were compiled for: the error against a long double reference over a dense
// grid, and the edges (signed zeros, subnormals, large values, infinities,
// NaN) as the C library's scalar functions give them.

#include "dsp/LaneMaths.h"
#include "dsp/SimdTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

// |y - reference| in units in the last place of the reference rounded to double.
double ulpError (double y, long double reference)
{
    const double rounded = static_cast<double> (reference);
    const double magnitude = std::fabs (rounded);
    const double ulp = magnitude == 0.0 ? std::numeric_limits<double>::denorm_min()
                                        : std::nextafter (magnitude, inf) - magnitude;
    return static_cast<double> (std::fabs (static_cast<long double> (y) - reference) / static_cast<long double> (ulp));
}

bool sameBits (double a, double b)
{
    uint64_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

// A dense grid over the range where tanh bends (steps of 2^-12 up to 24, so
// every exponent and the change of method inside the function are crossed),
// then three points per binary exponent from the smallest subnormal to
// 1e300, both signs.
std::vector<double> tanhGrid()
{
    std::vector<double> grid;
    for (double x = 0.0; x <= 24.0; x += 1.0 / 4096.0)
    {
        grid.push_back (x);
        grid.push_back (-x);
    }
    for (int e = -1074; e <= 996; ++e)
        for (double m : { 1.0, 1.37, 1.83 })
        {
            const double x = std::ldexp (m, e);
            grid.push_back (x);
            grid.push_back (-x);
        }
    return grid;
}

class LaneMathsTest : public ::testing::Test
{
protected:
    void TearDown() override { simd::forceTarget (0); }
};
} // namespace

TEST_F (LaneMathsTest, TanhIsWithinOneUlpOnEveryTarget)
{
    const auto grid = tanhGrid();
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        std::vector<double> y (grid.size());
        lanemaths::tanhOf (grid.data(), y.data(), grid.size());
        double worst = 0.0, worstAt = 0.0;
        for (size_t i = 0; i < grid.size(); ++i)
        {
            const double error = ulpError (y[i], tanhl (static_cast<long double> (grid[i])));
            if (error > worst)
            {
                worst = error;
                worstAt = grid[i];
            }
        }
        EXPECT_LE (worst, 1.0) << "worst at tanh (" << worstAt << ")";
    }
}

// The values the scalar code's std::tanh gives at the edges, bit for bit:
// signed zeros and subnormals through, +-1 for large values and infinities,
// NaN for NaN.
TEST_F (LaneMathsTest, TanhEdgesMatchTheScalarFunction)
{
    const double edges[] = { 0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             1.0e-310,
                             std::numeric_limits<double>::min(),
                             -std::numeric_limits<double>::min(),
                             1.0e-30,
                             -1.0e-30,
                             22.0,
                             -22.0,
                             40.0,
                             1.0e300,
                             -1.0e300,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             inf,
                             -inf };
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        double y[std::size (edges)];
        lanemaths::tanhOf (edges, y, std::size (edges));
        for (size_t i = 0; i < std::size (edges); ++i)
            EXPECT_TRUE (sameBits (y[i], std::tanh (edges[i]))) << "tanh (" << edges[i] << ") = " << y[i] << ", scalar " << std::tanh (edges[i]);

        const double nan[] = { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() };
        double n[2];
        lanemaths::tanhOf (nan, n, 2);
        EXPECT_TRUE (std::isnan (n[0]));
        EXPECT_TRUE (std::isnan (n[1]));
    }
}

// Counts that are not a multiple of the vector width take the same values
// as whole vectors: the tail goes through the same function.
TEST_F (LaneMathsTest, TanhTailsMatchWholeVectors)
{
    std::vector<double> x;
    for (int i = 0; i < 19; ++i)
        x.push_back (0.37 * i - 3.0);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        std::vector<double> whole (x.size());
        lanemaths::tanhOf (x.data(), whole.data(), x.size());
        for (size_t count = 1; count <= x.size(); ++count)
            for (size_t i = 0; i < count; ++i)
            {
                double one = 0.0;
                lanemaths::tanhOf (&x[i], &one, 1);
                ASSERT_TRUE (sameBits (one, whole[i])) << "element " << i;
            }
    }
}
