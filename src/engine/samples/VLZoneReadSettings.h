#pragma once

#include <juce_core/juce_core.h>

/** The frame settings one read of a zone works with, taken together so that a read
    never mixes old and new values. Positions are file frames and every one of them
    is already limited by the file and by the others (see limitToFile).

    A stream position counts frames from the zone's start along the unrolled loop: it
    equals the file frame up to the loop end and keeps growing beyond it. */
struct VLZoneReadSettings
{
    static constexpr int equalPowerCrossfade = 1;
    static constexpr int linearCrossfade = 2;

    int start = 0;
    int end = 0;            // last frame played, inclusive
    bool loopEnabled = false;
    int loopStart = 0;      // inclusive
    int loopEnd = 0;        // inclusive
    int loopCrossfade = 0;  // frames
    int crossfadeMode = equalPowerCrossfade;

    /** The zone's stored values, before the file limits them. */
    struct StoredValues
    {
        int start = 0;
        int end = -1;       // -1: the file's last frame
        bool loopEnabled = false;
        int loopStart = 0;
        int loopEnd = 0;
        int loopCrossfade = 0;
        int crossfadeMode = equalPowerCrossfade;
    };

    /** Limits stored values as the zone's getters do: the end to the file's last frame,
        the start, loop end, loop start and crossfade each to the ones before them, and
        nothing below frame 0. Inline: every player asks for it every block. */
    static VLZoneReadSettings limitToFile (const StoredValues& stored, int fileLength) noexcept
    {
        VLZoneReadSettings limited;
        const auto lastFrame = juce::jmax (0, fileLength - 1);

        limited.end = (stored.end < 0 || stored.end > lastFrame) ? lastFrame : stored.end;
        limited.start = juce::jlimit (0, limited.end, stored.start);
        limited.loopEnabled = stored.loopEnabled;
        limited.loopEnd = juce::jlimit (0, limited.end, stored.loopEnd);
        limited.loopStart = juce::jlimit (0, limited.loopEnd, stored.loopStart);
        limited.loopCrossfade = juce::jlimit (0, limited.loopStart, stored.loopCrossfade);
        limited.crossfadeMode = stored.crossfadeMode == linearCrossfade ? linearCrossfade : equalPowerCrossfade;
        return limited;
    }

    /** limitToFile, with each value that had to change described in adjustments when
        given, so the caller can log it. */
    static VLZoneReadSettings limitToFile (const StoredValues& stored, int fileLength, juce::StringArray* adjustments);

    int getLoopLength() const noexcept                  { return juce::jmax (1, loopEnd - loopStart + 1); }
    bool isEqualPower() const noexcept                  { return crossfadeMode != linearCrossfade; }

    /** The file frame a stream position plays: past the loop end, positions fold back into the loop. */
    juce::int64 foldIntoLoop (juce::int64 streamPosition) const noexcept;

    bool operator== (const VLZoneReadSettings&) const = default;
};
