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

        /** Running on a worker, perhaps with another run to come. */
        bool isRunning() const noexcept                  { return state.load (std::memory_order_acquire) >= running; }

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

    /** How soon a queued job needs a worker. */
    enum class Urgency
    {
        now,        // a sleeping worker is woken for it (inside a batch, at the batch's end)
        canWait     // inside a batch that lets jobs wait, no worker is woken for it: an
                    // awake worker takes it, or the next wake does (wakeForWaitingJobs)
    };

    /** Queues the job to run on a worker. Lock-free and allocation-free, safe on the
        audio thread. Returns false when the job is being removed or the queue is full. */
    bool addJob (Job& job, Urgency urgency = Urgency::now) noexcept;

    /** Jobs queued to wait that no worker has been woken for yet. */
    bool hasWaitingJobs() const noexcept         { return waitingJobs.load (std::memory_order_relaxed) > 0; }

    /** Wakes a worker for the jobs queued to wait, if there are any. Safe on the audio thread. */
    void wakeForWaitingJobs() noexcept;

    /** Counts the wakes for queued jobs. A job queued before a wake that counted is sure
        to run: once it has changed since a job was queued, the job is no longer waiting. */
    juce::uint32 getWakeCount() const noexcept   { return wakeCount.load (std::memory_order_acquire); }

    /** Stops the job from running again and waits until it is neither queued nor
        running. Not for the audio thread. A removed job can be queued again only
        after allowJob. */
    void removeJob (Job& job);
    void allowJob (Job& job) noexcept;

    /** While one of these is open, queued jobs wake no worker at once: its end wakes one
        worker for all the jobs queued meanwhile, in one call into the kernel instead of
        one per job; a worker that takes a job while more are queued wakes the next. A
        block's render opens one around all the fills it queues. Jobs queued from any
        thread while one is open wait for its end, so keep it short.

        Opened to let jobs wait, jobs queued as Urgency::canWait wake nobody even at its
        end: the opener wakes for them later, with wakeForWaitingJobs. */
    class WakeBatch
    {
    public:
        explicit WakeBatch (VLJobPool& poolToBatch, bool letJobsWait = false) noexcept
            : pool (poolToBatch), jobsMayWait (letJobsWait)
        {
            pool.openWakeBatches.fetch_add (1);

            if (jobsMayWait)
                pool.openWaitingBatches.fetch_add (1);
        }

        ~WakeBatch()    { pool.closeWakeBatch (jobsMayWait); }

    private:
        VLJobPool& pool;
        const bool jobsMayWait;

        JUCE_DECLARE_NON_COPYABLE (WakeBatch)
    };

    int getNumThreads() const noexcept           { return (int) threads.size(); }

    /** Workers asleep in the kernel, waiting for jobs. */
    int getNumSleepingWorkers() const noexcept   { return jobsWaiting.getNumSleepers(); }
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

        int getNumSleepers() const noexcept   { return sleepers.load (std::memory_order_acquire); }

    private:
        std::atomic<int> count { 0 };
        std::atomic<int> sleepers { 0 };
    };

    void runNextJob();
    void countQueuedJob (Urgency urgency) noexcept;
    void closeWakeBatch (bool jobsMayWait) noexcept;
    void wakeForDeferredJobs() noexcept;
    void wakeOneWorker() noexcept;

    const juce::String threadName;
    std::unique_ptr<JobQueue> queue;
    WaitingJobs jobsWaiting;
    std::vector<std::unique_ptr<Worker>> threads;
    std::atomic<bool> stopping { false };
    std::atomic<int> openWakeBatches { 0 };
    std::atomic<bool> wakeDeferred { false };   // a job waits for its batch's end
    std::atomic<int> openWaitingBatches { 0 };
    std::atomic<int> waitingJobs { 0 };
    std::atomic<juce::uint32> wakeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (VLJobPool)
};
