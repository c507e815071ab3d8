/*
 * Explains how stored zone values were limited and maps stream positions to file frames. The
 * limiting itself is the inline overload; the one here runs it first and then compares its result
 * with the stored values, so the notes describe the values really used.
 */
#include "engine/samples/VLZoneReadSettings.h"

namespace
{
juce::StringArray describeAdjustments (const VLZoneReadSettings::StoredValues& stored, const VLZoneReadSettings& limited)
{
    juce::StringArray notes;
    const auto text = [] (int value) { return juce::String (value); };

    if (stored.start < 0)
        notes.add ("start " + text (stored.start) + " lies before frame 0; using 0");
    else if (stored.start >= limited.end && limited.end > 0)
        notes.add ("start " + text (stored.start) + " is at or past the end " + text (limited.end) + "; using " + text (limited.start));

    // Loop values are limited even when the loop is off, but then they affect no read, so they are
    // not reported.
    if (! limited.loopEnabled)
        return notes;

    if (stored.loopEnd > limited.end)
        notes.add ("loopEnd " + text (stored.loopEnd) + " lies beyond the last frame " + text (limited.end) + "; using " + text (limited.loopEnd));
    else if (stored.loopEnd < 0)
        notes.add ("loopEnd " + text (stored.loopEnd) + " lies before frame 0; using 0");

    if (stored.loopStart > limited.loopEnd)
        notes.add ("loopStart " + text (stored.loopStart) + " lies above loopEnd " + text (limited.loopEnd) + "; using " + text (limited.loopStart));
    else if (stored.loopStart < 0)
        notes.add ("loopStart " + text (stored.loopStart) + " lies before frame 0; using 0");

    if (stored.loopCrossfade > limited.loopStart)
        notes.add ("loopCrossfade " + text (stored.loopCrossfade) + " is longer than loopStart " + text (limited.loopStart)
                   + "; using " + text (limited.loopCrossfade));
    else if (stored.loopCrossfade < 0)
        notes.add ("loopCrossfade " + text (stored.loopCrossfade) + " is negative; using 0");

    return notes;
}
} // namespace

VLZoneReadSettings VLZoneReadSettings::limitToFile (const StoredValues& stored, int fileLength, juce::StringArray* adjustments)
{
    const auto limited = limitToFile (stored, fileLength);

    // Described only on request: the audio thread limits settings too, and must not allocate.
    if (adjustments != nullptr)
        adjustments->addArray (describeAdjustments (stored, limited));

    return limited;
}

juce::int64 VLZoneReadSettings::foldIntoLoop (juce::int64 streamPosition) const noexcept
{
    // Positions up to the loop end, including those before loopStart, are file frames already.
    // Without a loop, a position past the end is returned unchanged.
    if (! loopEnabled || streamPosition <= loopEnd)
        return streamPosition;

    // For a loop of 100..299 the length is 200: position 300 gives 100 + 200 % 200 = 100, and 750
    // gives 100 + 650 % 200 = 150. The operand is positive because loopEnd is never below
    // loopStart.
    return loopStart + (streamPosition - loopStart) % getLoopLength();
}
