/*
 * Starts the program as a child process in a user's own folders and follows it to its end. The
 * constructor builds the environment and arguments, then spawns the child with its output sent to
 * a file. From then on isRunning is the centre: it collects the ended child and stores its exit
 * code and signal, and waitForExit and the destructor rely on it. Read those two values only after
 * one of these calls has seen the end.
 */
#include "VLStandaloneRun.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace vltest
{
ProgramUser::ProgramUser (const juce::File& root)
    : home (root.getChildFile ("home")),
      config (home.getChildFile (".config")),
      cache (home.getChildFile (".cache")),
      runtime (root.getChildFile ("run"))
{
    // Creating .config also creates home above it.
    for (const auto& folder : { config, cache, runtime })
        folder.createDirectory();

    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
}

juce::String ProgramUser::readLogs() const
{
    juce::String text;

    // Joins the logs of all runs in no set order, so callers should search the text and not rely
    // on sequence.
    for (const auto& file : config.getChildFile ("Vellichordium").findChildFiles (juce::File::findFiles, false, "VLLog_*.log"))
        text << file.loadFileAsString();

    return text;
}

juce::File ProgramUser::getStandaloneSettingsFile() const
{
    return config.getChildFile ("Hartwynne/Vellichordium/VellichordiumStandalone.xml");
}

StandaloneRun::StandaloneRun (const ProgramUser& user, const juce::File& workingFolder, const juce::StringArray& arguments,
                              const juce::StringArray& environmentOverrides)
{
    // Counts over all users and tests of the process, so no two runs share an output file.
    static int runNumber = 0;
    outputFile = user.home.getChildFile ("run-" + juce::String (++runNumber) + ".out");

    std::vector<std::string> environment;
    // Inherited entries with these names are dropped, so that none appears twice: "DISPLAY=:4242"
    // adds DISPLAY here, the loop over environ skips the old value and the override is appended
    // later.
    juce::StringArray replaced { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" };

    for (const auto& entry : environmentOverrides)
        replaced.add (entry.upToFirstOccurrenceOf ("=", false, false));

    for (char** entry = environ; *entry != nullptr; ++entry)
        if (! replaced.contains (juce::String (*entry).upToFirstOccurrenceOf ("=", false, false)))
            environment.emplace_back (*entry);

    environment.push_back ("HOME=" + user.home.getFullPathName().toStdString());
    environment.push_back ("XDG_CONFIG_HOME=" + user.config.getFullPathName().toStdString());
    environment.push_back ("XDG_CACHE_HOME=" + user.cache.getFullPathName().toStdString());
    environment.push_back ("XDG_DATA_HOME=" + user.home.getChildFile (".local/share").getFullPathName().toStdString());
    environment.push_back ("XDG_RUNTIME_DIR=" + user.runtime.getFullPathName().toStdString());

    for (const auto& entry : environmentOverrides)
        environment.push_back (entry.toStdString());

    std::vector<std::string> argumentStrings { VL_STANDALONE_PATH };

    for (const auto& argument : arguments)
        argumentStrings.push_back (argument.toStdString());

    // These point into the strings above, so both string vectors must be complete by now: growing
    // one would leave the pointers dangling.
    std::vector<char*> argv, envp;

    for (auto& a : argumentStrings)
        argv.push_back (a.data());

    for (auto& e : environment)
        envp.push_back (e.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    // The child performs these in order. Output 2 is made a copy of 1 only after 1 was opened on
    // the file, so both streams land there.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    if (posix_spawn (&pid, VL_STANDALONE_PATH, &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

StandaloneRun::~StandaloneRun()
{
    if (isRunning())
    {
        sendSignal (SIGKILL);
        waitForExit (10000);
    }
}

bool StandaloneRun::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);

    if (result == 0)
        return true;

    // Exit status 1 gives 1 and 0; an end by SIGKILL gives -1 and 9.
    exitCode = result == pid && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    endingSignal = result == pid && WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    // Forgets the collected process, as the system may reuse its number; later signals then do
    // nothing and started() turns false.
    pid = -1;
    return false;
}

bool StandaloneRun::waitForExit (int timeoutMs)
{
    return pollUntil ([this] { return ! isRunning(); }, timeoutMs);
}

void StandaloneRun::sendSignal (int signalNumber)
{
    if (pid > 0)
        ::kill (pid, signalNumber);
}

bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        // Tested before the deadline, so even a timeout of 0 checks once.
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (20);
    }
}
} // namespace vltest
