/*
 * Shows a folder, or the folder that holds a file, by launching xdg-open as a detached process.
 * Both entry points need an existing path and a desktop session, build the command and hand it to
 * the launcher, which resolves the program, forks twice and learns through a pipe whether exec
 * worked. True therefore means that the program started, not that a window appeared.
 */
#include "foundation/files/VLFileBrowser.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
juce::String findExecutable (const juce::String& program)
{
    if (program.isEmpty())
        return {};

    // A name with a slash is taken as a path and is not searched for in PATH.
    if (program.containsChar ('/'))
        return access (program.toRawUTF8(), X_OK) == 0 ? program : juce::String();

    const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;   // a relative entry would depend on whatever the working folder is

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

bool isEnvironmentVariableSet (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr && *value != 0;
}
} // namespace

bool hasDesktopSession()
{
    return isEnvironmentVariableSet ("DISPLAY") || isEnvironmentVariableSet ("WAYLAND_DISPLAY");
}

juce::StringArray makeFileBrowserCommand (const juce::File& fileOrFolder)
{
    if (fileOrFolder == juce::File() || ! fileOrFolder.exists())
        return {};

    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    return { "xdg-open", folder.getFullPathName() };
}

bool showFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory() || ! hasDesktopSession())
        return false;

    return startDetachedProcess (makeFileBrowserCommand (folder));
}

bool revealInFileBrowser (const juce::File& fileOrFolder)
{
    const auto command = makeFileBrowserCommand (fileOrFolder);
    return ! command.isEmpty() && hasDesktopSession() && startDetachedProcess (command);
}

bool startDetachedProcess (const juce::StringArray& arguments)
{
    // An empty list yields an empty name here, so a command that could not be built ends in false.
    const auto executable = findExecutable (arguments[0]);

    if (executable.isEmpty())
        return false;

    // Everything the children use is made before forking: between fork and exec only
    // calls that are safe in a copy of a multi-threaded process may run.
    std::vector<std::string> texts { executable.toStdString() };

    for (int i = 1; i < arguments.size(); ++i)
        texts.push_back (arguments[i].toStdString());

    std::vector<char*> argv;

    // argv points into the strings of texts, so texts must not change from here on.
    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    const int nullDevice = open ("/dev/null", O_RDWR | O_CLOEXEC);
    int execReport[2];

    if (nullDevice < 0)
        return false;

    if (pipe2 (execReport, O_CLOEXEC) != 0)
    {
        close (nullDevice);
        return false;
    }

    const auto child = fork();

    if (child == 0)
    {
        // The intermediate child only starts the program and ends, so the program
        // becomes the system's to reap.
        close (execReport[0]);
        const auto program = fork();

        if (program < 0)
        {
            const int error = errno;
            [[maybe_unused]] const auto written = write (execReport[1], &error, sizeof (error));
            _exit (1);
        }

        if (program > 0)
            _exit (0);

        // A new session detaches the program from the caller's controlling terminal.
        setsid();
        // The copies dup2 makes lack the close-on-exec flag, so the program keeps them while
        // nullDevice itself closes.
        dup2 (nullDevice, STDIN_FILENO);
        dup2 (nullDevice, STDOUT_FILENO);
        dup2 (nullDevice, STDERR_FILENO);
        execv (argv[0], argv.data());

        const int error = errno;
        [[maybe_unused]] const auto written = write (execReport[1], &error, sizeof (error));
        _exit (127);
    }

    // The parent's own write end must go, or the read below would never meet the end of the pipe.
    close (execReport[1]);
    close (nullDevice);

    if (child < 0)
    {
        close (execReport[0]);
        return false;
    }

    int status = 0;

    // Reaps the intermediate child, which exits right after its fork; a signal that interrupts the
    // wait only repeats it.
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    // The report pipe closes on a successful exec; an error number arrives when it failed.
    int execError = 0;
    ssize_t bytesRead;

    while ((bytesRead = read (execReport[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
    {
    }

    close (execReport[0]);
    // Zero bytes mean that exec closed the last write end. A failed second fork or exec sends its
    // errno, so bytesRead is sizeof (int) and the result is false.
    return bytesRead == 0;
}
