#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** A worker thread that runs queued jobs one at a time, in the order they were added.

    The thread starts with the first job, sleeps when the queue is empty (waking at least
    once a second) and is woken at once by a new job. Stopping asks the running job to end:
    a long job should poll threadShouldExit() on its runner (or
    juce::Thread::currentThreadShouldExit()) and return early. The runner then waits for
    the job. A thread is never killed: a job that is still running when the timeout passes
    is reported in the log and waited for until it returns, since ending a thread by force
    leaves its locks and memory in an unknown state. A job that throws is caught and
    logged; the next job runs as usual. */
class TaskRunner : public juce::Thread
{
public:
    using Task = std::function<void()>;

    explicit TaskRunner (const juce::String& name);

    /** Stops the thread (waiting up to 5000 ms before reporting a stuck job) and drops the queued jobs. */
    ~TaskRunner() override;

    /** Appends a job, starts the thread if it is not running and wakes it. */
    void addTask (Task task);

    /** Removes and returns the oldest job, or nullptr when the queue is empty. */
    std::unique_ptr<Task> popNextTask();

    /** Asks the running job to end, waits for the thread to stop, then drops every queued
        job without running it. The runner can be used again afterwards. Called from one
        of the runner's own jobs it only asks the thread to stop and drops the queue. */
    void stopAndClear (int timeoutMs);

    void run() override;

private:
    static constexpr int idleWaitMs = 1000;
    static constexpr int destructorTimeoutMs = 5000;

    void stopWithoutKilling (int timeoutMs);
    void clearQueue();
    void runGuarded (Task& task);

    std::vector<std::unique_ptr<Task>> queue;
    juce::CriticalSection queueLock;

    JUCE_DECLARE_NON_COPYABLE (TaskRunner)
};
