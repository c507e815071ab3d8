#pragma once

#include "effects/convolution/TwoStageFFTConvolver.h"
#include "signal/realtime/VLJobPool.h"

#include <atomic>
#include <memory>

/** A two-stage convolver whose second tail is computed on a small pool of threads
    that every convolver of the process shares (player chains hold a convolution
    effect each, so a thread or two per convolver would soon be hundreds).

    Hand-over: at the end of a tail block the processing thread queues the block's
    tail job; at the end of the next it needs the result. A job still queued then is
    taken back and computed on the processing thread; one that a worker is computing
    is waited for (it had a whole tail block of audio time, so in real time it is
    long done); buffers are never swapped while a job still uses them. The output is
    therefore always the single-threaded convolver's.

    init and reset wait for the job of the previous response: not on the audio thread. */
class MultiThreadedFFTConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
    /** Uses the process-wide tail pool. */
    MultiThreadedFFTConvolver();
    explicit MultiThreadedFFTConvolver (std::shared_ptr<VLJobPool> tailPool);
    ~MultiThreadedFFTConvolver() override;

    bool init (size_t headSize, size_t tailSize, const float* impulseResponse, size_t irLength);
    void reset();

    /** The pool the convolvers share, made when the first needs it and gone with the last. */
    static std::shared_ptr<VLJobPool> getSharedTailPool();

    static constexpr const char* threadName = "MultiThreadedFFTConvolverThread";

protected:
    void startTailProcessing() override;
    void waitForTailProcessing() override;

private:
    enum TailState { tailIdle, tailQueued, tailComputing, tailDone };

    class TailJob : public VLJobPool::Job
    {
    public:
        explicit TailJob (MultiThreadedFFTConvolver& ownerToUse);
        void runJob() override;

    private:
        MultiThreadedFFTConvolver& owner;
    };

    /** Waits until no job of this convolver is queued or running. */
    void finishTailJob();

    std::shared_ptr<VLJobPool> pool;
    std::atomic<int> tailState { tailIdle };
    TailJob job { *this };
};
