#include "effects/convolution/MultiThreadedFFTConvolver.h"

#include <mutex>
#include <thread>

MultiThreadedFFTConvolver::TailJob::TailJob (MultiThreadedFFTConvolver& ownerToUse)
    : VLJobPool::Job (threadName),
      owner (ownerToUse)
{
}

void MultiThreadedFFTConvolver::TailJob::runJob()
{
    // The processing thread may have taken the job back, or queued it again after
    // this run was already due: only a job marked queued is ours to compute.
    auto expected = (int) tailQueued;

    if (! owner.tailState.compare_exchange_strong (expected, tailComputing, std::memory_order_acq_rel))
        return;

    owner.processSecondTail();
    owner.tailState.store (tailDone, std::memory_order_release);
}

//==============================================================================
MultiThreadedFFTConvolver::MultiThreadedFFTConvolver()
    : MultiThreadedFFTConvolver (getSharedTailPool())
{
}

MultiThreadedFFTConvolver::MultiThreadedFFTConvolver (std::shared_ptr<VLJobPool> tailPool)
    : pool (std::move (tailPool))
{
}

MultiThreadedFFTConvolver::~MultiThreadedFFTConvolver()
{
    if (pool != nullptr)
        pool->removeJob (job);
}

std::shared_ptr<VLJobPool> MultiThreadedFFTConvolver::getSharedTailPool()
{
    static std::mutex lock;
    static std::weak_ptr<VLJobPool> shared;

    const std::lock_guard<std::mutex> guard (lock);

    if (auto existing = shared.lock())
        return existing;

    // A tail job is a few FFTs per tail block of audio: a handful of threads keep
    // up with many convolvers.
    const auto numThreads = juce::jlimit (1, 4, juce::SystemStats::getNumCpus() / 4);
    auto pool = std::make_shared<VLJobPool> (threadName, numThreads);
    shared = pool;
    return pool;
}

bool MultiThreadedFFTConvolver::init (size_t headSize, size_t tailSize, const float* impulseResponse, size_t irLength)
{
    finishTailJob();
    return TwoStageFFTConvolver::init (headSize, tailSize, impulseResponse, irLength);
}

void MultiThreadedFFTConvolver::reset()
{
    finishTailJob();
    TwoStageFFTConvolver::reset();
}

void MultiThreadedFFTConvolver::finishTailJob()
{
    if (pool != nullptr)
    {
        pool->removeJob (job);
        pool->allowJob (job);
    }

    tailState.store (tailIdle, std::memory_order_release);
}

void MultiThreadedFFTConvolver::startTailProcessing()
{
    tailState.store (tailQueued, std::memory_order_release);

    // A full queue leaves the job marked queued: the next wait computes it here.
    if (pool != nullptr)
        pool->addJob (job);
}

void MultiThreadedFFTConvolver::waitForTailProcessing()
{
    auto state = tailState.load (std::memory_order_acquire);

    if (state == tailIdle)
        return;

    if (state == tailQueued && tailState.compare_exchange_strong (state, tailIdle, std::memory_order_acq_rel))
    {
        processSecondTail();
        return;
    }

    while (tailState.load (std::memory_order_acquire) != tailDone)
        std::this_thread::yield();

    tailState.store (tailIdle, std::memory_order_relaxed);
}
