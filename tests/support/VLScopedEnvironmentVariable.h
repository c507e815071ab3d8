#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vltest
{
/** Sets (or, with nullptr, unsets) an environment variable for the object's
    lifetime and restores the previous state afterwards. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const char* previous = std::getenv (variableName))
            oldValue = previous;

        if (value != nullptr)
            setenv (variableName, value, 1);
        else
            unsetenv (variableName);
    }

    ~ScopedEnvironmentVariable()
    {
        if (oldValue)
            setenv (name.c_str(), oldValue->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> oldValue;
};
} // namespace vltest
