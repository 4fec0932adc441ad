#pragma once

#include <functional>
#include <optional>

// For inputs that may hang or crash the code under test: the body runs in a
// forked child, which exits with the body's result.
namespace testsupport
{
// The child's wait status (for WIFEXITED / WEXITSTATUS), or nothing when it
// was still running after timeoutMs and had to be killed.
std::optional<int> runInChild (const std::function<int()>& body, int timeoutMs);
} // namespace testsupport
