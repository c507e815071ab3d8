#pragma once

#include <cstddef>
#include <utility>

/** Zero-latency partitioned convolution on the FFT front end. */
namespace fftconvolver
{
/** An owned, 16-byte aligned array of floats. Resizing frees the old memory and
    zeroes the new; resizing to the same size only zeroes. */
class Buffer
{
public:
    explicit Buffer (size_t initialSize = 0);
    ~Buffer();

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;
    Buffer (Buffer&& other) noexcept;
    Buffer& operator= (Buffer&& other) noexcept;

    void resize (size_t newSize);
    void setZero() noexcept;

    /** Copies the other buffer's samples; both must have the same size. */
    void copyFrom (const Buffer& other) noexcept;

    void swap (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (length, other.length);
    }

    float& operator[] (size_t index) noexcept             { return data[index]; }
    const float& operator[] (size_t index) const noexcept { return data[index]; }

    float* get() noexcept                   { return data; }
    const float* get() const noexcept       { return data; }
    size_t size() const noexcept            { return length; }

private:
    void release() noexcept;

    float* data = nullptr;
    size_t length = 0;
};

/** The N / 2 + 1 bins of a real signal's spectrum, real and imaginary parts apart. */
class SplitSpectrum
{
public:
    explicit SplitSpectrum (size_t initialSize = 0) { resize (initialSize); }

    void resize (size_t newSize)
    {
        numBins = newSize;
        realPart.resize (newSize);
        imagPart.resize (newSize);
    }

    void setZero() noexcept
    {
        realPart.setZero();
        imagPart.setZero();
    }

    void copyFrom (const SplitSpectrum& other) noexcept
    {
        realPart.copyFrom (other.realPart);
        imagPart.copyFrom (other.imagPart);
    }

    size_t size() const noexcept        { return numBins; }
    float* re() noexcept                { return realPart.get(); }
    const float* re() const noexcept    { return realPart.get(); }
    float* im() noexcept                { return imagPart.get(); }
    const float* im() const noexcept    { return imagPart.get(); }

private:
    size_t numBins = 0;
    Buffer realPart, imagPart;
};

/** result += a * b, bin by bin. All three have the same size. */
void complexMultiplyAccumulate (SplitSpectrum& result, const SplitSpectrum& a, const SplitSpectrum& b) noexcept;

/** out[k] = a[k] + b[k]; out may be a or b. */
void sum (float* out, const float* a, const float* b, size_t length) noexcept;

/** The smallest power of two >= value (1 for 0), or 0 when that does not fit. */
size_t nextPowerOf2 (size_t value) noexcept;
} // namespace fftconvolver
