#pragma once

#include "processor/settings/VLEngineSettingsReader.h"

/** The plug-in-wide settings the processor owns in "Vellichordium.xml": each key with
    the value used while it is absent and, for numbers, the range a stored value is held
    to. The file is hand-editable, so every number is clamped when it is read. */
namespace VLProcessorSettingsKeys
{
struct IntSetting
{
    const char* key;
    int fallback, minimum, maximum;

    int clamp (int value) const noexcept    { return value < minimum ? minimum : (value > maximum ? maximum : value); }
};

struct BoolSetting
{
    const char* key;
    bool fallback;
};

inline constexpr BoolSetting mpeEnabled { "mpeEnabled", false };
inline constexpr BoolSetting midiOutputEnabled { "midiOutputEnabled", false };
inline constexpr BoolSetting selectSamplesBasedOnAdjustedTuning { "selectSamplesBasedOnAdjustedTuning", false };
inline constexpr BoolSetting sampleEngineAutoMode { "sampleEngineAutoMode", true };
inline constexpr BoolSetting disableEffectsWhenNotInUse { "disableEffectsWhenNotInUse", false };
inline constexpr BoolSetting detailedLoggingEnabled { "detailedLoggingEnabled", false };
inline constexpr BoolSetting mtsClientEnabled { "mtsClientEnabled", true };
inline constexpr BoolSetting forceBarebonesLayout { "forceBarebonesLayout", false };
inline constexpr BoolSetting onscreenKeyboardRespondsToComputerKeyboard { "onscreenKeyboardShouldRespondToComputerKeyboard", true };
inline constexpr BoolSetting dontQueryForUpdate { "dontQueryForUpdate", false };

inline constexpr IntSetting numMpeChannels { "numMPEChannels", 15, 0, 15 };
inline constexpr IntSetting notePitchBendRange { "notePitchBendRange", 48, 0, 96 };
// Its fallback is the loaded instrument's own pitch-bend range.
inline constexpr IntSetting masterPitchBendRange { "masterPitchBendRange", 2, 0, 96 };
inline constexpr IntSetting midiInputChannel { "midiInputChannel", 0, 0, 16 };   // 0: all channels
inline constexpr IntSetting sampleEngineMode { "sampleEngineMode", 2, 1, 2 };     // 1 memory, else streaming
inline constexpr IntSetting maxVoices { "maxVoices", 100, VLEngineSettingsReader::maxVoicesRange.minimum,
                                        VLEngineSettingsReader::maxVoicesRange.maximum };
inline constexpr IntSetting maxOscillatorVoices { "maxOscillatorVoices", 32, VLEngineSettingsReader::maxOscillatorVoicesRange.minimum,
                                                  VLEngineSettingsReader::maxOscillatorVoicesRange.maximum };

inline constexpr const char* diskStreamingReadBufferSize = "diskStreamingReadBufferSize";
inline constexpr const char* diskStreamingPreloadBufferSize = "diskStreamingPreloadBufferSize";

/** Logger thresholds: detailed logging shows the detail lines too. */
inline constexpr int detailedLogLevel = 200;
inline constexpr int normalLogLevel = 300;
} // namespace VLProcessorSettingsKeys
