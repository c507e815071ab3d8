/*
 * Splits the response at T and 2T and sums three convolvers. process runs the head at once and
 * gathers input in tailInput; full head blocks feed the first tail and full tail blocks the
 * second, and their results are swapped into the precalculated buffers to be added later. Each
 * tail's delay equals the offset where its part of the response starts. process touches tailOutput
 * and backgroundProcessingInput only between waitForTailProcessing and startTailProcessing, since
 * a subclass may compute the second tail elsewhere.
 */
#include "effects/convolution/TwoStageFFTConvolver.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
TwoStageFFTConvolver::TwoStageFFTConvolver() = default;
TwoStageFFTConvolver::~TwoStageFFTConvolver() = default;

// A subclass that computes the second tail elsewhere has to finish that work first, as its buffers
// are freed here.
void TwoStageFFTConvolver::reset()
{
    headBlockSize = 0;
    tailBlockSize = 0;
    headConvolver.reset();
    tailConvolver0.reset();
    tailConvolver.reset();
    tailOutput0.resize (0);
    tailPrecalculated0.resize (0);
    tailOutput.resize (0);
    tailPrecalculated.resize (0);
    tailInput.resize (0);
    tailInputFill = 0;
    precalculatedPos = 0;
    backgroundProcessingInput.resize (0);
    secondTailHistoryStale = false;
    clearSecondTailHistory = false;
}

void TwoStageFFTConvolver::clearHistory() noexcept
{
    headConvolver.clearHistory();
    tailConvolver0.clearHistory();
    tailOutput0.setZero();
    tailPrecalculated0.setZero();
    tailPrecalculated.setZero();
    tailInput.setZero();
    tailInputFill = 0;
    precalculatedPos = 0;

    // The second tail convolver and its output may be in use by the tail computation.
    secondTailHistoryStale = tailPrecalculated.size() > 0;
}

bool TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* impulseResponse, size_t irLength)
{
    reset();

    if (headSize == 0 || tailSize == 0)
        return false;

    irLength = FFTConvolver::trimmedLength (impulseResponse, irLength);

    if (irLength == 0)
        return true;

    headSize = std::max (size_t { 1 }, headSize);
    // The order of the sizes does not matter: 1024 and 100 give H = 128 and T = 1024.
    headBlockSize = nextPowerOf2 (std::min (headSize, tailSize));
    tailBlockSize = nextPowerOf2 (std::max (headSize, tailSize));

    const auto failed = [this]
    {
        reset();
        return false;
    };

    if (headBlockSize == 0 || tailBlockSize == 0)
        return failed();

    // With T = 1024 and 5000 samples, the head takes 0 to 1023, the first tail 1024 to 2047 and
    // the second the remaining 2952.
    if (! headConvolver.init (headBlockSize, impulseResponse, std::min (irLength, tailBlockSize)))
        return failed();

    if (irLength > tailBlockSize)
    {
        if (! tailConvolver0.init (headBlockSize, impulseResponse + tailBlockSize,
                                   std::min (irLength - tailBlockSize, tailBlockSize)))
            return failed();

        tailOutput0.resize (tailBlockSize);
        tailPrecalculated0.resize (tailBlockSize);
    }

    if (irLength > 2 * tailBlockSize)
    {
        if (! tailConvolver.init (tailBlockSize, impulseResponse + 2 * tailBlockSize, irLength - 2 * tailBlockSize))
            return failed();

        tailOutput.resize (tailBlockSize);
        tailPrecalculated.resize (tailBlockSize);
        backgroundProcessingInput.resize (tailBlockSize);
    }

    // An empty tailInput tells process that there is no tail to add.
    if (tailPrecalculated0.size() > 0 || tailPrecalculated.size() > 0)
        tailInput.resize (tailBlockSize);

    tailInputFill = 0;
    precalculatedPos = 0;
    return true;
}

void TwoStageFFTConvolver::process (const float* input, float* output, size_t length)
{
    headConvolver.process (input, output, length);

    if (tailInput.size() == 0)
        return;

    size_t processed = 0;

    while (processed < length)
    {
        const auto remaining = length - processed;
        // Ends each pass at a head block boundary: with H = 128 and 300 samples held, 84 are
        // taken. T is a multiple of H, so no pass crosses a tail block either.
        const auto processing = std::min (remaining, headBlockSize - (tailInputFill % headBlockSize));

        if (tailPrecalculated0.size() > 0)
            sum (output + processed, output + processed, tailPrecalculated0.get() + precalculatedPos, processing);

        if (tailPrecalculated.size() > 0)
            sum (output + processed, output + processed, tailPrecalculated.get() + precalculatedPos, processing);

        precalculatedPos += processing;

        std::memcpy (tailInput.get() + tailInputFill, input + processed, processing * sizeof (float));
        tailInputFill += processing;

        // First tail: one head block at a time, played one tail block later.
        if (tailPrecalculated0.size() > 0 && tailInputFill % headBlockSize == 0)
        {
            const auto blockOffset = tailInputFill - headBlockSize;
            tailConvolver0.process (tailInput.get() + blockOffset, tailOutput0.get() + blockOffset, headBlockSize);

            // After T / H calls tailOutput0 is complete; played from the next sample on, it comes
            // T late, as its part of the response requires.
            if (tailInputFill == tailBlockSize)
                tailPrecalculated0.swap (tailOutput0);
        }

        // Second tail: a whole tail block, computed during the next and played in the one after.
        if (tailPrecalculated.size() > 0 && tailInputFill == tailBlockSize)
        {
            // Has to come before the swap and the copy: until it returns, the computation may
            // still be using both buffers.
            waitForTailProcessing();

            if (secondTailHistoryStale)
            {
                // This result stems from input before clearHistory, so it is dropped; the next
                // processSecondTail clears the convolver's own history.
                tailOutput.setZero();
                clearSecondTailHistory = true;
                secondTailHistoryStale = false;
            }

            tailPrecalculated.swap (tailOutput);
            // A copy, because new input overwrites tailInput while the computation may still run.
            backgroundProcessingInput.copyFrom (tailInput);
            startTailProcessing();
        }

        if (tailInputFill == tailBlockSize)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }

        processed += processing;
    }
}

// The result is ready at once but still taken one tail block later, so the timing matches that of
// a background computation.
void TwoStageFFTConvolver::startTailProcessing()
{
    processSecondTail();
}

void TwoStageFFTConvolver::waitForTailProcessing()
{
}

void TwoStageFFTConvolver::processSecondTail()
{
    if (clearSecondTailHistory)
    {
        tailConvolver.clearHistory();
        clearSecondTailHistory = false;
    }

    tailConvolver.process (backgroundProcessingInput.get(), tailOutput.get(), tailBlockSize);
}
} // namespace fftconvolver
