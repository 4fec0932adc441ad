// The lane kernels' vector maths functions on every instruction set they
// were compiled for: the error against a long double reference over a dense
// grid, and the edges (signed zeros, subnormals, large values, infinities,
// NaN) as the C library's scalar functions give them.

#include "dsp/LaneMaths.h"
#include "dsp/SimdTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace lane_maths_test
{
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

// Each vector function with its long double reference and the scalar
// function the code used before, and where it bends most.
struct Function
{
    const char* name;
    void (*vector) (const double*, double*, size_t) noexcept;
    lanemaths::ScalarFunction (*one) () noexcept;   // the one-value form for the current target
    long double (*reference) (long double);
    double (*scalar) (double);
    double denseTo;      // the dense grid covers -denseTo..denseTo
    bool saturates;      // large edges give exact values (tanh's +-1)
    double coarseTo = 0.0; // then steps of 2^-6 to -coarseTo..coarseTo (exp's overflow and underflow)
};

const Function functions[] = {
    { "tanh", &lanemaths::tanhOf, &lanemaths::tanhFunction, [] (long double x) { return tanhl (x); }, [] (double x) { return std::tanh (x); }, 24.0, true },
    { "sin", &lanemaths::sinOf, &lanemaths::sinFunction, [] (long double x) { return sinl (x); }, [] (double x) { return std::sin (x); }, 64.0, false },
    { "exp", &lanemaths::expOf, &lanemaths::expFunction, [] (long double x) { return expl (x); }, [] (double x) { return std::exp (x); }, 40.0, false, 750.0 },
};

void PrintTo (const Function& f, std::ostream* os) { *os << f.name; }

// A dense grid (steps of 2^-12, so every exponent and the changes of method
// inside the functions are crossed), then three points per binary exponent
// from the smallest subnormal to 1e300, both signs.
std::vector<double> grid (double denseTo, double coarseTo = 0.0)
{
    std::vector<double> grid;
    for (double x = 0.0; x <= denseTo; x += 1.0 / 4096.0)
    {
        grid.push_back (x);
        grid.push_back (-x);
    }
    for (double x = denseTo; x <= coarseTo; x += 1.0 / 64.0)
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

class LaneMathsTest : public ::testing::TestWithParam<Function>
{
protected:
    void TearDown() override { simd::forceTarget (0); }
};
} // namespace

TEST_P (LaneMathsTest, IsWithinOneUlpOnEveryTarget)
{
    const auto& f = GetParam();
    const auto x = grid (f.denseTo, f.coarseTo);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        std::vector<double> y (x.size());
        f.vector (x.data(), y.data(), x.size());
        double worst = 0.0, worstAt = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double error = ulpError (y[i], f.reference (static_cast<long double> (x[i])));
            if (error > worst)
            {
                worst = error;
                worstAt = x[i];
            }
        }
        EXPECT_LE (worst, 1.0) << "worst at " << f.name << " (" << worstAt << ")";
    }
}

// A module rendering one voice uses the one-value form: it must give the
// vector form's bits on every target, or a voice would sound different
// alone and in a group.
TEST_P (LaneMathsTest, TheOneValueFormGivesTheVectorBits)
{
    const auto& f = GetParam();
    const auto x = grid (f.denseTo, f.coarseTo);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        std::vector<double> y (x.size());
        f.vector (x.data(), y.data(), x.size());
        const auto one = f.one();
        size_t differing = 0;
        for (size_t i = 0; i < x.size(); ++i)
            differing += sameBits (one (x[i]), y[i]) || (std::isnan (y[i]) && std::isnan (one (x[i]))) ? 0 : 1;
        EXPECT_EQ (differing, 0u) << f.name;
    }
}

// The values the scalar code's C library function gives at the edges, bit
// for bit: signed zeros, subnormals and tiny values through, tanh's +-1 for
// large values and infinities, exp's infinity and zero beyond its range,
// NaN for NaN (and for sin of an infinity).
TEST_P (LaneMathsTest, EdgesMatchTheScalarFunction)
{
    const auto& f = GetParam();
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
                             800.0,
                             -800.0,
                             inf,
                             -inf };
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        double y[std::size (edges)];
        f.vector (edges, y, std::size (edges));
        for (size_t i = 0; i < std::size (edges); ++i)
        {
            const double expected = f.scalar (edges[i]);
            if (std::isnan (expected))
            {
                EXPECT_TRUE (std::isnan (y[i])) << f.name << " (" << edges[i] << ") = " << y[i];
            }
            else if (std::fabs (edges[i]) <= 1.0e-30 || f.saturates || std::isinf (expected) || expected == 0.0)
            {
                EXPECT_TRUE (sameBits (y[i], expected)) << f.name << " (" << edges[i] << ") = " << y[i] << ", scalar " << expected;
            }
        }

        const double nan[] = { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() };
        double n[2];
        f.vector (nan, n, 2);
        EXPECT_TRUE (std::isnan (n[0]));
        EXPECT_TRUE (std::isnan (n[1]));
    }
}

// Counts that are not a multiple of the vector width take the same values
// as whole vectors: the tail goes through the same function.
TEST_P (LaneMathsTest, TailsMatchWholeVectors)
{
    const auto& f = GetParam();
    std::vector<double> x;
    for (int i = 0; i < 19; ++i)
        x.push_back (0.37 * i - 3.0);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        std::vector<double> whole (x.size());
        f.vector (x.data(), whole.data(), x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            double one = 0.0;
            f.vector (&x[i], &one, 1);
            ASSERT_TRUE (sameBits (one, whole[i])) << "element " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Functions, LaneMathsTest, ::testing::ValuesIn (functions),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
constexpr float infF = std::numeric_limits<float>::infinity();

// |y - reference| in units in the last place of the reference rounded to float.
double ulpErrorF (float y, long double reference)
{
    const auto rounded = static_cast<float> (reference);
    const float magnitude = std::fabs (rounded);
    const float ulp = magnitude == 0.0f ? std::numeric_limits<float>::denorm_min()
                                        : std::nextafter (magnitude, infF) - magnitude;
    return static_cast<double> (std::fabs (static_cast<long double> (y) - reference) / static_cast<long double> (ulp));
}

bool sameBitsF (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

// The float functions the one-voice loops use in place of the C library's.
struct FloatFunction
{
    const char* name;
    lanemaths::FloatFunction (*one) () noexcept;
    long double (*reference) (long double);
    float (*scalar) (float);
    float denseTo;
    bool saturates;
};

const FloatFunction floatFunctions[] = {
    { "tanhf", &lanemaths::tanhFloatFunction, [] (long double x) { return tanhl (x); }, [] (float x) { return std::tanh (x); }, 12.0f, true },
    { "sinf", &lanemaths::sinFloatFunction, [] (long double x) { return sinl (x); }, [] (float x) { return std::sin (x); }, 64.0f, false },
};

void PrintTo (const FloatFunction& f, std::ostream* os) { *os << f.name; }

// Steps of 2^-12 (every float exponent down to 2^-12 crossed densely), then
// three points per binary exponent over the whole float range, both signs.
std::vector<float> floatGrid (float denseTo)
{
    std::vector<float> grid;
    for (float x = 0.0f; x <= denseTo; x += 1.0f / 4096.0f)
    {
        grid.push_back (x);
        grid.push_back (-x);
    }
    for (int e = -149; e <= 126; ++e)
        for (float m : { 1.0f, 1.37f, 1.83f })
        {
            const float x = std::ldexp (m, e);
            grid.push_back (x);
            grid.push_back (-x);
        }
    return grid;
}

class LaneMathsFloatTest : public ::testing::TestWithParam<FloatFunction>
{
protected:
    void TearDown() override { simd::forceTarget (0); }
};
} // namespace

TEST_P (LaneMathsFloatTest, IsWithinOneUlpOnEveryTarget)
{
    const auto& f = GetParam();
    const auto x = floatGrid (f.denseTo);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        const auto one = f.one();
        double worst = 0.0;
        float worstAt = 0.0f;
        for (const float v : x)
        {
            const double error = ulpErrorF (one (v), f.reference (static_cast<long double> (v)));
            if (error > worst)
            {
                worst = error;
                worstAt = v;
            }
        }
        EXPECT_LE (worst, 1.0) << "worst at " << f.name << " (" << worstAt << ")";
    }
}

TEST_P (LaneMathsFloatTest, EdgesMatchTheScalarFunction)
{
    const auto& f = GetParam();
    const float edges[] = { 0.0f,   -0.0f,   std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                            1.0e-40f, std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(), 1.0e-20f, -1.0e-20f,
                            10.0f,  -10.0f,  40.0f, 1.0e30f, -1.0e30f, infF, -infF };
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        const auto one = f.one();
        for (const float v : edges)
        {
            const float expected = f.scalar (v);
            const float y = one (v);
            if (std::isnan (expected))
            {
                EXPECT_TRUE (std::isnan (y)) << f.name << " (" << v << ") = " << y;
            }
            else if (std::fabs (v) <= 1.0e-20f || (f.saturates && std::fabs (v) >= 10.0f))
            {
                EXPECT_TRUE (sameBitsF (y, expected)) << f.name << " (" << v << ") = " << y << ", scalar " << expected;
            }
        }
        EXPECT_TRUE (std::isnan (one (std::numeric_limits<float>::quiet_NaN())));
        EXPECT_TRUE (std::isnan (one (-std::numeric_limits<float>::quiet_NaN())));
    }
}

INSTANTIATE_TEST_SUITE_P (FloatFunctions, LaneMathsFloatTest, ::testing::ValuesIn (floatFunctions),
                          [] (const auto& info) { return std::string (info.param.name); });

// The two-channel form of tanhf: both values within 1 ulp on every target,
// whatever sits beside them, and the scalar edges (exact at zero and tiny
// values, +-1 for large ones, NaN for NaN).
TEST (LaneMathsFloatPair, TanhOfBothValuesIsWithinOneUlpWithTheScalarEdges)
{
    auto x = floatGrid (12.0f);
    const float edges[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-20f, 10.0f, -40.0f, 1.0e30f, infF, -infF };
    x.insert (x.end(), std::begin (edges), std::end (edges));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        const auto pair = lanemaths::tanhFloatPairFunction();
        double worst = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Each value once on the left and once on the right.
            float values[2] = { x[i], x[(i + 1) % x.size()] };
            pair (values);
            float swapped[2] = { x[(i + 1) % x.size()], x[i] };
            pair (swapped);
            for (const float y : { values[0], swapped[1] })
                worst = std::max (worst, ulpErrorF (y, tanhl (static_cast<long double> (x[i]))));
            if (std::fabs (x[i]) <= 1.0e-20f || std::fabs (x[i]) >= 10.0f)
            {
                EXPECT_TRUE (sameBitsF (values[0], std::tanh (x[i]))) << "tanhf (" << x[i] << ") = " << values[0];
                EXPECT_TRUE (sameBitsF (swapped[1], std::tanh (x[i]))) << "tanhf (" << x[i] << ") = " << swapped[1];
            }
        }
        EXPECT_LE (worst, 1.0);

        float withNaN[2] = { nan, 0.5f };
        pair (withNaN);
        EXPECT_TRUE (std::isnan (withNaN[0]));
        EXPECT_TRUE (sameBitsF (withNaN[1], lanemaths::tanhFloatFunction() (0.5f)) || ulpErrorF (withNaN[1], tanhl (0.5L)) <= 1.0);
        float nanRight[2] = { -0.25f, -nan };
        pair (nanRight);
        EXPECT_TRUE (std::isnan (nanRight[1]));
        EXPECT_LE (ulpErrorF (nanRight[0], tanhl (-0.25L)), 1.0);
    }
}
} // namespace lane_maths_test
