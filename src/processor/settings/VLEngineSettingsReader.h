#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reads the sampler's numeric settings from the user's settings file, which anyone
    can edit by hand: a value outside its range is brought into it, and a value that
    is no whole number is ignored so the engine keeps its own; either way the log says
    so. */
namespace VLEngineSettingsReader
{
struct Range
{
    int minimum, maximum;
};

constexpr Range maxVoicesRange { 1, 1000 };
constexpr Range maxOscillatorVoicesRange { 1, 500 };
constexpr Range streamingBufferRange { 1024, 1 << 22 };

/** The key's value within the range; nothing when the key is absent or unreadable. */
std::optional<int> readInt (const juce::PropertySet& settings, const juce::String& key, Range range);
} // namespace VLEngineSettingsReader
