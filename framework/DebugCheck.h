#pragma once

// Checks of caller contracts that cost too much to keep in release builds
// (unchecked port indexes, configuration indexes, connection edits made
// without the engine lock). They are on in debug builds and in the sanitizer
// build, where a failure reports through a replaceable handler (the default
// prints the check and aborts), so tests can observe a failed check.
#if ! defined (ZEK_DEBUG_CHECKS)
 #if ! defined (NDEBUG) || defined (__SANITIZE_ADDRESS__)
  #define ZEK_DEBUG_CHECKS 1
 #else
  #define ZEK_DEBUG_CHECKS 0
 #endif
#endif

namespace zekdebug
{
using FailureHandler = void (*) (const char* check, const char* file, int line);

// Installs a handler for failed checks and returns the previous one; null
// restores the default.
FailureHandler setFailureHandler (FailureHandler handler) noexcept;

void reportFailure (const char* check, const char* file, int line) noexcept;
} // namespace zekdebug

#if ZEK_DEBUG_CHECKS
 #define ZEK_DEBUG_CHECK(condition) \
    do { if (! (condition)) ::zekdebug::reportFailure (#condition, __FILE__, __LINE__); } while (false)
#else
 #define ZEK_DEBUG_CHECK(condition) do { } while (false)
#endif
