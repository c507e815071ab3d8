#pragma once

#include <juce_core/juce_core.h>

#include <limits>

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

/** Asks the cache for every line of a run of frames, numFrames long, up to maxLines of
    them. For frames that have long left every cache, as streamed frames have: the
    processor's own prefetch finds a stream only after its first misses, too late for the
    short run one block reads. */
template <int maxLines>
forcedinline void vlPrefetchAllFrames (const float* frames, juce::int64 numFrames) noexcept
{
    static_assert (maxLines >= 1 && maxLines <= 8);

    if (numFrames <= 0)
        return;

    constexpr std::uintptr_t lineBytes = 64;
    const auto start = reinterpret_cast<std::uintptr_t> (frames);
    const auto first = start & ~(lineBytes - 1);
    const auto lastLine = (start + (std::uintptr_t) numFrames * sizeof (float) - 1) / lineBytes - first / lineBytes;
    const auto lines = juce::jmin ((std::uintptr_t) maxLines, lastLine + 1);
    const auto line = [first] (int i) { vlPrefetchForRead (reinterpret_cast<const void*> (first + (std::uintptr_t) i * lineBytes)); };

    // Unrolled: a loop's count, step and branch cost several times the requests themselves.
    switch (lines)
    {
        case 8: line (7); [[fallthrough]];
        case 7: line (6); [[fallthrough]];
        case 6: line (5); [[fallthrough]];
        case 5: line (4); [[fallthrough]];
        case 4: line (3); [[fallthrough]];
        case 3: line (2); [[fallthrough]];
        case 2: line (1); [[fallthrough]];
        default: line (0);
    }
}

/** The lines vlPrefetchFirstFrames asks for, and the frames they hold at least. */
constexpr int vlPrefetchFirstLines = 4;
constexpr int vlPrefetchFirstLinesFrames = vlPrefetchFirstLines * 64 / (int) sizeof (float);

/** Asks the cache for the first lines of a run of frames, numFrames long, that a note
    reads next. Only the first lines: by the time the read reaches the lines after them,
    the processor's own prefetch has found the stream, and asking for a whole large block
    would only crowd the cache. */
forcedinline void vlPrefetchFirstFrames (const float* frames, juce::int64 numFrames) noexcept
{
    constexpr int framesPerLine = 64 / (int) sizeof (float), linesAhead = vlPrefetchFirstLines;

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

    vlPrefetchAllFrames<linesAhead> (frames, numFrames);
}

/** Where a note's next block starts reading, noted at the end of its block. Its first
    lines are asked for then, which serves a few notes: they are still in the cache when
    the note renders again. With many notes they have left it by then, so the sampler asks
    for them once more just before the note renders, while the note before it renders; for
    a streamed note, for its whole next block then. */
struct VLFramesAhead
{
    const float* channels[2] {};
    int numFrames = 0;          // at most; only ever compared with what a block reads
    int wholeBlockFrames = 0;   // the frames the next block is likely to read, all asked for before it; 0: the first lines only

    int lastFrame = 0;          // where the next block's last frame lies, when past the first lines; 0: within them

    /** The frames from these on, framesLeft of them per channel; right null for one channel. */
    void set (const float* left, const float* right, juce::int64 framesLeft, int nextBlockFrames = 0) noexcept
    {
        channels[0] = left;
        channels[1] = right;
        numFrames = (int) juce::jmin (framesLeft, (juce::int64) std::numeric_limits<int>::max());
        wholeBlockFrames = nextBlockFrames;
        lastFrame = 0;
    }

    /** Notes that the next block reads about this many frames, when they reach past the
        first lines: before it renders, the line after those and the run's last line are
        asked for besides them. A few lines past the first, the processor's own prefetch
        has not found the stream by the time the note reads them, and the note waited for
        each; past that, it finds the lines between. */
    void setFramesToRead (juce::int64 frames) noexcept
    {
        const auto last = juce::jmin (frames, (juce::int64) numFrames) - 1;
        lastFrame = last >= vlPrefetchFirstLinesFrames ? (int) last : 0;
    }

    void clear() noexcept                    { numFrames = 0; lastFrame = 0; }

    /** Asks for the first lines of each channel; nothing when nothing is noted. Asking for
        lines the note no longer reads (a buffer that has since been swapped or freed)
        costs a wasted request and never faults. */
    forcedinline void prefetch() const noexcept
    {
        if (numFrames <= 0)
            return;

        vlPrefetchFirstFrames (channels[0], numFrames);

        if (channels[1] != nullptr)
            vlPrefetchFirstFrames (channels[1], numFrames);
    }

    /** Asks, just before the note renders, for what its next block reads: when the whole
        block was noted, its lines up to eight per channel (streamed frames, which a fill
        wrote long ago and no other note reads, come from memory, and the processor's own
        prefetch finds their stream too late for a short block), else the first lines,
        and, when the frames to read were noted, the line after them and the last. Past
        eight the processor has found the stream, and more requests at once held up the
        note rendering meanwhile more than they saved. */
    forcedinline void prefetchBeforeRender() const noexcept
    {
        if (wholeBlockFrames <= 0)
        {
            prefetch();

            if (lastFrame > 0)
            {
                for (const auto* channel : channels)
                {
                    if (channel != nullptr)
                    {
                        vlPrefetchForRead (channel + vlPrefetchFirstLinesFrames);
                        vlPrefetchForRead (channel + lastFrame);
                    }
                }
            }

            return;
        }

        constexpr int maxLines = 8;
        const auto frames = juce::jmin (wholeBlockFrames, numFrames);

        vlPrefetchAllFrames<maxLines> (channels[0], frames);

        if (channels[1] != nullptr)
            vlPrefetchAllFrames<maxLines> (channels[1], frames);
    }
};
