#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
// The German numbers in the Latin-1 character set: only the numbers matter
// here, and the smaller character set compiles in a third of the time.
constexpr const char* localeName = "de_DE.ISO-8859-1";

struct Made
{
    std::string folder, error;
};

Made make()
{
    Made made;
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/orvane-locale-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        made.error = "cannot create a folder for the locale";
        return made;
    }

    // localedef writes warnings about the definition to stdout and stderr;
    // -c makes them no failure. Its output stays out of the test's.
    const std::string output = pattern + "/" + localeName;
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::freopen ("/dev/null", "w", stdout);
        std::freopen ("/dev/null", "w", stderr);
        ::execlp ("localedef", "localedef", "-c", "-i", "de_DE", "-f", "ISO-8859-1", output.c_str(), (char*) nullptr);
        ::_exit (127);
    }
    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) > 1
        || ! std::filesystem::exists (output + "/LC_NUMERIC"))
    {
        made.error = "localedef could not make " + std::string (localeName) + " (scripts/deps.sh installs \"locales\")";
        return made;
    }

    // The folder goes with the process.
    static std::string toRemove;
    toRemove = pattern;
    std::atexit ([] { std::error_code e; std::filesystem::remove_all (toRemove, e); });
    made.folder = pattern;
    return made;
}
} // namespace

std::string commaLocaleName (std::string& error)
{
    static std::once_flag once;
    static Made made;
    std::call_once (once, [] {
        made = make();
        if (made.error.empty())
            ::setenv ("LOCPATH", made.folder.c_str(), 1);
    });
    error = made.error;
    return made.error.empty() ? localeName : std::string();
}

ScopedCommaLocale::ScopedCommaLocale()
{
    const auto name = commaLocaleName (problem);
    if (name.empty())
        return;
    const std::string before = std::setlocale (LC_NUMERIC, nullptr);
    if (std::setlocale (LC_NUMERIC, name.c_str()) == nullptr)
    {
        problem = "setlocale refuses " + name;
        return;
    }
    if (std::localeconv()->decimal_point[0] != ',')
    {
        std::setlocale (LC_NUMERIC, before.c_str());
        problem = name + " has no decimal comma";
        return;
    }
    previous = before;
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    if (! previous.empty())
        std::setlocale (LC_NUMERIC, previous.c_str());
}
} // namespace testsupport
