#include "signal/realtime/VLJobPool.h"
#include "engine/samples/VLSampleLoader.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace
{
struct CountingJob : public VLJobPool::Job
{
    CountingJob() : VLJobPool::Job ("Counting") {}

    void runJob() override
    {
        {
            const std::lock_guard<std::mutex> guard (namesLock);
            threadNames.insert (juce::Thread::getCurrentThread()->getThreadName());
        }

        if (++runs == 1 && holdFirstRun)
        {
            firstRunStarted.signal();
            releaseFirstRun.wait();
        }
    }

    std::atomic<int> runs { 0 };
    bool holdFirstRun = false;
    juce::WaitableEvent firstRunStarted, releaseFirstRun;
    std::mutex namesLock;
    std::set<juce::String> threadNames;
};

void waitUntil (const std::function<bool()>& condition)
{
    while (! condition())
        std::this_thread::yield();
}
} // namespace

TEST (JobPool, WavePlayerPoolHasOneNamedThreadPerLogicalProcessor)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    EXPECT_EQ (pool->getNumThreads(), juce::SystemStats::getNumCpus());

    CountingJob job;
    ASSERT_TRUE (pool->addJob (job));
    waitUntil ([&] { return ! job.isActive(); });
    EXPECT_EQ (job.threadNames, std::set<juce::String> { "WavePlayers" });
    pool->removeJob (job);
}

// A job queued again while it runs (its request arrived after it looked) runs once
// more; queued again while still waiting in the queue, it runs once.
TEST (JobPool, AJobQueuedWhileRunningRunsAgain)
{
    VLJobPool pool ("Test", 2);
    CountingJob job;
    job.holdFirstRun = true;

    ASSERT_TRUE (pool.addJob (job));
    job.firstRunStarted.wait();
    EXPECT_TRUE (pool.addJob (job));
    EXPECT_TRUE (pool.addJob (job));
    job.releaseFirstRun.signal();

    waitUntil ([&] { return ! job.isActive(); });
    EXPECT_EQ (job.runs, 2);
    pool.removeJob (job);
}

// Several threads queue many jobs at once; every queued job runs, none twice at a time.
TEST (JobPool, RunsEveryJobThatSeveralThreadsQueue)
{
    VLJobPool pool ("Test", 3, 64);
    std::vector<std::unique_ptr<CountingJob>> jobs;

    for (int i = 0; i < 48; ++i)
        jobs.push_back (std::make_unique<CountingJob>());

    std::vector<std::thread> producers;

    for (int p = 0; p < 4; ++p)
        producers.emplace_back ([&, p]
        {
            for (int round = 0; round < 50; ++round)
                for (size_t i = (size_t) p; i < jobs.size(); i += 4)
                    while (! pool.addJob (*jobs[i]))
                        std::this_thread::yield();
        });

    for (auto& producer : producers)
        producer.join();

    for (auto& job : jobs)
    {
        waitUntil ([&] { return ! job->isActive(); });
        EXPECT_GE (job->runs, 1);
        pool.removeJob (*job);
    }
}

// Removing waits for a run in progress and keeps the job from being queued again.
TEST (JobPool, RemovingWaitsForTheRunningJob)
{
    VLJobPool pool ("Test", 1);
    CountingJob job;
    job.holdFirstRun = true;
    ASSERT_TRUE (pool.addJob (job));
    job.firstRunStarted.wait();

    std::atomic<bool> removed { false };
    std::thread remover ([&] { pool.removeJob (job); removed = true; });

    EXPECT_FALSE (removed.load());
    job.releaseFirstRun.signal();
    remover.join();

    EXPECT_TRUE (removed.load());
    EXPECT_FALSE (job.isActive());
    EXPECT_FALSE (pool.addJob (job));
    EXPECT_EQ (job.runs, 1);
}

// Jobs queued inside wake batches, from the batch's thread and from another one at the
// same time, all run: a batch's end wakes the workers for every job it held back, and a
// job queued as a batch ends is not left waiting for the next.
TEST (JobPool, JobsQueuedInsideWakeBatchesAllRun)
{
    VLJobPool pool ("Test", 2, 64);
    std::vector<std::unique_ptr<CountingJob>> jobs;

    for (int i = 0; i < 16; ++i)
        jobs.push_back (std::make_unique<CountingJob>());

    std::thread other ([&]
    {
        for (int round = 0; round < 4000; ++round)
        {
            pool.addJob (*jobs[(size_t) (8 + round % 8)]);
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 2000; ++round)
    {
        const VLJobPool::WakeBatch batch (pool);

        for (size_t i = 0; i < 8; ++i)
            pool.addJob (*jobs[i]);
    }

    other.join();

    // Once every batch has closed, nothing is held back: each job's last queueing runs.
    for (auto& job : jobs)
    {
        waitUntil ([&] { return ! job->isActive(); });
        EXPECT_GE (job->runs, 1);
        pool.removeJob (*job);
    }
}

// Jobs that can wait, queued inside a batch that lets them, wake nobody: they run once the
// opener wakes for them, all of them from one wake. Without such a batch they run at once,
// and a waiting job can still be removed.
TEST (JobPool, JobsThatCanWaitRunAfterTheWakeForThem)
{
    VLJobPool pool ("Test", 4, 64);
    std::vector<std::unique_ptr<CountingJob>> jobs;

    for (int i = 0; i < 8; ++i)
        jobs.push_back (std::make_unique<CountingJob>());

    // Awake workers would take the jobs: they are all asleep first (counted just before
    // they enter the kernel, so a moment more).
    waitUntil ([&] { return pool.getNumSleepingWorkers() == pool.getNumThreads(); });
    juce::Thread::sleep (20);
    const auto wakesBefore = pool.getWakeCount();

    {
        const VLJobPool::WakeBatch batch (pool, true);

        for (auto& job : jobs)
            ASSERT_TRUE (pool.addJob (*job, VLJobPool::Urgency::canWait));
    }

    juce::Thread::sleep (50);
    EXPECT_TRUE (pool.hasWaitingJobs());
    EXPECT_EQ (pool.getWakeCount(), wakesBefore);

    for (auto& job : jobs)
        EXPECT_EQ (job->runs, 0);

    pool.wakeForWaitingJobs();
    EXPECT_FALSE (pool.hasWaitingJobs());
    EXPECT_EQ (pool.getWakeCount(), wakesBefore + 1);

    for (auto& job : jobs)
    {
        waitUntil ([&] { return job->runs.load() == 1 && ! job->isActive(); });
        EXPECT_EQ (job->runs, 1);
    }

    // Outside a batch that lets it wait, a job that could wait runs at once.
    ASSERT_TRUE (pool.addJob (*jobs[0], VLJobPool::Urgency::canWait));
    waitUntil ([&] { return jobs[0]->runs.load() == 2 && ! jobs[0]->isActive(); });

    {
        const VLJobPool::WakeBatch batch (pool, true);
        ASSERT_TRUE (pool.addJob (*jobs[1], VLJobPool::Urgency::canWait));
    }

    pool.removeJob (*jobs[1]);
    EXPECT_FALSE (jobs[1]->isActive());

    for (auto& job : jobs)
        pool.removeJob (*job);
}
