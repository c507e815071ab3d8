#pragma once

#include <cstddef>
#include <memory>

/** The real FFT the partitioned convolvers run on. Spectra are exchanged in split
    form: separate real and imaginary arrays of N / 2 + 1 bins for an N-point
    transform, bin 0 to the Nyquist bin. */
namespace audiofft
{
namespace detail
{
/** A back end of the front end. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares for transforms of the given size (0 frees everything). False when
        the back end cannot transform that size; it then transforms nothing. */
    virtual bool init (size_t size) = 0;
    virtual void fft (const float* data, float* re, float* im) = 0;
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};
} // namespace detail

/** The FFTW back end. Plans are shared by every wrapper of the same size and are
    made and freed under the process-wide planner lock; a transform runs on the
    wrapper's own aligned work arrays and allocates nothing. */
class FftwFFTWrapper : public detail::AudioFFTImpl
{
public:
    FftwFFTWrapper();
    ~FftwFFTWrapper() override;

    bool init (size_t size) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

private:
    struct Work;
    std::unique_ptr<Work> work;
};

/** Forward and inverse real transforms of a power-of-two size from minSize to
    maxSize, unnormalised forward and scaled by 1 / N backward, so that
    ifft (fft (x)) returns x. */
class AudioFFT
{
public:
    static constexpr size_t minSize = 2;
    static constexpr size_t maxSize = 32768;

    AudioFFT();
    ~AudioFFT();

    AudioFFT (const AudioFFT&) = delete;
    AudioFFT& operator= (const AudioFFT&) = delete;

    /** Prepares for N-point transforms; 0 frees the work arrays. A size that is not
        a supported power of two is logged and returns false: the front end is then
        empty, and fft and ifft leave their outputs untouched. Not for the audio thread. */
    bool init (size_t size);

    /** N real samples to N / 2 + 1 bins. */
    void fft (const float* data, float* re, float* im);

    /** N / 2 + 1 bins to N real samples, scaled by 1 / N. */
    void ifft (float* data, const float* re, const float* im);

    size_t getSize() const noexcept { return size; }

    static size_t getComplexSize (size_t size) noexcept { return size / 2 + 1; }
    static bool isSupportedSize (size_t size) noexcept;

private:
    std::unique_ptr<detail::AudioFFTImpl> impl;
    size_t size = 0;
};
} // namespace audiofft
