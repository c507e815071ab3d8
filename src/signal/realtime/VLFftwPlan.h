#pragma once

#include <fftw3.h>
#include <mutex>

/** FFTW's planner keeps global state: creating or destroying a plan on two
    threads at once corrupts it. Every plan in the process is made and freed
    under this one lock; executing a finished plan needs no lock. Never plan on
    the audio thread. */
namespace VLFftw
{
std::mutex& getPlannerLock();

/** An fftwf_malloc'd array (aligned as FFTW wants it), freed with the object. */
template <typename Element>
class Buffer
{
public:
    explicit Buffer (size_t numElements)
        : data (static_cast<Element*> (fftwf_malloc (sizeof (Element) * (numElements > 0 ? numElements : 1)))),
          size (numElements)
    {
    }

    ~Buffer() { fftwf_free (data); }

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    Element* get() const noexcept { return data; }
    size_t getSize() const noexcept { return size; }
    bool isValid() const noexcept { return data != nullptr; }

private:
    Element* data;
    size_t size;
};

/** A single-precision plan, created and destroyed under the planner lock. */
class Plan
{
public:
    /** Real-to-complex forward transform of n samples into n / 2 + 1 bins. */
    static Plan realForward (int n, float* in, fftwf_complex* out);

    /** Complex-to-real inverse transform of n / 2 + 1 bins into n samples,
        unnormalised (a forward and inverse pair scales by n). Destroys its input. */
    static Plan realInverse (int n, fftwf_complex* in, float* out);

    Plan() = default;
    ~Plan();
    Plan (Plan&& other) noexcept;
    Plan& operator= (Plan&& other) noexcept;

    bool isValid() const noexcept { return plan != nullptr; }
    void execute() const noexcept;

    /** Runs the plan on other arrays of its size, which must be fftwf_malloc'd like
        the planned ones, so one plan can serve many users. Only for a realForward or
        a realInverse plan respectively. */
    void executeRealForward (float* in, fftwf_complex* out) const noexcept;
    void executeRealInverse (fftwf_complex* in, float* out) const noexcept;

private:
    explicit Plan (fftwf_plan p) : plan (p) {}
    void destroy();

    fftwf_plan plan = nullptr;
};
} // namespace VLFftw
