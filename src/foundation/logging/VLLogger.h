#pragma once

#include "foundation/logging/VLLogLineQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

/** The process-wide log: one file per run in the "Vellichordium" folder of the user's
    application-data folder, and the newest lines in memory for the log console.

    A line is written when its level is at least the threshold (300 at start). Lines are
    written on the message thread only. A line logged on any other thread (or before the
    message manager exists) is copied into a preallocated queue without allocating or
    locking, and the message thread writes it later, in order, with the time it was logged:
    before its own next line, and from a timer every 50 ms. When the queue is full the line
    is lost, and the next write says how many were.

    Lifetime: the object itself lives until the process ends, so a pointer from
    getInstance() never dangles. deleteInstance() only ends the current file; the next
    use on the message thread opens a new file (a new number and time, and a new clean-up
    of files more than 7 days old). This keeps one plug-in instance closing from pulling
    the logger out from under another. */
class VLLogger
{
public:
    static constexpr int debugLevel = 100;
    static constexpr int detailLevel = 200;
    static constexpr int infoLevel = 300;
    static constexpr int errorLevel = 400;

    /** How many of the newest written lines getRecentLines() keeps. */
    static constexpr int maxRecentLines = 1000;

    /** The one logger. On the message thread this also opens a log file when none is open. */
    static VLLogger* getInstance();

    /** Writes the queued lines into the current file and ends it. The logger stays usable. */
    static void deleteInstance();

    /** Writes one line when the level is at least the threshold. Safe on any thread, and
        on the audio thread: off the message thread it neither allocates nor locks. */
    void log (int level, const juce::String& message);

    void logDebug (const juce::String& message)     { log (debugLevel, message); }
    void logDetail (const juce::String& message)    { log (detailLevel, message); }
    void logInfo (const juce::String& message)      { log (infoLevel, message); }
    void logError (const juce::String& message)     { log (errorLevel, message); }

    void setLogLevel (int newLevel) noexcept        { logLevel.store (newLevel, std::memory_order_relaxed); }
    int getLogLevel() const noexcept                { return logLevel.load (std::memory_order_relaxed); }

    /** The folder that holds the log files; the next file opens in it. */
    juce::File getLogFolder() const;

    /** The current log file; empty while none is open or when it could not be created. */
    juce::File getLogFile() const;

    /** The whole current log file, or an empty text when it cannot be read. */
    juce::String getLogText();

    /** The newest written lines, newest first, at most maxRecentLines. */
    juce::StringArray getRecentLines();

    /** How many lines were written so far. Unlike getRecentLines() it writes no queued
        line, so the two asked one after the other on the message thread agree, and the
        difference of two counts says how many of the recent lines are new. */
    juce::uint64 getNumWrittenLines() const;

    ~VLLogger();

private:
    /** What a logger reads from its surroundings; tests give their own. The folder is
        asked for again at each new file: the process-wide logger outlives the instances,
        and the next file goes where the user's data folder is now. */
    struct Environment
    {
        std::function<juce::File()> applicationDataFolder;
        std::function<juce::Time()> currentTime;
        std::function<int()> nextFileNumber;
    };

    class WriteTimer;

    explicit VLLogger (Environment);
    static Environment makeSystemEnvironment();

    void openFileIfNeeded();
    void closeFile();
    void writeQueuedLines();
    void writeLine (juce::Time time, const juce::String& message);
    void ensureWriteTimer();
    void writeQueuedLinesFromTimer();

    const Environment environment;
    std::atomic<int> logLevel { infoLevel };

    juce::CriticalSection lock;
    std::unique_ptr<juce::FileLogger> fileLogger;
    juce::File logFile;
    std::atomic<bool> fileOpen { false };
    std::deque<juce::String> recentLines;
    juce::uint64 writtenLines = 0;
    VLLogLineQueue pendingLines;

    WriteTimer* writeTimer = nullptr; // message thread only; JUCE deletes it at shutdown

    friend struct VLLoggerTestAccess;

    JUCE_DECLARE_NON_COPYABLE (VLLogger)
};
