#include "processor/core/VLHostCallGate.h"

#include <thread>

bool VLHostCallGate::enter() noexcept
{
    inside.fetch_add (1);

    if (! closed.load())
        return true;

    inside.fetch_sub (1);
    return false;
}

void VLHostCallGate::close() noexcept
{
    closed.store (true);

    // The calls inside are short (one audio block, one state change); wait them out.
    while (inside.load() > 0)
        std::this_thread::yield();
}
