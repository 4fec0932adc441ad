/*
 * Checks that formatRealNumber and formatRealNumberGeneral turn doubles into the texts in each
 * table. The fixed form trims trailing zeros but keeps one decimal. The general form gives up to
 * twenty significant digits and switches to exponent form for values such as 1e-7. Both must write
 * a point even when the C numeric locale uses a comma. Each table loop tags a failure with the
 * input that caused it.
 */
#include "framework/RealNumberText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace real_number_text_test
{
// Values are rounded to `decimals` places and then trimmed: 0.2506 at 3 gives 0.251, and 0.25 at 3
// stays 0.25. A value that rounds to zero loses its sign, so -0.0 and -1e-22 both print "0.0".
// Widened floats show their binary value to the full twenty places.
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

// Whole results carry no point: 4278 / 1069.5 is exactly 4 and prints "4". The 21-digit integer
// and 1e-7 switch to exponent form with a signed two-digit exponent.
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

// A locale of its own with a decimal comma, made from the system's locale
// sources into a temporary folder, so the test runs on every machine
// (scripts/deps.sh installs the sources).
TEST (RealNumberText, BothFormsKeepThePointUnderADecimalCommaLocale)
{
    // The locale directory is named after the locale so that setlocale can find it under LOCPATH.
    // The localedef output is kept for the failure message if no directory appears.
    testsupport::TempFolder folder;
    const auto made = folder / "de_DE.ISO-8859-1";
    juce::ChildProcess localedef;
    ASSERT_TRUE (localedef.start (juce::StringArray { "localedef", "-c", "-i", "de_DE", "-f", "ISO-8859-1",
                                                      made.getFullPathName() }));
    const auto output = localedef.readAllProcessOutput();
    ASSERT_TRUE (localedef.waitForProcessToFinish (60000));
    ASSERT_TRUE (made.isDirectory()) << output;

    // LOCPATH is saved as optional so that an unset variable is unset again rather than set empty.
    // The setlocale result is copied into a std::string because a later setlocale call may
    // overwrite the buffer it returns.
    const char* previousPath = std::getenv ("LOCPATH");
    const std::optional<std::string> restorePath = previousPath != nullptr ? std::optional<std::string> (previousPath)
                                                                           : std::nullopt;
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    ::setenv ("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
    // The lookup runs after LOCPATH names the temporary folder, so "de_DE.ISO-8859-1" resolves to
    // the locale built above.
    const bool found = std::setlocale (LC_NUMERIC, "de_DE.ISO-8859-1") != nullptr;
    const char decimalPoint = found ? std::localeconv()->decimal_point[0] : '?';
    const auto written = formatRealNumberGeneral (1.5);
    const auto fixed = formatRealNumber (-0.25, 3);
    // Both settings are restored before any ASSERT. A failing ASSERT returns from the test and
    // would otherwise leave the comma locale and LOCPATH in place for later tests.
    std::setlocale (LC_NUMERIC, previous.c_str());
    if (restorePath)
        ::setenv ("LOCPATH", restorePath->c_str(), 1);
    else
        ::unsetenv ("LOCPATH");

    // A ',' decimal point proves the locale really took effect, so the point in the two texts is
    // not just the default.
    ASSERT_TRUE (found);
    ASSERT_EQ (decimalPoint, ',');
    EXPECT_EQ (written, "1.5");
    EXPECT_EQ (fixed, "-0.25");
}
} // namespace real_number_text_test
