/*
 * Creates, moves, runs and frees FFTW plans, holding one process-wide mutex only around planning
 * and freeing; each plan has a single owner, and executing an empty one does nothing.
 */
#include "signal/realtime/VLFftwPlan.h"

#include <utility>

namespace VLFftw
{
std::mutex& getPlannerLock()
{
    static std::mutex lock;
    return lock;
}

Plan Plan::realForward (int n, float* in, fftwf_complex* out)
{
    std::lock_guard<std::mutex> guard (getPlannerLock());
    // FFTW_ESTIMATE plans without measuring and leaves the contents of both arrays untouched.
    return Plan (fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE));
}

Plan Plan::realInverse (int n, fftwf_complex* in, float* out)
{
    std::lock_guard<std::mutex> guard (getPlannerLock());
    return Plan (fftwf_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE));
}

Plan::~Plan()
{
    destroy();
}

Plan::Plan (Plan&& other) noexcept
    : plan (std::exchange (other.plan, nullptr))
{
}

Plan& Plan::operator= (Plan&& other) noexcept
{
    if (this != &other)
    {
        // Frees the plan held so far before taking the new one; without the self-check, a
        // self-move would free the very plan being moved.
        destroy();
        plan = std::exchange (other.plan, nullptr);
    }

    return *this;
}

void Plan::execute() const noexcept
{
    if (plan != nullptr)
        fftwf_execute (plan);
}

void Plan::executeRealForward (float* in, fftwf_complex* out) const noexcept
{
    if (plan != nullptr)
        fftwf_execute_dft_r2c (plan, in, out);
}

void Plan::executeRealInverse (fftwf_complex* in, float* out) const noexcept
{
    if (plan != nullptr)
        fftwf_execute_dft_c2r (plan, in, out);
}

void Plan::destroy()
{
    if (plan != nullptr)
    {
        // The mutex is not recursive, so a caller must not already hold it.
        std::lock_guard<std::mutex> guard (getPlannerLock());
        fftwf_destroy_plan (plan);
        plan = nullptr;
    }
}
} // namespace VLFftw
