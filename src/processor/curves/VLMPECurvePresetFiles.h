#pragma once

#include "processor/curves/VLMPECurveSettings.h"

#include <juce_core/juce_core.h>

#include <optional>

/** Named MPE curve presets: one small XML file per preset, "<name>.vlmpecurvesettings",
    in a folder of the user's data. A preset's name is its file name without the
    extension; every name is checked before it becomes a path, so a preset file is
    always a direct child of the folder. Message thread only. */
namespace VLMPECurvePresetFiles
{
constexpr const char* fileExtension = ".vlmpecurvesettings";
constexpr const char* rootElementName = "MPECurveSettings";

/** Preset files hold six numbers; anything larger is not one. */
constexpr juce::int64 maxFileBytes = 64 * 1024;

/** The six values of a preset, with the factory values. */
struct Values
{
    float timbreSensitivity = 0.0f;
    float pressureSensitivity = 0.0f;
    float timbreMin = 0.0f;
    float timbreMax = 1.0f;
    float pressureMin = 0.0f;
    float pressureMax = 1.0f;

    bool operator== (const Values&) const = default;
};

/** The live values of the settings. */
Values capture (const VLMPECurveSettings& settings);

/** Stores the values into the settings, sensitivities held to -100..100, the rest to 0..1. */
void apply (const Values& values, VLMPECurveSettings& settings);

/** The user data folder's "Settings" / "MPECurveSettings"; not created here. */
juce::File getDefaultFolder();

/** Creates the folder when nothing exists at its path; whether it is a folder now. */
bool createFolder (const juce::File& folder);

enum class NameCheck { valid, empty, invalid };

/** Empty or blank names are empty; names with a slash or backslash, "." or "..", a
    leading ".", control characters or more than 255 bytes of UTF-8 are invalid. */
NameCheck checkName (const juce::String& name);

/** The message a refused name is answered with; empty for a valid name. */
juce::String messageForName (NameCheck check);

/** The preset file of a name in the folder; an empty File for a name that is not valid. */
juce::File fileForName (const juce::File& folder, const juce::String& name);

/** The names of the folder's preset files (regular files or links to them, not
    sub-folders), sorted by character code. Files whose name is no valid preset name
    are left out. */
juce::StringArray listNames (const juce::File& folder);

/** Reads a preset file: the root element's name does not matter; a missing attribute,
    or one that reads as no finite number, keeps its factory value; other text reads as
    0; every value is held to its range. Nothing for a file that cannot be read or
    parsed (missing, not a regular file, too large, too deep, malformed). */
std::optional<Values> read (const juce::File& file);

/** The file's text: JUCE's XML writer with its default format (the UTF-8 declaration,
    CRLF line ends, attributes wrapped at 60 columns), the values widened to double. */
juce::String toXmlText (const Values& values);

/** Writes the preset to a temporary file beside the target and moves it into place in
    one step, so an existing preset is replaced whole or not at all. */
bool write (const Values& values, const juce::File& target);

/** Moves a file onto another path in one step, replacing what is there; false (leaving
    both as they were) when the source is missing or the move fails. */
bool move (const juce::File& source, const juce::File& target);
} // namespace VLMPECurvePresetFiles
