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
          linesBefore (VLLogger::getInstance()->getRecentLines())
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
        return countIn (VLLogger::getInstance()->getRecentLines(), message) - countIn (linesBefore, message);
    }

    /** The messages written since construction, oldest first. */
    juce::StringArray getNewMessages() const
    {
        const auto lines = VLLogger::getInstance()->getRecentLines();
        juce::StringArray messages;

        for (int i = lines.size() - linesBefore.size(); --i >= 0;)
            messages.add (messageOf (lines[i]));

        return messages;
    }

private:
    // A written line is the time stamp, ": " and the message.
    static juce::String messageOf (const juce::String& line)
    {
        return line.fromFirstOccurrenceOf (": ", false, false);
    }

    static int countIn (const juce::StringArray& lines, const juce::String& message)
    {
        int found = 0;

        for (const auto& line : lines)
            if (messageOf (line) == message)
                ++found;

        return found;
    }

    const int previousThreshold;
    const juce::StringArray linesBefore;
};
} // namespace vltest
