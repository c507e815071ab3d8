#pragma once

#include "engine/oscillators/VLWavetable.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <optional>

/** Reads a user wavetable from an audio file: a run of single-cycle frames whose
    size comes from the file's "clm " chunk, else from the caller. */
class VLWavetableFile
{
public:
    /** Largest part of a "clm " chunk that is read; the frame size is at its start. */
    static constexpr int maxClmTextBytes = 4096;

    /** Larger files are refused unread: far more than the largest table. */
    static constexpr juce::int64 maxFileBytes = 256 * 1024 * 1024;

    struct ClmResult
    {
        std::optional<int> frameSize; // none: no chunk, or no usable number in it
        bool isRiff = false;
        bool foundChunk = false;
        juce::String problem;         // why a found or damaged chunk gave no size, or was capped
    };

    struct LoadResult
    {
        std::shared_ptr<const VLWavetable> table; // null: nothing loaded, keep the previous table
        juce::StringArray messages;               // what went wrong or was worked around, for the log
    };

    /** The frame size of a "clm " chunk text: an optional "<!>" prefix is dropped,
        the rest trimmed must begin with a decimal number of at least 1. */
    static std::optional<int> parseClmText (const juce::String& text);

    /** Walks the RIFF chunks of the stream from its start looking for "clm ".
        A chunk size larger than the rest of the stream is capped to what is
        there (and to maxClmTextBytes); nothing is allocated beyond that. */
    static ClmResult readClmFrameSize (juce::InputStream& stream);
    static ClmResult readClmFrameSize (const juce::File& file);

    /** Loads the table: the frame size from the "clm " chunk, else fallbackFrameSize. */
    static LoadResult load (const juce::File& file, int fallbackFrameSize);
};
