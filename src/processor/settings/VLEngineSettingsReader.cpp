/*
 * Turns one hand-editable settings entry into a number the engine can use, checking the text
 * before converting it, then limiting the value to the range and logging either kind of
 * correction.
 */
#include "processor/settings/VLEngineSettingsReader.h"

#include "foundation/logging/VLLogger.h"

std::optional<int> VLEngineSettingsReader::readInt (const juce::PropertySet& settings, const juce::String& key, Range range)
{
    if (! settings.containsKey (key))
        return std::nullopt;

    const auto text = settings.getValue (key).trim();
    // One leading minus is set aside so that the rest can be checked as digits; "-5" passes and is
    // then raised to the minimum, while "+5" and "2.5" are refused.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
    {
        VLLogger::getInstance()->logError ("applyEngineSettings(): \"" + key + "\" is \"" + text
                                           + "\", which is no whole number; the engine keeps its own value.");
        return std::nullopt;
    }

    // At most nine digits get here, so the value always fits an int.
    const auto value = text.getIntValue();
    const auto limited = juce::jlimit (range.minimum, range.maximum, value);

    if (limited != value)
        VLLogger::getInstance()->logError ("applyEngineSettings(): \"" + key + "\" is " + juce::String (value) + ", outside "
                                           + juce::String (range.minimum) + ".." + juce::String (range.maximum)
                                           + "; using " + juce::String (limited) + ".");

    return limited;
}
