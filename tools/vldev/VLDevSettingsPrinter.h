#pragma once

#include "VLDevPreset.h"

/** Text forms of the settings objects of a preset, one object a line, every
    field shown after its defaults. */
namespace VLDevSettingsPrinter
{
/** A number without trailing zeros (at most six decimals). */
juce::String formatNumber (double value);

juce::String describeEffectSetting (const VLEffectSetting& setting);
juce::String describeTag (const VLSampleTag& tag);
juce::String describeBusSetting (const VLAudioBusSetting& bus);
juce::String describeBinding (const VLBindingSettings& settings, const VLInstrument& instrument, bool playerIdentifierWasGiven);

/** Every effect setting, tag, bus setting and binding of the preset, in node order. */
juce::String printPresetSettings (VLDevPreset& preset);

juce::String getEffectTypeKeyword (int type);
juce::String getTranslationModeKeyword (int mode);
} // namespace VLDevSettingsPrinter
