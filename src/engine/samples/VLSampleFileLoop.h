#pragma once

#include <juce_core/juce_core.h>

/** The loop a sample file carries in its metadata, as inclusive frames; 0 and 0 when
    it carries none or one that cannot be used.

    WAV readers publish the sampler chunk's loop as "Loop0Start" and "Loop0End". AIFF
    readers publish the sustain loop as two marker ids ("Loop0StartIdentifier",
    "Loop0EndIdentifier") and the markers as "Cue<i>Identifier" and "Cue<i>Offset";
    an AIFF marker sits between frames, so the loop's last frame is the one before its
    end marker. A loop whose markers are missing, out of order or past the file's end
    is dropped or clamped, and the reason goes to the log with the file's name. */
struct VLSampleFileLoop
{
    int start = 0;
    int end = 0;

    static VLSampleFileLoop fromMetadata (const juce::StringPairArray& metadata, juce::int64 lengthInFrames,
                                          const juce::String& fileName);
};
