#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The start, end and loop fields of the sample details bound one another and the file:
    from the positions a sample stores and the facts its file reports, what each field
    shows and the range it may take. Frames throughout; -1 (any negative value) means
    unset or unknown. */
struct VLSampleFrameRanges
{
    struct Stored
    {
        int start = -1, end = -1, loopStart = -1, loopEnd = -1, loopCrossfade = -1;
        int loopEnabled = -1;       // 1 on, 0 off
    };

    struct FileFacts
    {
        int length = -1, loopStart = -1, loopEnd = -1;
    };

    /** One field: its value and its range, lowest to highest. An upper bound below the
        lower one (a file of no frames, a start beyond the file's end) has collapsed onto
        the lower bound, which is then also the value. */
    struct Field
    {
        int value = 0, lowest = 0, highest = 0;
    };

    Field start, end, length, loopStart, loopEnd, loopLength, crossfade;
    bool looping = false;

    /** Nothing is known before the file length is: then the result is empty. */
    static std::optional<VLSampleFrameRanges> compute (const Stored&, const FileFacts&);
};
