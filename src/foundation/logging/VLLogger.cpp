/*
 * Turns log calls into lines of a file and of an in-memory list. On the message thread log() opens
 * a file if needed, drains the queue and then writes its own line; elsewhere it just queues, and
 * WriteTimer drains later. One re-entrant lock guards the file, the recent lines and the consumer
 * side of the queue, while fileOpen is atomic so that getInstance() can test it without locking.
 * Closing a file leaves the logger, its timer and its recent lines in place.
 */
#include "foundation/logging/VLLogger.h"

#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogFiles.h"

#include <mutex>

namespace
{
constexpr const char* welcomeMessage = "Vellichordium 1.23.5";
constexpr int writeIntervalMs = 50;

// Constant-initialised and trivially destroyed: usable from static constructors and at exit.
std::mutex instanceMutex;
std::atomic<VLLogger*> instance { nullptr };

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==============================================================================
class VLLogger::WriteTimer : private juce::Timer,
                             private juce::DeletedAtShutdown
{
public:
    explicit WriteTimer (VLLogger& loggerToServe) : owner (loggerToServe)
    {
        startTimer (writeIntervalMs);
    }

    // Runs at JUCE's shutdown or from the logger's destructor. Clearing the owner's pointer
    // prevents a second delete and lets ensureWriteTimer() make a new timer.
    ~WriteTimer() override
    {
        stopTimer();
        owner.writeTimer = nullptr;
    }

private:
    void timerCallback() override { owner.writeQueuedLinesFromTimer(); }

    VLLogger& owner;
};

//==============================================================================
VLLogger* VLLogger::getInstance()
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished object without taking the mutex.
    auto* logger = instance.load (std::memory_order_acquire);

    if (logger == nullptr)
    {
        const std::lock_guard<std::mutex> guard (instanceMutex);
        // Another thread may have created the logger while this one waited for the mutex.
        logger = instance.load (std::memory_order_acquire);

        if (logger == nullptr)
        {
            // Never freed: callers may keep the pointer, and threads may still log at exit.
            logger = new VLLogger (makeSystemEnvironment());
            instance.store (logger, std::memory_order_release);
        }
    }

    if (isMessageThread() && ! logger->fileOpen.load (std::memory_order_acquire))
        logger->openFileIfNeeded();

    return logger;
}

void VLLogger::deleteInstance()
{
    if (auto* logger = instance.load (std::memory_order_acquire))
        logger->closeFile();
}

VLLogger::Environment VLLogger::makeSystemEnvironment()
{
    // nextInt gives 0 to 99997, so the number runs from 1 to 99998 and fits the five digits of the
    // file name.
    return { [] { return getUserApplicationDataFolder(); },
             [] { return juce::Time::getCurrentTime(); },
             [] { return juce::Random::getSystemRandom().nextInt (99998) + 1; } };
}

VLLogger::VLLogger (Environment environmentToUse)
    : environment (std::move (environmentToUse))
{
}

VLLogger::~VLLogger()
{
    closeFile();

    jassert (writeTimer == nullptr || isMessageThread());
    delete writeTimer;
}

//==============================================================================
void VLLogger::log (int level, const juce::String& message)
{
    if (level < logLevel.load (std::memory_order_relaxed))
        return;

    if (! isMessageThread())
    {
        // The time is taken now because the line is written later. The result can be ignored: the
        // queue counts a drop itself, and writeQueuedLines() reports it.
        pendingLines.push (environment.currentTime().toMilliseconds(), message);
        return;
    }

    ensureWriteTimer();

    // The lock must be re-entrant: openFileIfNeeded() takes it again, and its clean-up calls back
    // into log().
    const juce::ScopedLock sl (lock);
    openFileIfNeeded();
    writeQueuedLines();
    writeLine (environment.currentTime(), message);
}

juce::File VLLogger::getLogFolder() const
{
    return environment.applicationDataFolder().getChildFile (VLLogFiles::folderName);
}

juce::File VLLogger::getLogFile() const
{
    const juce::ScopedLock sl (lock);
    return fileLogger != nullptr ? logFile : juce::File();
}

juce::String VLLogger::getLogText()
{
    if (isMessageThread())
    {
        const juce::ScopedLock sl (lock);

        if (fileOpen.load (std::memory_order_relaxed))
            writeQueuedLines();
    }

    // Read after the lock above is released, so loading a long file does not hold up other users
    // of the logger.
    const auto file = getLogFile();
    return file.existsAsFile() ? file.loadFileAsString() : juce::String();
}

juce::StringArray VLLogger::getRecentLines()
{
    const juce::ScopedLock sl (lock);

    if (isMessageThread() && fileOpen.load (std::memory_order_relaxed))
        writeQueuedLines();

    juce::StringArray lines;
    lines.ensureStorageAllocated ((int) recentLines.size());

    for (const auto& line : recentLines)
        lines.add (line);

    return lines;
}

juce::uint64 VLLogger::getNumWrittenLines() const
{
    const juce::ScopedLock sl (lock);
    return writtenLines;
}

//==============================================================================
void VLLogger::openFileIfNeeded()
{
    jassert (isMessageThread());
    ensureWriteTimer();

    const juce::ScopedLock sl (lock);

    // Also set when the file could not be created, so an unwritable folder is not tried again for
    // every line; closeFile() clears it.
    if (fileOpen.load (std::memory_order_relaxed))
        return;

    const auto now = environment.currentTime();
    const auto folder = getLogFolder();
    const auto file = folder.getChildFile (VLLogFiles::makeFileName (environment.nextFileNumber(), now))
                            .getNonexistentSibling();

    // An unwritable folder leaves logging to the file off for this run; the lines still
    // reach the in-memory list.
    if (folder.createDirectory().wasOk() && file.create().wasOk())
    {
        logFile = file;
        // The -1 turns off FileLogger's trimming of an existing file at opening.
        fileLogger = std::make_unique<juce::FileLogger> (file, welcomeMessage, -1);
    }

    // Set before the clean-up, whose own lines come back through log().
    fileOpen.store (true, std::memory_order_release);

    // These lines have level 100, so at the starting threshold of 300 they are discarded. After a
    // failed creation logFile is empty, and no file is spared.
    VLLogFiles::deleteOldLogFiles (folder, now, logFile, [this] (const juce::String& line)
    {
        log (debugLevel, line);
    });
}

void VLLogger::closeFile()
{
    const juce::ScopedLock sl (lock);

    if (! fileOpen.load (std::memory_order_relaxed))
        return;

    // Must come before the reset, or the queued lines would reach the in-memory list but not the
    // file.
    writeQueuedLines();
    fileLogger.reset();
    logFile = juce::File();
    fileOpen.store (false, std::memory_order_release);
}

void VLLogger::writeQueuedLines()
{
    juce::int64 timeMs = 0;
    juce::String message;

    // At most one queue's worth per call, so that busy threads cannot keep the message thread here.
    for (int i = 0; i < VLLogLineQueue::capacity && pendingLines.pop (timeMs, message); ++i)
        writeLine (juce::Time (timeMs), message);

    // Taking the count resets it, so a loss is reported once.
    if (const auto dropped = pendingLines.takeDroppedCount(); dropped > 0)
        writeLine (environment.currentTime(),
                   "VLLogger: " + juce::String (dropped) + " lines logged off the message thread were lost (queue full).");
}

void VLLogger::writeLine (juce::Time time, const juce::String& message)
{
    const auto line = VLLogFiles::formatLine (time, message);

    if (fileLogger != nullptr)
        fileLogger->logMessage (line);

    recentLines.push_front (line);
    ++writtenLines;

    // One line is added per call, so removing one from the back, the oldest, is enough to hold the
    // limit. writtenLines keeps counting past it.
    if (recentLines.size() > (size_t) maxRecentLines)
        recentLines.pop_back();
}

void VLLogger::ensureWriteTimer()
{
    jassert (isMessageThread());

    if (writeTimer == nullptr)
        writeTimer = new WriteTimer (*this);
}

void VLLogger::writeQueuedLinesFromTimer()
{
    const juce::ScopedLock sl (lock);

    // The timer keeps ticking after closeFile(); without this test an idle tick would open a new
    // file within about 50 ms.
    if (! pendingLines.hasLines())
        return;

    openFileIfNeeded();
    writeQueuedLines();
}
