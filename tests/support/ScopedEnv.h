/*
 * Changes one environment variable for a scope: the constructor keeps any earlier value and then
 * sets or unsets the variable, and the destructor restores that value, or unsets the variable if
 * it had none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport
{
// Sets an environment variable for the life of the object (nullptr unsets).
class ScopedEnv
{
public:
    ScopedEnv (const char* variable, const char* value) : name (variable)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnv()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    // Kept as given, so the text of the name must outlive the object.
    const char* name;
    std::optional<std::string> previous;
};
} // namespace testsupport
