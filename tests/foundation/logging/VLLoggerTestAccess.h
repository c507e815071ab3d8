#pragma once

#include <foundation/logging/VLLogger.h>

#include <atomic>
#include <memory>

/** Builds loggers with their own folder, clock and file number, apart from the process-wide one. */
struct VLLoggerTestAccess
{
    /** The clock that test loggers read; tests move it by hand. Safe to read from any thread. */
    struct Clock
    {
        std::atomic<juce::int64> nowMs { juce::Time::getCurrentTime().toMilliseconds() };

        void set (juce::Time t) { nowMs.store (t.toMilliseconds()); }
        juce::Time now() const  { return juce::Time (nowMs.load()); }
    };

    static std::unique_ptr<VLLogger> make (const juce::File& applicationDataFolder,
                                           std::shared_ptr<Clock> clock,
                                           int fileNumber)
    {
        VLLogger::Environment environment { [applicationDataFolder] { return applicationDataFolder; },
                                            [clock] { return clock->now(); },
                                            [fileNumber] { return fileNumber; } };
        return std::unique_ptr<VLLogger> (new VLLogger (std::move (environment)));
    }

    /** What getInstance() does for the process-wide logger on the message thread. */
    static void openFile (VLLogger& logger) { logger.openFileIfNeeded(); }

    static void closeFile (VLLogger& logger) { logger.closeFile(); }
};
