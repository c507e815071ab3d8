/*
 * Starts a program with posix_spawn, gathers its output through a pipe and turns the way it ended
 * into an exit code or a bracketed note. runCommand first drains the pipe with readUntilClosed,
 * then polls waitpid, both against one deadline. Draining comes first because a program that fills
 * the pipe would block and not exit. A program still running at the deadline is killed and reaped
 * before the call returns.
 */
#include "VLCommandRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace vltest
{
namespace
{
/** Closes the descriptor on every way out. */
struct Descriptor
{
    // reset() puts -1 back here, so an early close followed by destruction closes the descriptor
    // once.
    int fd = -1;
    ~Descriptor() { reset(); }
    void reset() { if (fd >= 0) ::close (fd); fd = -1; }
};

/** Reads the pipe until the program closes it or the deadline passes; false on the deadline. */
bool readUntilClosed (int fd, juce::MemoryOutputStream& output, juce::uint32 deadline)
{
    char buffer[4096];

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        pollfd pending { fd, POLLIN, 0 };
        const auto ready = ::poll (&pending, 1, (int) (deadline - now));

        if (ready < 0 && errno == EINTR)
            continue;

        // Zero means poll timed out and gives false. A poll error gives true, so the caller goes
        // on to waitpid instead of killing the program.
        if (ready <= 0)
            return ready < 0;

        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return true;

        output.write (buffer, (size_t) got);
    }
}
} // namespace

CommandOutcome runCommand (const juce::StringArray& command, CapturedStreams streams, int timeoutMs)
{
    CommandOutcome outcome;

    if (command.isEmpty())
    {
        outcome.output = "[no program to run]";
        return outcome;
    }

    int pipeEnds[2];

    // O_CLOEXEC keeps these two descriptors out of the started program; the copies dup2 makes
    // below lack the flag and stay open there.
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        outcome.output = "[cannot make a pipe]";
        return outcome;
    }

    Descriptor readEnd { pipeEnds[0] }, writeEnd { pipeEnds[1] };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, writeEnd.fd, STDERR_FILENO);

    if (streams == CapturedStreams::outputAndError)
        posix_spawn_file_actions_adddup2 (&actions, writeEnd.fd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    // argv points into these strings, so they must outlive the spawn.
    std::vector<juce::String> texts (command.begin(), command.end());
    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (const_cast<char*> (text.toRawUTF8()));

    argv.push_back (nullptr);

    pid_t child = 0;
    const auto spawnError = ::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The pipe reports its end only once every write end is closed: with this one open, the read
    // would last until the deadline.
    writeEnd.reset();

    if (spawnError != 0)
    {
        outcome.output = "[cannot start " + command[0] + ": " + juce::String (std::strerror (spawnError)) + "]";
        return outcome;
    }

    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto finishedInTime = readUntilClosed (readEnd.fd, output, deadline);
    int status = 0;
    pid_t waited = 0;

    // A program may close its streams before it ends: wait for it under the same deadline.
    while (finishedInTime && (waited = ::waitpid (child, &status, WNOHANG)) == 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            finishedInTime = false;
        else
            juce::Thread::sleep (2);
    }

    if (! finishedInTime)
    {
        ::kill (child, SIGKILL);

        while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    }

    outcome.output = output.toUTF8();

    // status means something only if waitpid delivered it, so a failed wait is ruled out before
    // decoding. Only the last branch replaces the -1 in exitCode.
    if (finishedInTime && waited < 0)
        outcome.output << "\n[lost track of it]";
    else if (! finishedInTime)
        outcome.output << "\n[ran longer than " << timeoutMs << " ms and was stopped]";
    else if (WIFSIGNALED (status))
        outcome.output << "\n[stopped by signal " << WTERMSIG (status) << "]";
    else if (WIFEXITED (status))
        outcome.exitCode = WEXITSTATUS (status);

    return outcome;
}
} // namespace vltest
