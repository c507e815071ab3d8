/*
 * Converts between the linear gain held by "Main Volume" and the decibel text shown for it, and
 * builds the list of host parameters. create gives both converters to that one parameter, so shown
 * and typed values share the same floor. The caller owns the finished list.
 */
#include "effects/parameters/VLHostParameters.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace VLHostParameters
{
namespace
{
constexpr float floorDecibels = -100.0f;
}

juce::String gainToDecibelText (float gain, int maximumStringLength)
{
    // The test on gain keeps zero, negative and NaN values away from the logarithm; they read as
    // the floor. A gain of 4, the top of the range, gives about 12.04.
    const auto decibels = gain > 0.0f ? juce::jmax (floorDecibels, 20.0f * std::log10 (gain))
                                      : floorDecibels;
    const juce::String text (decibels);
    // A limit of zero or less means the text is not cut.
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

float decibelTextToGain (const juce::String& text)
{
    const auto decibels = (float) parseNumber (text);
    // Typing -6 gives 10^-0.3, about 0.501.
    return decibels > floorDecibels ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

std::vector<std::unique_ptr<VLAudioParameterFloat>> create()
{
    std::vector<std::unique_ptr<VLAudioParameterFloat>> parameters;
    parameters.reserve ((size_t) numParameters);

    parameters.push_back (std::make_unique<VLAudioParameterFloat> (
        juce::ParameterID { "mainVolume", 1 }, "Main Volume",
        juce::NormalisableRange<float> (0.0f, 4.0f, 0.0000001f), 1.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB")
                                             .withStringFromValueFunction (gainToDecibelText)
                                             .withValueFromStringFunction (decibelTextToGain)));

    parameters.push_back (std::make_unique<VLAudioParameterFloat> (
        juce::ParameterID { "mainTuning", 1 }, "Main Tuning",
        juce::NormalisableRange<float> (-36.0f, 36.0f, 0.01f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("semitones")));

    // Padding keeps each id three digits long: i = 7 gives "param007".
    for (int i = 0; i < numGenericParameters; ++i)
        parameters.push_back (std::make_unique<VLAudioParameterFloat> (
            juce::ParameterID { "param" + juce::String (i).paddedLeft ('0', 3), 1 }, juce::String(),
            juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.0f));

    return parameters;
}
} // namespace VLHostParameters
