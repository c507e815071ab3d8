#include "engine/samples/VLSampleFileLoop.h"
#include "foundation/logging/VLLogger.h"

#include <utility>

namespace
{
void logDropped (const juce::String& fileName, const juce::String& reason)
{
    VLLogger::getInstance()->logInfo (fileName + ": " + reason);
}

/** The offsets of the markers with the two ids (-1 for an id no marker has; the first
    marker counts where several share an id), found in one pass over the metadata: a MARK
    chunk may claim 65 535 markers, and looking up each marker's keys in turn would take
    hours. */
std::pair<juce::int64, juce::int64> findMarkerOffsets (const juce::StringPairArray& metadata, int firstId, int secondId)
{
    const auto numMarkers = metadata.getValue ("NumCuePoints", "0").getIntValue();
    const auto& keys = metadata.getAllKeys();
    const auto& values = metadata.getAllValues();
    int firstIndex = -1, secondIndex = -1;

    for (int k = 0; k < keys.size(); ++k)
    {
        const auto& key = keys[k];

        if (! key.startsWith ("Cue") || ! key.endsWith ("Identifier"))
            continue;

        const auto digits = key.substring (3, key.length() - 10);

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
            continue;   // "CueLabel<i>Identifier" and the like

        const auto index = digits.getIntValue();

        if (index >= numMarkers)
            continue;

        const auto identifier = values[k].getIntValue();

        if (identifier == firstId && (firstIndex < 0 || index < firstIndex))
            firstIndex = index;

        if (identifier == secondId && (secondIndex < 0 || index < secondIndex))
            secondIndex = index;
    }

    const auto offsetOf = [&metadata] (int index)
    {
        return index < 0 ? (juce::int64) -1 : metadata.getValue ("Cue" + juce::String (index) + "Offset", "-1").getLargeIntValue();
    };

    return { offsetOf (firstIndex), offsetOf (secondIndex) };
}

/** The loop from startOffset up to (not including) endOffset, its end clamped to the file;
    dropped when it holds no frames of the file. The names say what the offsets are. */
VLSampleFileLoop fitToFile (juce::int64 startOffset, juce::int64 endOffset, juce::int64 length, const juce::String& fileName,
                            const juce::String& offsetName, const juce::String& endName)
{
    const auto givenEnd = endOffset;

    if (endOffset > length)
    {
        logDropped (fileName, "the loop's " + endName + " " + juce::String (givenEnd) + " lies past the file's "
                                  + juce::String (length) + " frames; the loop ends with the file.");
        endOffset = length;
    }

    if (startOffset < 0 || startOffset >= endOffset || endOffset - 1 > std::numeric_limits<int>::max())
    {
        logDropped (fileName, "the loop from " + offsetName + " " + juce::String (startOffset) + " to " + juce::String (givenEnd)
                                  + " holds no frames of the file; the file's loop is ignored.");
        return {};
    }

    return { (int) startOffset, (int) (endOffset - 1) };
}

VLSampleFileLoop fromAiffMarkers (const juce::StringPairArray& metadata, juce::int64 length, const juce::String& fileName)
{
    const auto type = metadata.getValue ("Loop0Type", "0").getIntValue();
    const auto startId = metadata.getValue ("Loop0StartIdentifier", "0").getIntValue();
    const auto endId = metadata.getValue ("Loop0EndIdentifier", "0").getIntValue();

    // Loop type 0 is "no looping"; marker ids start at 1.
    if (type == 0 || (startId == 0 && endId == 0))
        return {};

    const auto [startOffset, endMarker] = findMarkerOffsets (metadata, startId, endId);

    if (startOffset < 0 || endMarker < 0)
    {
        logDropped (fileName, "the loop names marker " + juce::String (startOffset < 0 ? startId : endId)
                                  + ", which the file does not have; the file's loop is ignored.");
        return {};
    }

    return fitToFile (startOffset, endMarker, length, fileName, "marker offset", "end marker");
}
} // namespace

VLSampleFileLoop VLSampleFileLoop::fromMetadata (const juce::StringPairArray& metadata, juce::int64 lengthInFrames,
                                                 const juce::String& fileName)
{
    // The sampler chunk's loop: unsigned 32-bit frames, the end inclusive.
    if (metadata.containsKey ("Loop0Start"))
        return fitToFile (metadata.getValue ("Loop0Start", "0").getLargeIntValue(),
                          metadata.getValue ("Loop0End", "0").getLargeIntValue() + 1, lengthInFrames, fileName, "frame", "last frame");

    if (! metadata.containsKey ("Loop0StartIdentifier"))
        return {};

    return fromAiffMarkers (metadata, lengthInFrames, fileName);
}
