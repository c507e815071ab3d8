/*
 * Owns the convolvers' sample memory and does their inner arithmetic. A Buffer has one owner at a
 * time: a move empties the source, and data is null exactly when length is 0, which the guards
 * before memset and memcpy rely on. The arithmetic loops work in groups of four and finish the
 * remainder singly; they do not check that their arrays are long enough.
 */
#include "effects/convolution/FFTConvolverUtilities.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace fftconvolver
{
namespace
{
constexpr std::align_val_t alignment { 16 };
}

Buffer::Buffer (size_t initialSize)
{
    resize (initialSize);
}

Buffer::~Buffer()
{
    release();
}

Buffer::Buffer (Buffer&& other) noexcept
    : data (std::exchange (other.data, nullptr)),
      length (std::exchange (other.length, 0))
{
}

Buffer& Buffer::operator= (Buffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        data = std::exchange (other.data, nullptr);
        length = std::exchange (other.length, 0);
    }

    return *this;
}

// Old samples are never kept. Releasing first means that a failed allocation leaves an empty
// buffer, not a dangling pointer.
void Buffer::resize (size_t newSize)
{
    if (newSize != length)
    {
        release();

        if (newSize > 0)
        {
            data = static_cast<float*> (::operator new (newSize * sizeof (float), alignment));
            length = newSize;
        }
    }

    setZero();
}

void Buffer::setZero() noexcept
{
    if (length > 0)
        std::memset (data, 0, length * sizeof (float));
}

void Buffer::copyFrom (const Buffer& other) noexcept
{
    if (this != &other && length > 0)
        std::memcpy (data, other.data, std::min (length, other.length) * sizeof (float));
}

void Buffer::release() noexcept
{
    // Memory from the aligned new has to go back through the delete with the same alignment.
    if (data != nullptr)
        ::operator delete (data, alignment);

    data = nullptr;
    length = 0;
}

//==============================================================================
void complexMultiplyAccumulate (SplitSpectrum& result, const SplitSpectrum& a, const SplitSpectrum& b) noexcept
{
    const auto n = result.size();
    float* rRe = result.re();
    float* rIm = result.im();
    const float* aRe = a.re();
    const float* aIm = a.im();
    const float* bRe = b.re();
    const float* bIm = b.im();

    // A 256-point transform has 129 bins: 128 go through in fours and one is left for the last
    // loop.
    const auto end4 = n - n % 4;
    size_t k = 0;

    // The convolvers spend most of their time here, and the compiler leaves this
    // loop scalar at the project's optimisation level.
   #if defined (__SSE2__)
    for (; k < end4; k += 4)
    {
        const auto ar = _mm_loadu_ps (aRe + k);
        const auto ai = _mm_loadu_ps (aIm + k);
        const auto br = _mm_loadu_ps (bRe + k);
        const auto bi = _mm_loadu_ps (bIm + k);
        // For (1 + 2i)(3 + 4i), re = 3 - 8 = -5 and im = 4 + 6 = 10.
        const auto re = _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi));
        const auto im = _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br));
        _mm_storeu_ps (rRe + k, _mm_add_ps (_mm_loadu_ps (rRe + k), re));
        _mm_storeu_ps (rIm + k, _mm_add_ps (_mm_loadu_ps (rIm + k), im));
    }
   #else
    for (; k < end4; k += 4)
    {
        rRe[k]     += aRe[k]     * bRe[k]     - aIm[k]     * bIm[k];
        rRe[k + 1] += aRe[k + 1] * bRe[k + 1] - aIm[k + 1] * bIm[k + 1];
        rRe[k + 2] += aRe[k + 2] * bRe[k + 2] - aIm[k + 2] * bIm[k + 2];
        rRe[k + 3] += aRe[k + 3] * bRe[k + 3] - aIm[k + 3] * bIm[k + 3];
        rIm[k]     += aRe[k]     * bIm[k]     + aIm[k]     * bRe[k];
        rIm[k + 1] += aRe[k + 1] * bIm[k + 1] + aIm[k + 1] * bRe[k + 1];
        rIm[k + 2] += aRe[k + 2] * bIm[k + 2] + aIm[k + 2] * bRe[k + 2];
        rIm[k + 3] += aRe[k + 3] * bIm[k + 3] + aIm[k + 3] * bRe[k + 3];
    }
   #endif

    for (; k < n; ++k)
    {
        // The real part is stored before aRe and bRe are read for the imaginary part, so result
        // may not be a or b.
        rRe[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        rIm[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

// Each index is read before it is written, which is why out may be a or b; an overlap shifted by a
// few samples could read sums already stored.
void sum (float* out, const float* a, const float* b, size_t length) noexcept
{
    const auto end4 = length - length % 4;
    size_t i = 0;

    for (; i < end4; i += 4)
    {
        out[i]     = a[i]     + b[i];
        out[i + 1] = a[i + 1] + b[i + 1];
        out[i + 2] = a[i + 2] + b[i + 2];
        out[i + 3] = a[i + 3] + b[i + 3];
    }

    for (; i < length; ++i)
        out[i] = a[i] + b[i];
}

size_t nextPowerOf2 (size_t value) noexcept
{
    size_t result = 1;

    while (result < value)
    {
        // Doubling past the top bit would give 0 and the loop would never end. Otherwise 100 gives
        // 128, 128 stays and 0 gives 1.
        if (result > (~size_t { 0 } >> 1))
            return 0;

        result <<= 1;
    }

    return result;
}
} // namespace fftconvolver
