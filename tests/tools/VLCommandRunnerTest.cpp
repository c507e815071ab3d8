#include "support/VLCommandRunner.h"

#include <gtest/gtest.h>

// The tools' command-line tests read success from the exit status: a program that a
// signal stopped (a crash, a sanitizer's abort) or that hangs must never pass for one.
TEST (VLCommandRunner, OnlyAProgramThatExitsByItselfHasAnExitStatus)
{
    struct Case
    {
        juce::StringArray command;
        int timeoutMs;
        int exitCode;
        const char* printed;
    };

    const Case cases[] = {
        { { "/bin/sh", "-c", "echo said >&2; exit 3" }, 10000, 3, "said" },
        { { "/bin/sh", "-c", "echo out; exit 0" }, 10000, 0, "" },
        { { "/bin/sh", "-c", "kill -ABRT $$" }, 10000, -1, "[stopped by signal 6]" },
        { { "/bin/sh", "-c", "exec 2>&-; sleep 30" }, 300, -1, "[ran longer than 300 ms and was stopped]" },
        { { "/bin/sh", "-c", "sleep 30" }, 300, -1, "[ran longer than 300 ms and was stopped]" },
        { { "/nonexistent/program" }, 10000, -1, "[cannot start /nonexistent/program" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = vltest::runCommand (c.command, vltest::CapturedStreams::standardError, c.timeoutMs);
        EXPECT_EQ (outcome.exitCode, c.exitCode) << c.command.joinIntoString (" ") << "\n" << outcome.output;
        EXPECT_TRUE (outcome.output.contains (c.printed)) << c.command.joinIntoString (" ") << "\n" << outcome.output;
    }

    // Standard output is collected only when asked for.
    EXPECT_EQ (vltest::runCommand ({ "/bin/sh", "-c", "echo out" }, vltest::CapturedStreams::outputAndError).output.trim(), "out");
}
