#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A fixed set of named worker threads that run queued jobs.

    Unlike juce::ThreadPool, queueing a job never locks and never allocates, so the
    audio thread can queue one: jobs go into a bounded lock-free queue and a counter of
    waiting jobs wakes a worker. Idle workers sleep in the kernel (a futex) at once,
    instead of spinning as std::counting_semaphore does first. Its threads carry the
    pool's name (juce::ThreadPool in JUCE 7 names them all "Pool").

    A job is in the pool at most once: queueing a job that is already queued does
    nothing, and queueing one that is running makes it run once more when it finishes.
    Jobs are owned by their users, never by the pool. */
class VLJobPool
{
public:
    class Job
    {
    public:
        explicit Job (const juce::String& name);
        virtual ~Job();

        virtual void runJob() = 0;

        const juce::String& getJobName() const noexcept  { return name; }

        /** True once the job is being removed: a long job should return soon. */
        bool shouldExit() const noexcept                 { return exitRequested.load (std::memory_order_acquire); }

        /** Queued or running. */
        bool isActive() const noexcept                   { return state.load (std::memory_order_acquire) != idle; }

    private:
        friend class VLJobPool;
        enum State { idle, queued, running, runningAndQueued };

        const juce::String name;
        std::atomic<int> state { idle };
        std::atomic<bool> exitRequested { false };

        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** Starts the threads. The queue holds at most queueCapacity jobs at once. */
    VLJobPool (const juce::String& threadName, int numThreads, int queueCapacity = 4096);

    /** Stops the threads; jobs still queued are not run. Remove jobs first. */
    ~VLJobPool();

    /** Queues the job to run on a worker. Lock-free and allocation-free, safe on the
        audio thread. Returns false when the job is being removed or the queue is full. */
    bool addJob (Job& job) noexcept;

    /** Stops the job from running again and waits until it is neither queued nor
        running. Not for the audio thread. A removed job can be queued again only
        after allowJob. */
    void removeJob (Job& job);
    void allowJob (Job& job) noexcept;

    /** While one of these is open, queued jobs wake no worker at once: its end wakes as
        many workers as jobs were queued meanwhile, in one call into the kernel instead of
        one per job. A block's render opens one around all the fills it queues. Jobs
        queued from any thread while one is open wait for its end, so keep it short. */
    class WakeBatch
    {
    public:
        explicit WakeBatch (VLJobPool& poolToBatch) noexcept : pool (poolToBatch)   { pool.openWakeBatches.fetch_add (1); }
        ~WakeBatch()                                                                { pool.closeWakeBatch(); }

    private:
        VLJobPool& pool;

        JUCE_DECLARE_NON_COPYABLE (WakeBatch)
    };

    int getNumThreads() const noexcept           { return (int) threads.size(); }
    juce::String getThreadName() const           { return threadName; }

private:
    class Worker;
    class JobQueue;

    /** Counts queued jobs; workers sleep on it while it is 0. Waking never blocks. */
    class WaitingJobs
    {
    public:
        void release (int count = 1) noexcept;
        void acquire() noexcept;

        /** Counts jobs without waking anyone: awake workers take them, wake() the sleepers. */
        void add (int numJobs) noexcept;
        void wake (int numJobs) noexcept;

    private:
        std::atomic<int> count { 0 };
        std::atomic<int> sleepers { 0 };
    };

    void runNextJob();
    void countQueuedJob() noexcept;
    void closeWakeBatch() noexcept;
    void wakeForDeferredJobs() noexcept;

    const juce::String threadName;
    std::unique_ptr<JobQueue> queue;
    WaitingJobs jobsWaiting;
    std::vector<std::unique_ptr<Worker>> threads;
    std::atomic<bool> stopping { false };
    std::atomic<int> openWakeBatches { 0 };
    std::atomic<int> deferredWakes { 0 };

    JUCE_DECLARE_NON_COPYABLE (VLJobPool)
};
