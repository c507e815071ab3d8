#pragma once

#include <exception>
#include <string>

namespace Tunings
{
/** What the scale and keyboard-mapping readers throw. The message is shown to the
    player or logged, so it says what was wrong and, where it can, on which line. */
class TuningError : public std::exception
{
public:
    explicit TuningError (std::string messageToUse) : message (std::move (messageToUse)) {}

    const char* what() const noexcept override          { return message.c_str(); }

    /** The whole message, even where it holds a NUL (a mapping line's bad character). */
    const std::string& getMessage() const noexcept      { return message; }

private:
    std::string message;
};
} // namespace Tunings
