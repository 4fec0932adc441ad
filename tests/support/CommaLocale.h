#pragma once

#include <string>

// A locale whose decimal point is a comma, made by the test itself: glibc's
// localedef compiles the German definition into a folder of the process's
// own and LOCPATH points the C library at it, so no machine needs the
// locale installed. Made once per process; a failure to make it fails the
// test that asked (a test that needs it must not skip).
namespace testsupport
{
// The name to give setlocale or newlocale, or empty with `error` telling why.
std::string commaLocaleName (std::string& error);

// Switches the numbers (LC_NUMERIC) of the process to the comma locale while
// it lives, and back.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();

    bool active() const noexcept { return ! previous.empty(); }
    const std::string& error() const noexcept { return problem; }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

private:
    std::string previous, problem;
};

} // namespace testsupport
