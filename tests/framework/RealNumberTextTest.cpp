#include "framework/RealNumberText.h"

#include <gtest/gtest.h>

#include <limits>

TEST (RealNumberText, FixedDecimalsWithTrailingZerosCutToOne)
{
    const struct
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        { 0.5, 20, "0.5" },
        { 1.0, 20, "1.0" },
        { 0.0, 20, "0.0" },
        { -0.0, 20, "0.0" },
        { -0.5, 20, "-0.5" },
        { 120.0, 20, "120.0" },
        { static_cast<double> (0.3f), 20, "0.30000001192092895508" },
        { static_cast<double> (0.1f), 20, "0.10000000149011611938" },
        { static_cast<double> (0.0001221f), 20, "0.00012209999840706587" },
        { 1.0e-22, 20, "0.0" },
        { -1.0e-22, 20, "0.0" },
        { 0.25, 3, "0.25" },
        { 0.2506, 3, "0.251" },
        { 1.0, 3, "1.0" },
        { 1.0e20, 1, "100000000000000000000.0" },
        { std::numeric_limits<double>::quiet_NaN(), 20, "nan" },
        { -std::numeric_limits<double>::infinity(), 20, "-inf" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatRealNumber (c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;

    // The largest double has 309 integer digits: all of them are written.
    EXPECT_EQ (formatRealNumber (std::numeric_limits<double>::max()).length(), 311);
}
