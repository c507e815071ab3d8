#include "engine/samples/VLSampleFileLoop.h"
#include "foundation/logging/VLLogger.h"

namespace
{
void logDropped (const juce::String& fileName, const juce::String& reason)
{
    VLLogger::getInstance()->logInfo (fileName + ": " + reason);
}

/** The offset of the marker with this id, or -1 when the file has no such marker. */
juce::int64 findMarkerOffset (const juce::StringPairArray& metadata, int identifier)
{
    const auto numMarkers = metadata.getValue ("NumCuePoints", "0").getIntValue();

    for (int i = 0; i < numMarkers; ++i)
    {
        const auto prefix = "Cue" + juce::String (i);

        if (metadata.getValue (prefix + "Identifier", "-1").getIntValue() == identifier)
            return metadata.getValue (prefix + "Offset", "-1").getLargeIntValue();
    }

    return -1;
}

VLSampleFileLoop fromAiffMarkers (const juce::StringPairArray& metadata, juce::int64 length, const juce::String& fileName)
{
    const auto type = metadata.getValue ("Loop0Type", "0").getIntValue();
    const auto startId = metadata.getValue ("Loop0StartIdentifier", "0").getIntValue();
    const auto endId = metadata.getValue ("Loop0EndIdentifier", "0").getIntValue();

    // Loop type 0 is "no looping"; marker ids start at 1.
    if (type == 0 || (startId == 0 && endId == 0))
        return {};

    const auto startOffset = findMarkerOffset (metadata, startId);
    const auto endMarker = findMarkerOffset (metadata, endId);

    if (startOffset < 0 || endMarker < 0)
    {
        logDropped (fileName, "the loop names marker " + juce::String (startOffset < 0 ? startId : endId)
                                  + ", which the file does not have; the file's loop is ignored.");
        return {};
    }

    auto endOffset = endMarker;

    if (endOffset > length)
    {
        logDropped (fileName, "the loop's end marker " + juce::String (endMarker) + " lies past the file's "
                                  + juce::String (length) + " frames; the loop ends with the file.");
        endOffset = length;
    }

    if (startOffset >= endOffset || endOffset - 1 > std::numeric_limits<int>::max())
    {
        logDropped (fileName, "the loop from marker offset " + juce::String (startOffset) + " to " + juce::String (endMarker)
                                  + " holds no frames of the file; the file's loop is ignored.");
        return {};
    }

    return { (int) startOffset, (int) (endOffset - 1) };
}
} // namespace

VLSampleFileLoop VLSampleFileLoop::fromMetadata (const juce::StringPairArray& metadata, juce::int64 lengthInFrames,
                                                 const juce::String& fileName)
{
    if (metadata.containsKey ("Loop0Start") || ! metadata.containsKey ("Loop0StartIdentifier"))
        return { metadata.getValue ("Loop0Start", "0").getIntValue(), metadata.getValue ("Loop0End", "0").getIntValue() };

    return fromAiffMarkers (metadata, lengthInFrames, fileName);
}
