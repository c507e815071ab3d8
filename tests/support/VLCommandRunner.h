#pragma once

#include <juce_core/juce_core.h>

namespace vltest
{
/** How a program run from a test ended. */
struct CommandOutcome
{
    /** The program's exit status; -1 when it could not start, was stopped by a signal
        (a crash, a sanitizer's abort) or ran past the time allowed. */
    int exitCode = -1;

    /** What it wrote to the streams asked for, followed by one line in brackets when it
        did not exit by itself: assertion messages then say why. */
    juce::String output;
};

enum class CapturedStreams
{
    standardError,     // standard output is thrown away
    outputAndError
};

/** Runs the program (command[0], a path) with the arguments after it, waits for it at
    most timeoutMs and collects what it printed.

    Unlike juce::ChildProcess, whose exit code reads 0 for a program a signal stopped,
    a crash never passes for success here. */
CommandOutcome runCommand (const juce::StringArray& command, CapturedStreams streams = CapturedStreams::standardError,
                           int timeoutMs = 60000);
} // namespace vltest
