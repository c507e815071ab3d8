#pragma once

#include "effects/convolution/AudioFFT.h"
#include "effects/convolution/FFTConvolverUtilities.h"

#include <vector>

namespace fftconvolver
{
/** Uniformly partitioned overlap-add convolution without latency: the impulse
    response is cut into blocks of B samples whose spectra are kept, and every call
    outputs its samples at once. A call costs one forward and one inverse FFT of 2B
    points, plus one spectrum product per further block at the start of each block.

    init and reset allocate and belong to the owner's thread; process allocates
    nothing. Neither init nor reset may run while process does. */
class FFTConvolver
{
public:
    FFTConvolver();
    virtual ~FFTConvolver();

    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

    /** Takes the response (trailing samples below 0.000001 dropped) in blocks of the
        smallest power of two >= blockSize. False, leaving the convolver silent, when
        blockSize is 0 or the FFT cannot do twice the block; a response that trims to
        nothing succeeds and gives silence. */
    bool init (size_t blockSize, const float* impulseResponse, size_t irLength);

    /** Convolves length samples; output may not alias input. */
    void process (const float* input, float* output, size_t length);

    /** Frees everything: silence until the next init. */
    void reset();

    /** Forgets the input heard so far and keeps the response. Allocates nothing. */
    void clearHistory() noexcept;

    size_t getBlockSize() const noexcept     { return blockSize; }
    size_t getSegmentCount() const noexcept  { return segCount; }

    /** The response's length without its trailing near-silence. */
    static size_t trimmedLength (const float* impulseResponse, size_t irLength) noexcept;

private:
    size_t blockSize = 0;
    size_t segSize = 0;
    size_t segCount = 0;
    size_t fftComplexSize = 0;
    std::vector<SplitSpectrum> segments;
    std::vector<SplitSpectrum> segmentsIR;
    Buffer fftBuffer;
    audiofft::AudioFFT fft;
    SplitSpectrum preMultiplied;
    SplitSpectrum conv;
    Buffer overlap;
    size_t current = 0;
    Buffer inputBuffer;
    size_t inputBufferFill = 0;
};
} // namespace fftconvolver
