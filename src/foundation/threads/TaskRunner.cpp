/*
 * Passes jobs from any calling thread to one worker through a queue guarded by queueLock.
 * addTask() appends and wakes the worker, whose loop in run() pops a job and executes it with the
 * lock released, so a running job may itself add more. Stopping sets the exit flag, waits for the
 * worker and then empties the queue.
 */
#include "foundation/threads/TaskRunner.h"

#include "foundation/logging/VLLogger.h"

TaskRunner::TaskRunner (const juce::String& name)
    : juce::Thread (name)
{
}

TaskRunner::~TaskRunner()
{
    stopAndClear (destructorTimeoutMs);
}

void TaskRunner::addTask (Task task)
{
    {
        const juce::ScopedLock sl (queueLock);
        queue.push_back (std::make_unique<Task> (std::move (task)));
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);

    // The wake-up stays set until a wait consumes it, so a job added just after the worker found
    // the queue empty, but before it sleeps, is still picked up at once.
    notify();
}

std::unique_ptr<TaskRunner::Task> TaskRunner::popNextTask()
{
    const juce::ScopedLock sl (queueLock);

    if (queue.empty())
        return {};

    // Ownership moves to the caller before the erase, which then destroys only an empty pointer.
    auto task = std::move (queue.front());
    queue.erase (queue.begin());
    return task;
}

void TaskRunner::stopAndClear (int timeoutMs)
{
    if (getCurrentThreadId() == getThreadId())
        signalThreadShouldExit(); // a job cannot wait for its own thread; the loop ends when it returns
    else
        stopWithoutKilling (timeoutMs);

    clearQueue();
}

void TaskRunner::run()
{
    while (! threadShouldExit())
    {
        if (auto task = popNextTask())
            runGuarded (*task);
        else
            wait (idleWaitMs);
    }

    // Catches jobs queued after the loop's last pop, for example by a job that called
    // stopAndClear() and then added another.
    clearQueue();
}

void TaskRunner::stopWithoutKilling (int timeoutMs)
{
    // juce::Thread::stopThread kills the thread when its timeout passes; this waits instead.
    if (! isThreadRunning())
        return;

    // The flag goes first: a worker woken before it was set could find the queue empty and sleep
    // again for up to idleWaitMs.
    signalThreadShouldExit();
    notify();

    if (waitForThreadToExit (timeoutMs))
        return;

    auto* logger = VLLogger::getInstance();
    logger->logError ("TaskRunner::stopAndClear(): a job on \"" + getThreadName() + "\" did not stop within "
                      + juce::String (timeoutMs) + " ms; waiting for it to return.");

    // Counted from the end of the first wait, so the logged time excludes timeoutMs.
    const auto waitStart = juce::Time::getMillisecondCounter();
    // -1 waits without a limit.
    waitForThreadToExit (-1);

    logger->logError ("TaskRunner::stopAndClear(): the job on \"" + getThreadName() + "\" returned "
                      + juce::String ((int) (juce::Time::getMillisecondCounter() - waitStart))
                      + " ms after that.");
}

void TaskRunner::clearQueue()
{
    std::vector<std::unique_ptr<Task>> dropped;

    {
        const juce::ScopedLock sl (queueLock);
        dropped.swap (queue);
    }

    // Released outside the lock: a job's captures may add jobs when they are destroyed.
    dropped.clear();
}

// Keeps exceptions out of the loop in run(). An empty Task also ends up here: calling it throws
// std::bad_function_call, which is logged like any other.
void TaskRunner::runGuarded (Task& task)
{
    try
    {
        task();
    }
    catch (const std::exception& e)
    {
        VLLogger::getInstance()->logError ("TaskRunner::run(): a job on \"" + getThreadName()
                                           + "\" threw an exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        VLLogger::getInstance()->logError ("TaskRunner::run(): a job on \"" + getThreadName()
                                           + "\" threw an unknown exception.");
    }
}
