/*
 * Fits a zone's stored frame positions to the real length of its file, and folds a running stream
 * position back into the loop. Each limit builds on the one before it, from end to start and from
 * loopEnd to loopStart to crossfade, so the assignments must keep their order. Corrections are
 * described in a list that the caller may leave null.
 */
#include "engine/VLZoneReadSettings.h"

VLZoneReadSettings VLZoneReadSettings::limitToFile (const StoredValues& stored, int fileLength, juce::StringArray* adjustments)
{
    auto note = [adjustments] (const juce::String& text)
    {
        if (adjustments != nullptr)
            adjustments->add (text);
    };

    VLZoneReadSettings limited;
    // The last frame is inclusive: 1000 frames give 999. An empty file gives 0, which keeps every
    // upper limit below from going negative.
    const auto lastFrame = juce::jmax (0, fileLength - 1);

    // A negative end means the end of the file. With 1000 frames, both -1 and 5000 become 999,
    // without a note.
    limited.end = (stored.end < 0 || stored.end > lastFrame) ? lastFrame : stored.end;
    limited.start = juce::jlimit (0, limited.end, stored.start);

    // The check for an end above 0 keeps a start of 0 from being reported when frame 0 is the only
    // choice.
    if (stored.start < 0)
        note ("start " + juce::String (stored.start) + " lies before frame 0; using 0");
    else if (stored.start >= limited.end && limited.end > 0)
        note ("start " + juce::String (stored.start) + " is at or past the end " + juce::String (limited.end)
              + "; using " + juce::String (limited.start));

    limited.loopEnabled = stored.loopEnabled;
    limited.loopEnd = juce::jlimit (0, limited.end, stored.loopEnd);
    limited.loopStart = juce::jlimit (0, limited.loopEnd, stored.loopStart);
    // A crossfade no longer than loopStart cannot reach back before frame 0: with loopStart 100, a
    // stored 300 becomes 100.
    limited.loopCrossfade = juce::jlimit (0, limited.loopStart, stored.loopCrossfade);
    limited.crossfadeMode = stored.crossfadeMode == linearCrossfade ? linearCrossfade : equalPowerCrossfade;

    // Loop values are limited even when the loop is off; only the notes depend on it.
    if (limited.loopEnabled)
    {
        if (stored.loopEnd > limited.end)
            note ("loopEnd " + juce::String (stored.loopEnd) + " lies beyond the last frame " + juce::String (limited.end)
                  + "; using " + juce::String (limited.loopEnd));
        else if (stored.loopEnd < 0)
            note ("loopEnd " + juce::String (stored.loopEnd) + " lies before frame 0; using 0");

        // Compared with the limited loopEnd, so a loopStart that moved only because loopEnd was
        // cut is reported too.
        if (stored.loopStart > limited.loopEnd)
            note ("loopStart " + juce::String (stored.loopStart) + " lies above loopEnd " + juce::String (limited.loopEnd)
                  + "; using " + juce::String (limited.loopStart));
        else if (stored.loopStart < 0)
            note ("loopStart " + juce::String (stored.loopStart) + " lies before frame 0; using 0");

        if (stored.loopCrossfade > limited.loopStart)
            note ("loopCrossfade " + juce::String (stored.loopCrossfade) + " is longer than loopStart " + juce::String (limited.loopStart)
                  + "; using " + juce::String (limited.loopCrossfade));
        else if (stored.loopCrossfade < 0)
            note ("loopCrossfade " + juce::String (stored.loopCrossfade) + " is negative; using 0");
    }

    return limited;
}

juce::int64 VLZoneReadSettings::foldIntoLoop (juce::int64 streamPosition) const noexcept
{
    // loopEnd itself still belongs to the first pass, as does everything before the loop.
    if (! loopEnabled || streamPosition <= loopEnd)
        return streamPosition;

    // With loopStart 100 and a loop length of 100, position 350 gives 100 + 250 % 100 = 150. The
    // length must not be 0.
    return loopStart + (streamPosition - loopStart) % getLoopLength();
}
