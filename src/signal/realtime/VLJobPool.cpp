#include "signal/realtime/VLJobPool.h"

#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

//==============================================================================
void VLJobPool::WaitingJobs::release (int numJobs) noexcept
{
    add (numJobs);
    wake (numJobs);
}

void VLJobPool::WaitingJobs::add (int numJobs) noexcept
{
    count.fetch_add (numJobs, std::memory_order_seq_cst);
}

void VLJobPool::WaitingJobs::wake (int numJobs) noexcept
{
    // A worker about to sleep has counted itself first, so it is seen here, or it sees
    // the count (added before this) and does not sleep.
    if (sleepers.load (std::memory_order_seq_cst) > 0)
        syscall (SYS_futex, reinterpret_cast<int*> (&count), FUTEX_WAKE_PRIVATE, numJobs, nullptr, nullptr, 0);
}

void VLJobPool::WaitingJobs::acquire() noexcept
{
    static_assert (sizeof (std::atomic<int>) == sizeof (int));

    for (;;)
    {
        auto available = count.load (std::memory_order_acquire);

        while (available > 0)
        {
            if (count.compare_exchange_weak (available, available - 1, std::memory_order_acq_rel))
            {
                // Whoever queued the jobs woke one worker for them all: the rest are woken
                // here, one by each worker that leaves jobs behind, off the queuing thread.
                if (available > 1)
                    wake (1);

                return;
            }
        }

        sleepers.fetch_add (1, std::memory_order_seq_cst);
        // Sleeps only while the count is still 0; any wake or signal returns to the check.
        syscall (SYS_futex, reinterpret_cast<int*> (&count), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
        sleepers.fetch_sub (1, std::memory_order_seq_cst);
    }
}

/** A bounded queue of job pointers for many producers and many consumers, lock-free
    (after D. Vyukov's bounded MPMC queue): each cell carries a sequence number that
    says whether it is free for the producer or filled for the consumer at a position. */
class VLJobPool::JobQueue
{
public:
    explicit JobQueue (int capacity)
        : cells ((size_t) juce::nextPowerOfTwo (juce::jmax (2, capacity))),
          mask (cells.size() - 1)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (Job* job) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.job = job;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    Job* pop() noexcept
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);

            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    auto* job = cell.job;
                    cell.sequence.store (position + mask + 1, std::memory_order_release);
                    return job;
                }
            }
            else if (difference < 0)
            {
                return nullptr;
            }
            else
            {
                position = dequeuePosition.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Job* job = nullptr;
    };

    std::vector<Cell> cells;
    const size_t mask;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};

//==============================================================================
class VLJobPool::Worker : public juce::Thread
{
public:
    Worker (VLJobPool& ownerPool, const juce::String& name)
        : juce::Thread (name),
          pool (ownerPool)
    {
    }

    void run() override
    {
        for (;;)
        {
            pool.jobsWaiting.acquire();

            if (pool.stopping.load (std::memory_order_acquire))
                return;

            pool.runNextJob();
        }
    }

private:
    VLJobPool& pool;
};

//==============================================================================
VLJobPool::Job::Job (const juce::String& jobName)
    : name (jobName)
{
}

VLJobPool::Job::~Job()
{
    // Remove the job from its pool before it goes.
    jassert (state.load() == idle);
}

//==============================================================================
VLJobPool::VLJobPool (const juce::String& nameOfThreads, int numThreads, int queueCapacity)
    : threadName (nameOfThreads),
      queue (std::make_unique<JobQueue> (queueCapacity))
{
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
    {
        threads.push_back (std::make_unique<Worker> (*this, threadName));
        threads.back()->startThread();
    }
}

VLJobPool::~VLJobPool()
{
    stopping.store (true, std::memory_order_release);

    for (auto& thread : threads)
        thread->signalThreadShouldExit();

    jobsWaiting.release ((int) threads.size());

    // Never a time-out: JUCE kills a thread that overruns one.
    for (auto& thread : threads)
        thread->waitForThreadToExit (-1);

    while (auto* job = queue->pop())
        job->state.store (Job::idle, std::memory_order_release);
}

bool VLJobPool::addJob (Job& job, Urgency urgency) noexcept
{
    auto state = job.state.load (std::memory_order_acquire);

    for (;;)
    {
        if (job.exitRequested.load (std::memory_order_acquire) || stopping.load (std::memory_order_acquire))
            return false;

        if (state == Job::idle)
        {
            if (! job.state.compare_exchange_weak (state, Job::queued, std::memory_order_acq_rel))
                continue;

            if (! queue->push (&job))
            {
                job.state.store (Job::idle, std::memory_order_release);
                return false;
            }

            countQueuedJob (urgency);
            return true;
        }

        if (state == Job::running)
        {
            if (! job.state.compare_exchange_weak (state, Job::runningAndQueued, std::memory_order_acq_rel))
                continue;

            return true;
        }

        return true; // queued already, or running with another run to come
    }
}

void VLJobPool::countQueuedJob (Urgency urgency) noexcept
{
    if (urgency == Urgency::canWait && openWaitingBatches.load (std::memory_order_seq_cst) > 0)
    {
        jobsWaiting.add (1);
        waitingJobs.fetch_add (1, std::memory_order_seq_cst);

        // The batch that would have it wait may have closed after the check above.
        if (openWaitingBatches.load (std::memory_order_seq_cst) == 0)
            wakeForWaitingJobs();

        return;
    }

    if (openWakeBatches.load (std::memory_order_seq_cst) == 0)
    {
        jobsWaiting.add (1);
        wakeOneWorker();
        return;
    }

    jobsWaiting.add (1);
    wakeDeferred.store (true, std::memory_order_seq_cst);

    // A batch that closed after the check above may have missed this job: wake for it here.
    if (openWakeBatches.load (std::memory_order_seq_cst) == 0)
        wakeForDeferredJobs();
}

void VLJobPool::closeWakeBatch (bool jobsMayWait) noexcept
{
    if (jobsMayWait)
        openWaitingBatches.fetch_sub (1, std::memory_order_seq_cst);

    openWakeBatches.fetch_sub (1, std::memory_order_seq_cst);
    wakeForDeferredJobs();
}

void VLJobPool::wakeForDeferredJobs() noexcept
{
    // Looked at before it is taken: most batches close with nothing deferred, and the
    // exchange would lock the bus for them all.
    if (wakeDeferred.load (std::memory_order_seq_cst) && wakeDeferred.exchange (false, std::memory_order_seq_cst))
    {
        // The worker woken takes the waiting jobs too (and wakes others for them).
        waitingJobs.store (0, std::memory_order_seq_cst);
        wakeOneWorker();
    }
}

void VLJobPool::wakeForWaitingJobs() noexcept
{
    if (waitingJobs.exchange (0, std::memory_order_seq_cst) > 0)
        wakeOneWorker();
}

void VLJobPool::wakeOneWorker() noexcept
{
    // Counted first: a job counted before this wake is taken by the worker woken, or by
    // one that is awake and checks the count before it sleeps.
    wakeCount.fetch_add (1, std::memory_order_seq_cst);
    jobsWaiting.wake (1);
}

void VLJobPool::runNextJob()
{
    Job* job = nullptr;

    // A permit means a job was pushed, but another producer that took an earlier cell
    // may still be finishing its push: wait for that cell.
    while ((job = queue->pop()) == nullptr)
    {
        if (stopping.load (std::memory_order_acquire))
            return;

        std::this_thread::yield();
    }

    job->state.store (Job::running, std::memory_order_release);

    for (;;)
    {
        if (! job->shouldExit())
            job->runJob();

        auto expected = (int) Job::running;

        // After this exchange the job may be destroyed by its owner: touch it no more.
        if (job->state.compare_exchange_strong (expected, Job::idle, std::memory_order_acq_rel))
            return;

        job->state.store (Job::running, std::memory_order_release);
    }
}

void VLJobPool::removeJob (Job& job)
{
    job.exitRequested.store (true, std::memory_order_release);

    // A job left waiting would wait for a wake nobody may send now.
    while (job.state.load (std::memory_order_acquire) != Job::idle)
    {
        wakeForWaitingJobs();
        juce::Thread::sleep (1);
    }
}

void VLJobPool::allowJob (Job& job) noexcept
{
    job.exitRequested.store (false, std::memory_order_release);
}
