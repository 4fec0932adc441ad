#include "gui/framework/AlphaByte.h"

#include <gtest/gtest.h>

#include <limits>

namespace alpha_byte_test
{
namespace
{
struct AlphaCase
{
    const char* name;
    float alpha;
    int expected;
};

class AlphaByteTable : public ::testing::TestWithParam<AlphaCase> {};

TEST_P (AlphaByteTable, TruncatesIntoTheByteRange)
{
    EXPECT_EQ (alphaByte (GetParam().alpha), GetParam().expected);
}

constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (Values, AlphaByteTable, ::testing::Values (
    AlphaCase { "point7", 0.7f, 179 },   // JUCE's withAlpha (float) gives 178
    AlphaCase { "point4", 0.4f, 102 },
    AlphaCase { "point1", 0.1f, 25 },    // JUCE's withAlpha (float) gives 26
    AlphaCase { "point3", 0.3f, 76 },
    AlphaCase { "point315", 0.315f, 80 },
    AlphaCase { "point215", 0.215f, 55 },
    AlphaCase { "half", 0.5f, 127 },
    AlphaCase { "one", 1.0f, 255 },
    AlphaCase { "zero", 0.0f, 0 },
    AlphaCase { "nan", std::numeric_limits<float>::quiet_NaN(), 0 },
    AlphaCase { "plus_inf", inf, 255 },
    AlphaCase { "minus_inf", -inf, 0 },
    AlphaCase { "below_zero", -0.1f, 0 },
    AlphaCase { "above_one", 1.2f, 255 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The combo box and the label compute their alphas in double and hand them on
// as float (module alpha x 0.6 + 0.1 at alphas 1, 0.5 and 0).
TEST (AlphaByte, FadeAlphasComputedInDoubleThenFloat)
{
    const struct { double moduleAlpha; int expected; } cases[] { { 1.0, 179 }, { 0.5, 102 }, { 0.0, 25 } };
    for (const auto& c : cases)
        EXPECT_EQ (alphaByte ((float) (c.moduleAlpha * 0.6 + 0.1)), c.expected) << c.moduleAlpha;
}
}
} // namespace alpha_byte_test
