/*
 * Moves the curve values between the live atomics and two stores, a property set and an XML state.
 * Three tables tie each key to a member pointer, a factory value and a range, and every function
 * here that reads or writes values is a loop over them. A value added to a table is therefore
 * loaded, saved, clamped and put into the state without further code. Each value is stored as its
 * own atomic, so a thread reading the curves during a load can meet new values beside old ones.
 */
#include "processor/curves/VLCurveSettingsStorage.h"

#include "foundation/parsing/VLNumberParser.h"

namespace
{
// One row of the integer table; the member pointer lets a single loop reach the same field in
// whichever preprocessor it is given.
struct IntValue
{
    const char* key;
    std::atomic<int> VLVelocityPreprocessor::* field;
    int factory, minimum, maximum;
};

struct FloatValue
{
    const char* key;
    float factory, minimum, maximum;
};

// Keys are the names under which users' settings and saved states hold the values, so renaming one
// makes stored values read as missing.
const IntValue velocityInts[] = {
    { "velocityPreprocessorOutLow", &VLVelocityPreprocessor::outLow, 0, 0, 127 },
    { "velocityPreprocessorOutHigh", &VLVelocityPreprocessor::outHigh, 127, 0, 127 },
    { "velocityPreprocessorRandom", &VLVelocityPreprocessor::random, 0, 0, 64 },
};

struct VelocityFloat
{
    FloatValue value;
    std::atomic<float> VLVelocityPreprocessor::* field;
};

const VelocityFloat velocityFloats[] = {
    { { "velocityPreprocessorDrive", 0.0f, -1.0f, 1.0f }, &VLVelocityPreprocessor::drive },
    { { "velocityPreprocessorCompression", 0.0f, -1.0f, 1.0f }, &VLVelocityPreprocessor::compression },
};

struct MpeFloat
{
    FloatValue value;
    std::atomic<float> VLMPECurveSettings::* field;
};

const MpeFloat mpeFloats[] = {
    { { "mpeTimbreSensitivity", 0.0f, -100.0f, 100.0f }, &VLMPECurveSettings::timbreSensitivity },
    { { "mpeTimbreMin", 0.0f, 0.0f, 1.0f }, &VLMPECurveSettings::timbreMin },
    { { "mpeTimbreMax", 1.0f, 0.0f, 1.0f }, &VLMPECurveSettings::timbreMax },
    { { "mpePressureSensitivity", 0.0f, -100.0f, 100.0f }, &VLMPECurveSettings::pressureSensitivity },
    { { "mpePressureMin", 0.0f, 0.0f, 1.0f }, &VLMPECurveSettings::pressureMin },
    { { "mpePressureMax", 1.0f, 0.0f, 1.0f }, &VLMPECurveSettings::pressureMax },
};

// A value that is not a number (a damaged file) keeps the factory value
// rather than reaching the curves as NaN.
float clampFloat (double read, const FloatValue& value)
{
    // This must come before the clamp, because comparisons with NaN are false and jlimit would let
    // it through.
    if (! std::isfinite (read))
        return value.factory;

    // Each value is held to its own range only; a minimum is not compared with its maximum. For
    // example, a drive of 3 becomes 1.
    return juce::jlimit (value.minimum, value.maximum, (float) read);
}

// Turns "mpeTimbreMin" into "_mpeTimbreMin", for reading and writing alike, so the two sides
// cannot drift apart.
juce::String stateAttribute (const char* key)
{
    return "_" + juce::String (key);
}

/** The number a settings file holds under the key, or the factory value when it holds none. */
double readStoredNumber (const juce::PropertySet& settings, const FloatValue& value)
{
    // The key is looked up first so that a missing one gives the factory value instead of the
    // result of parsing empty text.
    return settings.containsKey (value.key) ? parseNumber (settings.getValue (value.key)) : (double) value.factory;
}
} // namespace

namespace VLCurveSettingsStorage
{
void loadVelocitySettings (VLVelocityPreprocessor& target, const juce::PropertySet& settings)
{
    // A missing key yields the factory value from getIntValue(), while a stored number is clamped:
    // a random of 100 becomes 64.
    for (const auto& v : velocityInts)
        (target.*v.field).store (juce::jlimit (v.minimum, v.maximum, settings.getIntValue (v.key, v.factory)));

    for (const auto& v : velocityFloats)
        (target.*v.field).store (clampFloat (readStoredNumber (settings, v.value), v.value));
}

void loadMpeSettings (VLMPECurveSettings& target, const juce::PropertySet& settings)
{
    for (const auto& v : mpeFloats)
        (target.*v.field).store (clampFloat (readStoredNumber (settings, v.value), v.value));
}

void saveVelocitySettings (const VLVelocityPreprocessor& source, juce::PropertySet& settings)
{
    for (const auto& v : velocityInts)
        settings.setValue (v.key, (source.*v.field).load());

    for (const auto& v : velocityFloats)
        settings.setValue (v.value.key, (double) (source.*v.field).load());
}

void saveMpeSettings (const VLMPECurveSettings& source, juce::PropertySet& settings)
{
    for (const auto& v : mpeFloats)
        settings.setValue (v.value.key, (double) (source.*v.field).load());
}

void loadFromState (VLVelocityPreprocessor& velocity, VLMPECurveSettings& mpe, const juce::XmlElement& state)
{
    // Unlike the settings loaders, a missing attribute does not bring back the factory value, so a
    // state without it leaves the running value alone.
    for (const auto& v : velocityInts)
        if (const auto name = stateAttribute (v.key); state.hasAttribute (name))
            (velocity.*v.field).store (juce::jlimit (v.minimum, v.maximum, state.getIntAttribute (name)));

    // A present attribute that reads as NaN or infinity does fall back to the factory value,
    // inside clampFloat().
    for (const auto& v : velocityFloats)
        if (const auto name = stateAttribute (v.value.key); state.hasAttribute (name))
            (velocity.*v.field).store (clampFloat (parseNumber (state.getStringAttribute (name)), v.value));

    for (const auto& v : mpeFloats)
        if (const auto name = stateAttribute (v.value.key); state.hasAttribute (name))
            (mpe.*v.field).store (clampFloat (parseNumber (state.getStringAttribute (name)), v.value));
}

void writeToState (const VLVelocityPreprocessor& velocity, const VLMPECurveSettings& mpe, juce::XmlElement& state)
{
    // Uses the same tables and name helper as loadFromState(), which keeps the written attributes
    // readable there.
    for (const auto& v : velocityInts)
        state.setAttribute (stateAttribute (v.key), (velocity.*v.field).load());

    for (const auto& v : velocityFloats)
        state.setAttribute (stateAttribute (v.value.key), (double) (velocity.*v.field).load());

    for (const auto& v : mpeFloats)
        state.setAttribute (stateAttribute (v.value.key), (double) (mpe.*v.field).load());
}
} // namespace VLCurveSettingsStorage
