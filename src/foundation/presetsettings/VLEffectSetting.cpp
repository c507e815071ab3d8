/*
 * Translates an effect node's properties into typed fields and keeps them current as the tree
 * changes. loadFromTree sends each property through readProperty, which handles the special ones
 * itself and leaves plain numbers to findPlainNumberField; applyTypeDefaults then fills what is
 * still unset. A later change takes the same readProperty path for that one property, after which
 * the listeners are told. Levels are held as linear factors, whichever unit the node uses.
 */
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

#include <cmath>

namespace
{
// Must equal the initial value of the float fields in the header, since setIfUnset recognises an
// untouched field by exact comparison.
constexpr float unset = -1.0f;
// One over the square root of two, the shared default for resonance and q in the filter types
// below.
constexpr float inverseSqrtTwo = 0.70710677f;

struct TypeKeyword
{
    const char* keyword;
    int type;
};

// Keywords may share a code: "lowpass" and "lowpass_4pl" both select lowpass. "notch" and "peak"
// do too, and there readProperty keeps the difference in the notch flag.
constexpr TypeKeyword typeKeywords[] =
{
    { "chorus", VLEffectSetting::EffectType::chorus },
    { "convolution", VLEffectSetting::EffectType::convolution },
    { "delay", VLEffectSetting::EffectType::delay },
    { "gain", VLEffectSetting::EffectType::gain },
    { "lowpass", VLEffectSetting::EffectType::lowpass },
    { "lowpass_4pl", VLEffectSetting::EffectType::lowpass },
    { "lowpass_1pl", VLEffectSetting::EffectType::lowpassOnePole },
    { "bandpass", VLEffectSetting::EffectType::bandpass },
    { "highpass", VLEffectSetting::EffectType::highpass },
    { "phaser", VLEffectSetting::EffectType::phaser },
    { "reverb", VLEffectSetting::EffectType::reverb },
    { "wave_folder", VLEffectSetting::EffectType::waveFolder },
    { "wave_shaper", VLEffectSetting::EffectType::waveShaper },
    { "notch", VLEffectSetting::EffectType::peak },
    { "peak", VLEffectSetting::EffectType::peak },
    { "pitch_shift", VLEffectSetting::EffectType::pitchShift },
    { "stereo_simulator", VLEffectSetting::EffectType::stereoSimulator },
    { "bit_crusher", VLEffectSetting::EffectType::bitCrusher }
};

void setIfUnset (float& field, float value) noexcept
{
    if (field == unset)
        field = value;
}

// Numbers outside the range move to its nearest end: with limits 1 and 24, 30 becomes 24 and 0
// becomes 1.
float clampedNumber (const juce::var& value, float low, float high)
{
    return juce::jlimit (low, high, (float) parseNumber (value));
}
} // namespace

VLEffectSetting::VLEffectSetting (VLResourcePathResolver& fileManagerToUse, juce::ValueTree nodeToUse)
    : fileManager (&fileManagerToUse),
      node (std::move (nodeToUse))
{
    // Reading comes before registering, so the fields and defaults are complete before a change
    // callback can arrive.
    loadFromTree();
    node.addListener (this);
}

VLEffectSetting::~VLEffectSetting()
{
    // The tree data can outlive this object through other handles, so the registration must not
    // stay behind.
    node.removeListener (this);
}

int VLEffectSetting::effectTypeFromKeyword (const juce::String& keyword)
{
    for (const auto& entry : typeKeywords)
        if (keyword == entry.keyword)
            return entry.type;

    // An unknown keyword gives none, for which applyTypeDefaults fills nothing in.
    return EffectType::none;
}

void VLEffectSetting::loadFromTree()
{
    // The gain rule for "level" depends on the unit, so the unit goes first
    // wherever the node lists it.
    if (node.hasProperty (VLIds::levelUnit))
        readProperty (VLIds::levelUnit, node[VLIds::levelUnit]);

    // The unit comes round a second time here, which changes nothing because the same text gives
    // the same value. Fields are not reset first, so a property the node lacks leaves its field as
    // it was.
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto property = node.getPropertyName (i);
        readProperty (property, node[property]);
    }

    // Has to follow the loop, because the defaults depend on the type read there and may only fill
    // fields that the node left out.
    applyTypeDefaults();
}

void VLEffectSetting::applyTypeDefaults()
{
    switch (type)
    {
        case EffectType::chorus:
            setIfUnset (mix, 0.5f);
            setIfUnset (modDepth, 0.2f);
            setIfUnset (modRate, 0.2f);
            break;

        case EffectType::convolution:
            setIfUnset (mix, 0.5f);
            break;

        case EffectType::delay:
            setIfUnset (wetLevel, 0.5f);
            setIfUnset (delayTime, 0.5f);
            // Negative, yet different from the unset marker, so the field counts as filled from
            // here on.
            setIfUnset (stereoOffset, -0.02f);
            setIfUnset (feedback, 0.5f);
            break;

        case EffectType::gain:
            // The field holds a factor, so this is about -6 dB whatever levelUnit says.
            setIfUnset (level, 0.5f);
            break;

        case EffectType::lowpass:
            setIfUnset (frequency, 22000.0f);
            setIfUnset (resonance, inverseSqrtTwo);
            break;

        case EffectType::bandpass:
            setIfUnset (frequency, 3000.0f);
            setIfUnset (resonance, inverseSqrtTwo);
            break;

        case EffectType::highpass:
            setIfUnset (frequency, 60.0f);
            setIfUnset (resonance, inverseSqrtTwo);
            break;

        case EffectType::phaser:
            setIfUnset (mix, 0.8f);
            setIfUnset (modDepth, 0.2f);
            setIfUnset (modRate, 0.2f);
            setIfUnset (centerFrequency, 400.0f);
            setIfUnset (feedback, 0.7f);
            break;

        case EffectType::reverb:
            setIfUnset (damping, 0.3f);
            setIfUnset (roomSize, 0.7f);
            setIfUnset (wetLevel, 0.0f);
            break;

        case EffectType::waveFolder:
            setIfUnset (drive, 1.0f);
            setIfUnset (threshold, 0.25f);
            break;

        case EffectType::waveShaper:
            setIfUnset (drive, 1.0f);
            setIfUnset (outputLevel, 0.1f);
            setIfUnset (driveBoost, 0.0f);
            break;

        // Serves both the "peak" and the "notch" keyword, so the two get the same defaults.
        case EffectType::peak:
            setIfUnset (gain, 0.0f);
            setIfUnset (frequency, 22040.0f);
            setIfUnset (q, inverseSqrtTwo);
            break;

        case EffectType::pitchShift:
            setIfUnset (pitchShift, 0.0f);
            setIfUnset (mix, 1.0f);
            break;

        case EffectType::stereoSimulator:
            setIfUnset (delayTime, 0.005f);
            setIfUnset (width, 0.5f);
            setIfUnset (modRate, 0.5f);
            setIfUnset (modDepth, 0.3f);
            break;

        case EffectType::bitCrusher:
            setIfUnset (bitDepth, 24.0f);
            setIfUnset (sampleRateReduction, 1.0f);
            setIfUnset (mix, 1.0f);
            break;

        default:
            break;
    }
}

// Each path returns a linear factor. Types other than gain ignore levelUnit: a "dB" text is
// converted and a bare number is taken as the factor itself.
float VLEffectSetting::readLevel (const juce::var& value) const
{
    if (type != EffectType::gain)
        return (float) parseLinearGain (value.toString());

    // With the linear unit a bare number is the factor, held to 0..8, so 10 becomes 8.
    if (levelUnit == 1)
        return clampedNumber (value, 0.0f, 8.0f);

    // A gain effect in decibels: "-6dB" and "-6" both mean -6 dB.
    auto text = value.toString();

    if (text.contains ("dB"))
        text = text.upToFirstOccurrenceOf ("dB", false, false);

    const auto decibels = juce::jlimit (-100.0, 24.0, parseNumber (text));
    // Dividing by 20 is written as * 0.05: -6 gives about 0.501 and the upper limit of 24 about
    // 15.85. At -100 the result is exactly 0, so the lowest setting is true silence.
    return decibels > -100.0 ? (float) std::pow (10.0, decibels * 0.05) : 0.0f;
}

float* VLEffectSetting::findPlainNumberField (const juce::Identifier& property) noexcept
{
    // The table holds addresses of this object's own fields, so it is built per call and cannot be
    // shared between settings. Only properties stored without clamping belong here; those with a
    // range or a special reading have their own branch in readProperty.
    const std::pair<const juce::Identifier*, float*> fields[] =
    {
        { &VLIds::centerFrequency, &centerFrequency },
        { &VLIds::damping, &damping },
        { &VLIds::drive, &drive },
        { &VLIds::driveBoost, &driveBoost },
        { &VLIds::frequency, &frequency },
        { &VLIds::gain, &gain },
        { &VLIds::mix, &mix },
        { &VLIds::modDepth, &modDepth },
        { &VLIds::modRate, &modRate },
        { &VLIds::outputLevel, &outputLevel },
        { &VLIds::pitchShift, &pitchShift },
        { &VLIds::release, &release },
        { &VLIds::stereoOffset, &stereoOffset },
        { &VLIds::threshold, &threshold },
        { &VLIds::delayTime, &delayTime },
        { &VLIds::feedback, &feedback },
        { &VLIds::q, &q },
        { &VLIds::resonance, &resonance },
        { &VLIds::roomSize, &roomSize },
        { &VLIds::wetLevel, &wetLevel }
    };

    for (const auto& [identifier, field] : fields)
        if (property == *identifier)
            return field;

    // Null tells readProperty that the property is not a plain number, and it then stores nothing.
    return nullptr;
}

void VLEffectSetting::readProperty (const juce::Identifier& property, const juce::var& value)
{
    if (property == VLIds::type)
    {
        // The code and the notch flag come from the same text and must be set together, as the
        // code alone cannot tell a notch from a peak.
        type = effectTypeFromKeyword (value.toString());
        notch = value.toString() == "notch";
    }
    else if (property == VLIds::enabled)
    {
        // For a text value JUCE takes "true", "yes" or a non-zero number as true.
        enabled = (bool) value;
    }
    else if (property == VLIds::highQuality)
    {
        highQuality = (bool) value;
    }
    else if (property == VLIds::irFile)
    {
        irFile = fileManager->resolveResourcePath (value.toString()).getFullPathName();
    }
    else if (property == VLIds::levelUnit)
    {
        // Letter case is ignored here, and any text other than "linear" means decibels.
        levelUnit = value.toString().toLowerCase() == "linear" ? 1 : 0;
    }
    else if (property == VLIds::delayTimeFormat)
    {
        // Unlike the level unit, this keyword must match in exact letter case; other texts select
        // seconds.
        delayTimeFormat = value.toString() == "musical_time" ? 1 : 0;
    }
    else if (property == VLIds::algorithm)
    {
        // A text that is no known keyword is converted to an integer, so "1" selects schroeder.
        // Text without a leading number converts to 0, which is lauridsen.
        const auto keyword = value.toString().toLowerCase();

        if (keyword == "lauridsen")         algorithm = ReverbAlgorithm::lauridsen;
        else if (keyword == "schroeder")    algorithm = ReverbAlgorithm::schroeder;
        else if (keyword == "adt")          algorithm = ReverbAlgorithm::adt;
        else                                algorithm = (int) value;
    }
    else if (property == VLIds::width)
    {
        width = clampedNumber (value, 0.0f, 1.0f);
    }
    else if (property == VLIds::bitDepth)
    {
        bitDepth = clampedNumber (value, 1.0f, 24.0f);
    }
    else if (property == VLIds::sampleRateReduction)
    {
        sampleRateReduction = clampedNumber (value, 1.0f, 32.0f);
    }
    else if (property == VLIds::dryWet)
    {
        // Shares its field with the wetLevel property, which is stored unclamped through the
        // table. If a node has both, the one read last wins.
        wetLevel = clampedNumber (value, 0.0f, 1.0f);
    }
    else if (property == VLIds::level)
    {
        level = readLevel (value);
    }
    else if (auto* field = findPlainNumberField (property))
    {
        *field = (float) parseNumber (value);
    }
}

void VLEffectSetting::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // The node also reports property changes of its descendants, which do not belong to this
    // effect's fields.
    if (changedTree != node)
        return;

    // A removed property reads as an empty value; defaults are not applied again.
    readProperty (property, node[property]);
    // Called after the field is stored, so a listener that reads the setting sees the new value.
    listeners.call ([this] (Listener& listener) { listener.effectSettingChanged (this); });
}
