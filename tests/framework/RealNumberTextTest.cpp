#include "framework/RealNumberText.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace real_number_text_test
{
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

TEST (RealNumberText, GeneralFormIsCsTwentyDigitForm)
{
    const struct
    {
        const char* what;
        double value;
        const char* expected;
    } cases[] = {
        { "one", 1.0, "1" },
        { "two", 2.0, "2" },
        { "one and a half", 1.5, "1.5" },
        { "float 0.6 widened", static_cast<double> (0.6f), "0.60000002384185791016" },
        { "width 1604 at base 1069.5", 1604.0 / 1069.5, "1.4997662459093035192" },
        { "width 4278 at base 1069.5", 4278.0 / 1069.5, "4" },
        { "small value in exponent form", 1e-7, "9.9999999999999995475e-08" },
        { "21 digits in exponent form", 123456789012345678901.0, "1.2345678901234568397e+20" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatRealNumberGeneral (c.value), c.expected) << c.what;
}

// A host in a decimal-comma language runs the plug-in in that locale: the
// text of a stored real must not change with it, in either direction.
TEST (RealNumberText, ThePointStaysAPointUnderADecimalCommaLocale)
{
    testsupport::ScopedCommaLocale comma;
    ASSERT_TRUE (comma.active()) << comma.error();

    EXPECT_EQ (formatRealNumberGeneral (1.5), "1.5");
    EXPECT_EQ (formatRealNumberGeneral (1e-7), "9.9999999999999995475e-08");
    EXPECT_EQ (formatRealNumber (0.5), "0.5");
    EXPECT_EQ (formatRealNumber (static_cast<double> (0.3f)), "0.30000001192092895508");
    EXPECT_EQ (formatRealNumber (-0.25, 3), "-0.25");

    bool isNumber = false;
    EXPECT_EQ (readRealNumber ("0.75", isNumber), 0.75);
    EXPECT_TRUE (isNumber);
    EXPECT_EQ (readRealNumber ("0,75", isNumber), 0.0);   // the comma ends the number, as in C
    EXPECT_TRUE (isNumber);
}

TEST (RealNumberText, AStoredRealIsReadAsItWasWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double expected;
        bool isNumber;
    } cases[] = {
        { "0.5", 0.5, true },
        { "  \t\n0.5", 0.5, true },
        { "+0.5", 0.5, true },
        { "-0.5", -0.5, true },
        { ".5", 0.5, true },
        { "5.", 5.0, true },
        { "120.0", 120.0, true },
        { "1e3", 1000.0, true },
        { "1E-2", 0.01, true },
        { "1e", 1.0, true },
        { "0.25 and more", 0.25, true },
        { "0x10", 0.0, true },
        { "0.30000001192092895508", static_cast<double> (0.3f), true },
        { "1e400", inf, true },
        { "-1e400", -inf, true },
        { "1e-400", 0.0, true },
        { "inf", inf, true },
        { "-Infinity", -inf, true },
        { "", 0.0, false },
        { "abc", 0.0, false },
        { ".", 0.0, false },
        { "--1", 0.0, false },
        { "+-1", 0.0, false },
        { "- 1", 0.0, false },
        { ",5", 0.0, false },
    };

    for (const auto& c : cases)
    {
        bool isNumber = ! c.isNumber;
        const double value = readRealNumber (c.text, isNumber);
        EXPECT_EQ (value, c.expected) << c.text;
        EXPECT_EQ (isNumber, c.isNumber) << c.text;
    }

    bool isNumber = false;
    EXPECT_TRUE (std::isnan (readRealNumber ("NaN", isNumber)));
    EXPECT_TRUE (isNumber);

    // Every digit counts: the shortest text of a double reads back to it.
    for (const double value : { 0.1, 1.0 / 3.0, 1604.0 / 1069.5, 6.02214076e23, 5e-324 })
        EXPECT_EQ (readRealNumber (formatRealNumberGeneral (value), isNumber), value) << value;
}

// "-0.0" in a stored document is 0: kept negative, a sound applied twice
// would differ from itself.
TEST (RealNumberText, LimitingAStoredRealMakesMinusZeroZero)
{
    EXPECT_FALSE (std::signbit (limitStoredReal (-0.0, 0.0, 320.0)));
    EXPECT_FALSE (std::signbit (limitStoredReal (-0.0f, 0.0f, 1.0f)));
    EXPECT_FALSE (std::signbit (limitStoredReal (-0.0, -1.0, 1.0)));
    EXPECT_FALSE (std::signbit (limitStoredReal (-1e-300, 0.0, 1.0)));
    EXPECT_EQ (limitStoredReal (-0.5, -1.0, 1.0), -0.5);
    EXPECT_EQ (limitStoredReal (2.0, 0.0, 1.0), 1.0);
    EXPECT_EQ (limitStoredReal (-2.0, 0.0, 1.0), 0.0);
    EXPECT_FALSE (std::signbit (limitStoredReal (-2.0, 0.0, 1.0)));
}
} // namespace real_number_text_test
