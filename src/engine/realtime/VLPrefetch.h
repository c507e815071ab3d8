#pragma once

#include <juce_core/juce_core.h>

/** Asks the cache for the line that holds an address, to be read soon; it never faults,
    so the address may lie anywhere.

    GCC 12's mod-ref analysis takes a function whose only effect is __builtin_prefetch for
    one without effects, and drops its calls, prefetches and all; on x86 the instruction
    is written out, so that it stays. */
forcedinline void vlPrefetchForRead (const void* address) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile ("prefetcht0 %0" : : "m" (*static_cast<const char*> (address)));
#else
    __builtin_prefetch (address);
#endif
}
