/*
 * Runs real FFTs through FFTW with separate real and imaginary arrays. AudioFFT checks the size
 * and forwards to its wrapper, which copies data through its own buffers and executes plans shared
 * by size. init must succeed before fft or ifft has any effect; until then both return without
 * writing their outputs.
 */
#include "effects/convolution/AudioFFT.h"

#include "signal/realtime/VLFftwPlan.h"
#include "foundation/logging/VLLogger.h"

#include <map>
#include <mutex>

namespace audiofft
{
namespace
{
/** A forward and an inverse plan of one size. */
struct SharedPlans
{
    VLFftw::Plan forward, inverse;
};

/** One pair of plans per size, alive while some wrapper uses it. FFTW allows a plan
    to run on other arrays of the same size and alignment at once on several threads,
    so the wrappers of every convolver share them. */
std::shared_ptr<const SharedPlans> getPlans (size_t size)
{
    static std::mutex cacheLock;
    static std::map<size_t, std::weak_ptr<const SharedPlans>> cache;

    // The lock covers the planning as well as the map, because FFTW's planner must not run on two
    // threads at once.
    const std::lock_guard<std::mutex> guard (cacheLock);

    // A size seen for the first time gets an empty entry here; that and an expired one both lock
    // to null and lead to new plans.
    if (auto existing = cache[size].lock())
        return existing;

    // Planning only reads the arrays' size and alignment (FFTW_ESTIMATE): any
    // fftwf_malloc'd pair of the right size will do.
    VLFftw::Buffer<float> real (size);
    // A real transform of n samples has n / 2 + 1 distinct bins: 5 for a size of 8.
    VLFftw::Buffer<fftwf_complex> complex (size / 2 + 1);

    if (! (real.isValid() && complex.isValid()))
        return {};

    auto plans = std::make_shared<SharedPlans>();
    plans->forward = VLFftw::Plan::realForward ((int) size, real.get(), complex.get());
    plans->inverse = VLFftw::Plan::realInverse ((int) size, complex.get(), real.get());

    if (! (plans->forward.isValid() && plans->inverse.isValid()))
        return {};

    // The map holds a weak reference, so the plans go when the last wrapper using them does.
    cache[size] = plans;
    return plans;
}
} // namespace

//==============================================================================
struct FftwFFTWrapper::Work
{
    explicit Work (size_t n)
        : size (n), real (n), complex (n / 2 + 1)
    {
    }

    const size_t size;
    VLFftw::Buffer<float> real;
    VLFftw::Buffer<fftwf_complex> complex;
    std::shared_ptr<const SharedPlans> plans;
};

FftwFFTWrapper::FftwFFTWrapper() = default;
FftwFFTWrapper::~FftwFFTWrapper() = default;

bool FftwFFTWrapper::init (size_t size)
{
    // The old size is given up first: if anything below fails, the wrapper is left empty and its
    // transforms do nothing.
    work.reset();

    if (size == 0)
        return true;

    auto newWork = std::make_unique<Work> (size);

    if (! (newWork->real.isValid() && newWork->complex.isValid()))
        return false;

    newWork->plans = getPlans (size);

    if (newWork->plans == nullptr)
        return false;

    // Stored only when buffers and plans are complete, so a non-null work can be used without
    // further checks.
    work = std::move (newWork);
    return true;
}

void FftwFFTWrapper::fft (const float* data, float* re, float* im)
{
    if (work == nullptr)
        return;

    const auto numBins = work->size / 2 + 1;
    // The plans expect the alignment of FFTW's own buffers, which the caller's array may not have.
    std::copy (data, data + work->size, work->real.get());
    work->plans->forward.executeRealForward (work->real.get(), work->complex.get());

    const auto* bins = work->complex.get();

    for (size_t k = 0; k < numBins; ++k)
    {
        re[k] = bins[k][0];
        im[k] = bins[k][1];
    }
}

void FftwFFTWrapper::ifft (float* data, const float* re, const float* im)
{
    if (work == nullptr)
        return;

    const auto numBins = work->size / 2 + 1;
    auto* bins = work->complex.get();

    for (size_t k = 0; k < numBins; ++k)
    {
        bins[k][0] = re[k];
        bins[k][1] = im[k];
    }

    // The inverse destroys its input, which is our own copy.
    work->plans->inverse.executeRealInverse (bins, work->real.get());

    // FFTW does not normalise: forward and inverse at size 8 return the input times 8, so each
    // sample is multiplied by 0.125.
    const auto scale = 1.0f / (float) work->size;
    const auto* samples = work->real.get();

    for (size_t i = 0; i < work->size; ++i)
        data[i] = samples[i] * scale;
}

//==============================================================================
AudioFFT::AudioFFT()
    : impl (std::make_unique<FftwFFTWrapper>())
{
}

AudioFFT::~AudioFFT() = default;

bool AudioFFT::isSupportedSize (size_t n) noexcept
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is 8.
    return n >= minSize && n <= maxSize && (n & (n - 1)) == 0;
}

bool AudioFFT::init (size_t newSize)
{
    // Cleared first, so after a failed init both transforms are skipped.
    size = 0;

    if (newSize != 0 && ! isSupportedSize (newSize))
    {
        // Releases the buffers of the previous size as well.
        impl->init (0);
        VLLogger::getInstance()->logError ("FFT size " + juce::String ((juce::uint64) newSize)
                                           + " is not supported (powers of two from " + juce::String ((int) minSize)
                                           + " to " + juce::String ((int) maxSize) + ")");
        return false;
    }

    if (! impl->init (newSize))
    {
        VLLogger::getInstance()->logError ("Unable to prepare an FFT of size " + juce::String ((juce::uint64) newSize));
        return false;
    }

    size = newSize;
    return true;
}

// Reads size samples; re and im must each have room for size / 2 + 1 values.
void AudioFFT::fft (const float* data, float* re, float* im)
{
    if (size > 0)
        impl->fft (data, re, im);
}

void AudioFFT::ifft (float* data, const float* re, const float* im)
{
    if (size > 0)
        impl->ifft (data, re, im);
}
} // namespace audiofft
