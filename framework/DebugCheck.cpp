/*
 * Sends failed debug checks to a handler that can be swapped at run time; the default prints the
 * check and aborts.
 */
#include "framework/DebugCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zekdebug
{
namespace
{
void defaultHandler (const char* check, const char* file, int line)
{
    std::fprintf (stderr, "debug check failed: %s (%s:%d)\n", check, file, line);
    std::abort();
}

std::atomic<FailureHandler> currentHandler { &defaultHandler };
} // namespace

FailureHandler setFailureHandler (FailureHandler handler) noexcept
{
    // Null installs the default, so reportFailure never loads a null handler.
    return currentHandler.exchange (handler != nullptr ? handler : &defaultHandler);
}

void reportFailure (const char* check, const char* file, int line) noexcept
{
    currentHandler.load() (check, file, line);
}
} // namespace zekdebug
