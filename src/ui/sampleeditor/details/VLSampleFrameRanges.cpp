/*
 * Turns stored positions and file facts into values and bounds that fit together. It works in
 * order of dependence: the start limits the end, the end limits the loop, and the loop limits the
 * crossfade. Negative inputs count as absent and get a default.
 */
#include "ui/sampleeditor/details/VLSampleFrameRanges.h"

namespace
{
int orDefault (int value, int fallback)     { return value >= 0 ? value : fallback; }

VLSampleFrameRanges::Field makeField (int value, int lowest, int highest)
{
    // The lower bound wins when the bounds cross. A start of 1200 in a file of 1000 frames makes
    // the end field 1200 with both bounds at 1200.
    highest = juce::jmax (lowest, highest);
    return { juce::jlimit (lowest, highest, value), lowest, highest };
}
} // namespace

std::optional<VLSampleFrameRanges> VLSampleFrameRanges::compute (const Stored& stored, const FileFacts& file)
{
    const auto fileLength = file.length;

    if (fileLength < 0)
        return std::nullopt;

    VLSampleFrameRanges r;

    // The start is kept as stored even beyond the file, so the end can follow it; the
    // start field itself shows what its range allows.
    const auto s = orDefault (stored.start, 0);
    r.start = makeField (s, 0, fileLength - 1);

    const auto e = juce::jmax (s, juce::jmin (orDefault (stored.end, fileLength), fileLength - 1));
    r.end = makeField (e, s, fileLength - 1);
    r.length = makeField (e - s + 1, 0, fileLength);

    const auto ls = juce::jmin (orDefault (stored.loopStart, orDefault (file.loopStart, 0)), e);
    r.loopStart = makeField (ls, 0, e);

    const auto le = juce::jmax (ls, juce::jmin (orDefault (stored.loopEnd, orDefault (file.loopEnd, ls)), e));
    r.loopEnd = makeField (le, ls, e);

    const auto loopFrames = juce::jlimit (0, e + 1, le - ls + 1);
    r.loopLength = makeField (loopFrames, 0, e + 1);

    // A loop from 100 to 299 has 200 frames but only 100 before it, so a stored crossfade of 150
    // shows as 100.
    const auto maxCrossfade = juce::jmin (loopFrames, ls);
    r.crossfade = makeField (juce::jmin (orDefault (stored.loopCrossfade, 0), maxCrossfade), 0, maxCrossfade);

    r.looping = stored.loopEnabled == 1 || (stored.loopEnabled < 0 && loopFrames > 0);
    return r;
}
