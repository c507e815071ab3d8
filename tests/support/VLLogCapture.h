#pragma once

#include "foundation/logging/VLLogger.h"

namespace vltest
{
/** Lowers the logger's threshold for its lifetime and counts the lines
    written since it was made. Message thread only. */
class LogCapture
{
public:
    explicit LogCapture (int threshold = 100)
        : previousThreshold (VLLogger::getInstance()->getLogLevel()),
          writtenBefore (countWrittenLines())
    {
        VLLogger::getInstance()->setLogLevel (threshold);
    }

    ~LogCapture()
    {
        VLLogger::getInstance()->setLogLevel (previousThreshold);
    }

    /** How many lines with exactly this message were written since construction. */
    int count (const juce::String& message) const
    {
        int found = 0;

        for (const auto& written : getNewMessages())
            if (written == message)
                ++found;

        return found;
    }

    /** The messages written since construction, oldest first. */
    juce::StringArray getNewMessages() const
    {
        const auto lines = VLLogger::getInstance()->getRecentLines();
        juce::StringArray messages;

        for (int i = countNewLines (lines); --i >= 0;)
            messages.add (messageOf (lines[i]));

        return messages;
    }

private:
    // Lines queued on other threads before construction count as written before it.
    static juce::uint64 countWrittenLines()
    {
        VLLogger::getInstance()->getRecentLines();
        return VLLogger::getInstance()->getNumWrittenLines();
    }

    // A written line is the time stamp, ": " and the message.
    static juce::String messageOf (const juce::String& line)
    {
        return line.fromFirstOccurrenceOf (": ", false, false);
    }

    // The logger keeps its newest lines, newest first, and lets the oldest go once it
    // holds its maximum (an earlier test may have filled it): its count of written lines
    // says how many of them are new.
    int countNewLines (const juce::StringArray& lines) const
    {
        const auto written = VLLogger::getInstance()->getNumWrittenLines();
        return (int) juce::jmin ((juce::uint64) lines.size(), written - writtenBefore);
    }

    const int previousThreshold;
    const juce::uint64 writtenBefore;
};
} // namespace vltest
