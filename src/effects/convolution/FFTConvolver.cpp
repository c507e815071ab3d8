/*
 * Convolves input of any call length with a response kept as block spectra. init cuts up and
 * transforms the response; process gathers input into a block, transforms what has arrived so far,
 * adds the products with the older blocks and outputs just the new samples. Input spectra form a
 * ring written backwards, with the newest at current. A segCount of 0, after reset, a failed init
 * or an empty response, means silence.
 */
#include "effects/convolution/FFTConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fftconvolver
{
namespace
{
constexpr float trimThreshold = 0.000001f;
} // namespace

FFTConvolver::FFTConvolver() = default;
FFTConvolver::~FFTConvolver() = default;

size_t FFTConvolver::trimmedLength (const float* impulseResponse, size_t irLength) noexcept
{
    if (impulseResponse == nullptr)
        return 0;

    while (irLength > 0 && std::abs (impulseResponse[irLength - 1]) < trimThreshold)
        --irLength;

    return irLength;
}

void FFTConvolver::reset()
{
    segments.clear();
    segmentsIR.clear();
    blockSize = 0;
    segSize = 0;
    segCount = 0;
    fftComplexSize = 0;
    fftBuffer.resize (0);
    fft.init (0);
    preMultiplied.resize (0);
    conv.resize (0);
    overlap.resize (0);
    current = 0;
    inputBuffer.resize (0);
    inputBufferFill = 0;
}

// Keeps segmentsIR, so no new init is needed. With the fill at 0, the next pass rebuilds
// preMultiplied.
void FFTConvolver::clearHistory() noexcept
{
    for (auto& segment : segments)
        segment.setZero();

    preMultiplied.setZero();
    conv.setZero();
    overlap.setZero();
    inputBuffer.setZero();
    inputBufferFill = 0;
    current = 0;
}

bool FFTConvolver::init (size_t requestedBlockSize, const float* impulseResponse, size_t irLength)
{
    reset();

    if (requestedBlockSize == 0)
        return false;

    irLength = trimmedLength (impulseResponse, irLength);

    if (irLength == 0)
        return true;

    const auto newBlockSize = nextPowerOf2 (requestedBlockSize);

    // A block too large to double is passed on as a size the front end refuses, so
    // the refusal is logged there like any other.
    const auto newFftSize = newBlockSize > 0 && newBlockSize <= audiofft::AudioFFT::maxSize ? 2 * newBlockSize
                                                                                            : ~size_t { 0 };

    // A request of 100 gives blocks of 128 and a 256-point transform; 20000 gives 32768, whose
    // double is beyond maxSize and refused.
    if (! fft.init (newFftSize))
    {
        reset();
        return false;
    }

    blockSize = newBlockSize;
    segSize = 2 * blockSize;
    // Rounds up: 1000 samples in blocks of 128 make 8 segments, the last holding 104.
    segCount = (irLength + blockSize - 1) / blockSize;
    fftComplexSize = audiofft::AudioFFT::getComplexSize (segSize);

    fftBuffer.resize (segSize);

    segments.reserve (segCount);
    segmentsIR.reserve (segCount);

    for (size_t i = 0; i < segCount; ++i)
    {
        segments.emplace_back (fftComplexSize);

        const auto remaining = std::min (blockSize, irLength - i * blockSize);
        // The zero upper half leaves room for the 2B - 1 samples that two convolved blocks give,
        // so nothing wraps round; a short last block is padded too.
        fftBuffer.setZero();
        std::memcpy (fftBuffer.get(), impulseResponse + i * blockSize, remaining * sizeof (float));

        auto& segmentIR = segmentsIR.emplace_back (fftComplexSize);
        fft.fft (fftBuffer.get(), segmentIR.re(), segmentIR.im());
    }

    preMultiplied.resize (fftComplexSize);
    conv.resize (fftComplexSize);
    overlap.resize (blockSize);
    inputBuffer.resize (blockSize);
    inputBufferFill = 0;
    current = 0;
    return true;
}

void FFTConvolver::process (const float* input, float* output, size_t length)
{
    if (segCount == 0)
    {
        if (length > 0)
            std::fill (output, output + length, 0.0f);

        return;
    }

    size_t processed = 0;

    while (processed < length)
    {
        const bool inputBufferWasEmpty = (inputBufferFill == 0);
        // Stops at the end of the block: with B = 128, 100 samples held and 60 to come, this pass
        // takes 28 and the next 32.
        const auto processing = std::min (length - processed, blockSize - inputBufferFill);
        const auto inputBufferPos = inputBufferFill;
        std::memcpy (inputBuffer.get() + inputBufferPos, input + processed, processing * sizeof (float));

        // Forward FFT of the (partly filled) input block, padded with zeros.
        std::memcpy (fftBuffer.get(), inputBuffer.get(), blockSize * sizeof (float));
        std::memset (fftBuffer.get() + blockSize, 0, blockSize * sizeof (float));
        fft.fft (fftBuffer.get(), segments[current].re(), segments[current].im());

        // The older blocks' contributions change only when a new block starts.
        if (inputBufferWasEmpty)
        {
            preMultiplied.setZero();

            for (size_t i = 1; i < segCount; ++i)
            {
                const auto indexIR = i;
                // current steps down, so the block from i blocks ago lies i slots up: with 4
                // segments and current at 2, i = 1, 2, 3 reads slots 3, 0, 1.
                const auto indexAudio = (current + i) % segCount;
                complexMultiplyAccumulate (preMultiplied, segmentsIR[indexIR], segments[indexAudio]);
            }
        }

        // A copy, because later passes within this block reuse the older blocks' sum.
        conv.copyFrom (preMultiplied);
        complexMultiplyAccumulate (conv, segmentsIR[0], segments[current]);

        fft.ifft (fftBuffer.get(), conv.re(), conv.im());

        // Samples before inputBufferPos have already gone out, and later input cannot change them.
        sum (output + processed, fftBuffer.get() + inputBufferPos, overlap.get() + inputBufferPos, processing);

        inputBufferFill += processing;

        if (inputBufferFill == blockSize)
        {
            inputBuffer.setZero();
            inputBufferFill = 0;
            // The upper half falls in the next block's time and is final only now that this block
            // is full.
            std::memcpy (overlap.get(), fftBuffer.get() + blockSize, blockSize * sizeof (float));
            current = (current > 0) ? (current - 1) : (segCount - 1);
        }

        processed += processing;
    }
}
} // namespace fftconvolver
