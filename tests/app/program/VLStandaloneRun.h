#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace vltest
{
/** One user's folders for runs of the program: HOME with its XDG folders, and a
    private runtime folder. */
struct ProgramUser
{
    explicit ProgramUser (const juce::File& root);

    juce::File home, config, cache, runtime;

    /** Every line the program's runs have logged so far. */
    juce::String readLogs() const;

    juce::File getStandaloneSettingsFile() const;
    juce::File getSocketFile() const { return runtime.getChildFile ("Vellichordium.socket"); }
};

/** The built standalone program started in a folder with arguments, as that user; its
    output goes to a file. Each "NAME=value" of environmentOverrides replaces that variable.
    A run still going when the object ends is killed. */
class StandaloneRun
{
public:
    StandaloneRun (const ProgramUser& user, const juce::File& workingFolder, const juce::StringArray& arguments,
                   const juce::StringArray& environmentOverrides = {});
    ~StandaloneRun();

    bool started() const noexcept { return pid > 0; }

    /** Polls until the program has ended; true when it did within the time. */
    bool waitForExit (int timeoutMs);

    /** The exit status after waitForExit; -1 for a signal. */
    int getExitCode() const noexcept { return exitCode; }

    /** The signal that ended the run, 0 when it exited by itself (or runs still). */
    int getEndingSignal() const noexcept { return endingSignal; }

    bool isRunning();
    void sendSignal (int signalNumber);
    juce::String getOutput() const { return outputFile.loadFileAsString(); }

private:
    pid_t pid = -1;
    int exitCode = -1;
    int endingSignal = 0;
    juce::File outputFile;
};

/** Polls the condition every 20 ms until it holds or the time has passed. */
bool pollUntil (const std::function<bool()>& condition, int timeoutMs);
} // namespace vltest
