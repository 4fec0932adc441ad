#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

// Readable names for parameterised cases, so a failing case names its row.
// Every INSTANTIATE_TEST_SUITE_P gives a name generator; for rows with a
// `name` member it is RowName:
//   INSTANTIATE_TEST_SUITE_P (Table, Suite, ::testing::ValuesIn (rows), testsupport::RowName());
// (a suite named by index is reported by a failing ctest test).
namespace testsupport
{
// A text as a test name: letters and digits kept, every run of anything else
// one underscore, a sign before a number spelled ("saw 5 kHz" gives
// saw_5_kHz, "x -1.5" gives x_minus_1_5).
inline std::string testName (const std::string& text)
{
    std::string name;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];
        const bool wordStart = name.empty() || name.back() == '_';
        if (std::isalnum (c))
            name += (char) c;
        else if (c == '-' && wordStart && i + 1 < text.size() && std::isdigit ((unsigned char) text[i + 1]))
            name += "minus_";
        else if (! name.empty() && name.back() != '_')
            name += '_';
    }
    while (! name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string ("empty") : name;
}

// A number for a test name: "0.25", "minus 3", "nan", "minus inf".
inline std::string numberText (double value)
{
    if (std::isnan (value))
        return "nan";
    std::string text = std::signbit (value) && value != 0.0 ? "minus " : "";
    char digits[32];
    std::snprintf (digits, sizeof (digits), "%g", std::abs (value));
    return text + digits;
}

struct RowName
{
    template <typename Row>
    std::string operator() (const ::testing::TestParamInfo<Row>& info) const
    {
        return testName (std::string (info.param.name));
    }
};
} // namespace testsupport
