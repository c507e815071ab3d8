#pragma once

#include "effects/convolution/FFTConvolver.h"

namespace fftconvolver
{
/** Zero-latency convolution in two stages: the response's head (its first T
    samples) runs in blocks of H on every call, the first tail (T to 2T) in blocks
    of H one tail block later, and the second tail (from 2T on) in blocks of T,
    computed from one tail block during the next and played in the one after.

    The second tail goes through startTailProcessing and waitForTailProcessing, which
    a subclass may override to compute it on another thread; the base computes it at
    once on the calling thread.

    init and reset allocate and belong to the owner's thread; process allocates
    nothing. Neither init nor reset may run while process does. */
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver();
    virtual ~TwoStageFFTConvolver();

    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    /** H becomes the smallest power of two >= the smaller size, T the one >= the
        larger. False, leaving the convolver silent, when either size is 0 or the FFT
        cannot do a stage's size; a response that trims to nothing succeeds and gives
        silence. */
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* impulseResponse, size_t irLength);

    /** Convolves length samples; output may not alias input. */
    void process (const float* input, float* output, size_t length);

    /** Frees everything: silence until the next init. */
    void reset();

    /** Forgets the input heard so far and keeps the response, so that a new note
        starts without the last one's tail. Allocates nothing. The second tail's own
        history goes at the next tail block, when its computation is in hand again. */
    void clearHistory() noexcept;

    size_t getHeadBlockSize() const noexcept    { return headBlockSize; }
    size_t getTailBlockSize() const noexcept    { return tailBlockSize; }
    bool hasFirstTail() const noexcept          { return tailPrecalculated0.size() > 0; }
    bool hasSecondTail() const noexcept         { return tailPrecalculated.size() > 0; }

protected:
    /** Called when a tail block of input has been copied to the background input:
        the second tail of that block must be in the second tail output before the
        next waitForTailProcessing returns. The base computes it at once. */
    virtual void startTailProcessing();

    /** Called before the second tail's output is taken, one tail block later. */
    virtual void waitForTailProcessing();

    /** Convolves the background input into the second tail output (one tail block).
        Touches only those two buffers and the second tail convolver. */
    void processSecondTail();

private:
    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    FFTConvolver headConvolver;
    FFTConvolver tailConvolver0;
    Buffer tailOutput0;
    Buffer tailPrecalculated0;
    FFTConvolver tailConvolver;
    Buffer tailOutput;
    Buffer tailPrecalculated;
    Buffer tailInput;
    size_t tailInputFill = 0;
    size_t precalculatedPos = 0;
    Buffer backgroundProcessingInput;

    bool secondTailHistoryStale = false;    // the output under way was computed before clearHistory
    bool clearSecondTailHistory = false;    // read by the tail computation, wherever it runs
};
} // namespace fftconvolver
