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

/** Asks the cache for the first lines of a run of frames, numFrames long, that a note
    reads next. Only the first lines: by the time the read reaches the lines after them,
    the processor's own prefetch has found the stream, and asking for a whole large block
    would only crowd the cache. */
forcedinline void vlPrefetchFirstFrames (const float* frames, juce::int64 numFrames) noexcept
{
    constexpr int framesPerLine = 64 / (int) sizeof (float), linesAhead = 4;

    // Nearly every run reaches past the lines asked for: four requests, without the
    // loop, which cost several times as many instructions as the requests themselves.
    if (numFrames > framesPerLine * (linesAhead - 1))
    {
        static_assert (linesAhead == 4);
        vlPrefetchForRead (frames);
        vlPrefetchForRead (frames + framesPerLine);
        vlPrefetchForRead (frames + 2 * framesPerLine);
        vlPrefetchForRead (frames + 3 * framesPerLine);
        return;
    }

    const auto lines = (numFrames + framesPerLine - 1) / framesPerLine;

    for (int i = 0; i < (int) lines; ++i)
        vlPrefetchForRead (frames + i * framesPerLine);
}

/** Where a note's next block starts reading, noted at the end of its block. Its first
    lines are asked for then, which serves a few notes: they are still in the cache when
    the note renders again. With many notes they have left it by then, so the sampler asks
    for them once more just before the note renders, while the note before it renders. */
struct VLFramesAhead
{
    const float* channels[2] {};
    juce::int64 numFrames = 0;

    /** The frames from these on, numFrames of them per channel; right null for one channel. */
    void set (const float* left, const float* right, juce::int64 framesLeft) noexcept
    {
        channels[0] = left;
        channels[1] = right;
        numFrames = framesLeft;
    }

    void clear() noexcept                    { numFrames = 0; }

    /** Asks for the first lines of each channel; nothing when nothing is noted. Asking for
        lines the note no longer reads (a buffer that has since been swapped or freed)
        costs a wasted request and never faults. */
    void prefetch() const noexcept
    {
        if (numFrames <= 0)
            return;

        vlPrefetchFirstFrames (channels[0], numFrames);

        if (channels[1] != nullptr)
            vlPrefetchFirstFrames (channels[1], numFrames);
    }
};
