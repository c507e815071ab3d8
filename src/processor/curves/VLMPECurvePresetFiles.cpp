/*
 * Keeps MPE curve presets as XML files and carries their values to and from the live settings.
 * Saving goes from capture() through createElement() to write(); loading goes from read() to
 * apply(). One attribute table drives all of these steps, so the file, the plain Values struct and
 * the atomics stay matched. Names pass checkName() both when a path is built and when a folder is
 * listed, so a listed name is one that fileForName() accepts in that folder.
 */
#include "processor/curves/VLMPECurvePresetFiles.h"

#include "foundation/files/VLAtomicFileWrite.h"
#include "foundation/files/VLFileNameCheck.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace
{
using Values = VLMPECurvePresetFiles::Values;

// Ties an XML attribute to its field in Values and its atomic in the settings, with the range used
// both on reading and on applying.
struct Attribute
{
    const char* name;
    float Values::* value;
    std::atomic<float> VLMPECurveSettings::* setting;
    float minimum, maximum;
};

// In the order the file writes them.
const Attribute attributes[] = {
    { "timbreSensitivity", &Values::timbreSensitivity, &VLMPECurveSettings::timbreSensitivity, -100.0f, 100.0f },
    { "pressureSensitivity", &Values::pressureSensitivity, &VLMPECurveSettings::pressureSensitivity, -100.0f, 100.0f },
    { "timbreMin", &Values::timbreMin, &VLMPECurveSettings::timbreMin, 0.0f, 1.0f },
    { "timbreMax", &Values::timbreMax, &VLMPECurveSettings::timbreMax, 0.0f, 1.0f },
    { "pressureMin", &Values::pressureMin, &VLMPECurveSettings::pressureMin, 0.0f, 1.0f },
    { "pressureMax", &Values::pressureMax, &VLMPECurveSettings::pressureMax, 0.0f, 1.0f },
};

// Shared by toXmlText() and write(), so the text and the file hold the same attributes in the same
// order.
std::unique_ptr<juce::XmlElement> createElement (const VLMPECurvePresetFiles::Values& values)
{
    auto element = std::make_unique<juce::XmlElement> (VLMPECurvePresetFiles::rootElementName);

    for (const auto& attribute : attributes)
        element->setAttribute (attribute.name, (double) (values.*attribute.value));

    return element;
}

} // namespace

namespace VLMPECurvePresetFiles
{
Values capture (const VLMPECurveSettings& settings)
{
    // The atomics are read one after another, so a change made meanwhile can leave the result with
    // values from before and after it.
    Values values;

    for (const auto& attribute : attributes)
        values.*attribute.value = (settings.*attribute.setting).load();

    return values;
}

void apply (const Values& values, VLMPECurveSettings& settings)
{
    // Clamps again although read() has done so, because Values can also be filled in by other
    // callers.
    for (const auto& attribute : attributes)
        (settings.*attribute.setting).store (juce::jlimit (attribute.minimum, attribute.maximum, values.*attribute.value));
}

juce::File getDefaultFolder()
{
    return getUserDataFolder().getChildFile ("Settings").getChildFile ("MPECurveSettings");
}

bool createFolder (const juce::File& folder)
{
    // An ordinary file already at the path is left untouched, and the directory test below then
    // returns false. The result of the creation is also judged by that test.
    if (folder.getFullPathName().isNotEmpty() && ! folder.exists())
        folder.createDirectory();

    return folder.isDirectory();
}

NameCheck checkName (const juce::String& name)
{
    // Maps the general file name check onto this namespace's own enum; there is no default case,
    // so a compiler can warn when a new result is not handled.
    switch (checkFileName (name))
    {
        case VLFileNameCheck::empty:    return NameCheck::empty;
        case VLFileNameCheck::invalid:  return NameCheck::invalid;
        case VLFileNameCheck::valid:    break;
    }

    return NameCheck::valid;
}

juce::String messageForName (NameCheck check)
{
    switch (check)
    {
        case NameCheck::empty:      return "Preset name cannot be empty.";
        case NameCheck::invalid:    return "Invalid preset name.";
        case NameCheck::valid:      break;
    }

    return {};
}

juce::File fileForName (const juce::File& folder, const juce::String& name)
{
    // getChildFile() resolves ".." and absolute paths, so the name has to be checked before the
    // join to keep the result directly inside the folder.
    if (checkName (name) != NameCheck::valid || folder.getFullPathName().isEmpty())
        return {};

    // The extension is appended, not substituted, so a name with a dot survives: "Soft.2" becomes
    // "Soft.2.vlmpecurvesettings".
    return folder.getChildFile (name + fileExtension);
}

juce::StringArray listNames (const juce::File& folder)
{
    juce::StringArray names;

    if (! folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        // Strips only the last extension, which undoes what fileForName() appended.
        const auto name = file.getFileNameWithoutExtension();

        if (checkName (name) == NameCheck::valid)
            names.add (name);
    }

    // The order of a directory search is not defined, so the names are sorted; case counts, which
    // puts "Zed" before "alto".
    names.sort (false);
    return names;
}

std::optional<Values> read (const juce::File& file)
{
    juce::String text, error;
    std::unique_ptr<juce::XmlElement> element;

    // Parsing runs only if the text was read; a failure of either step leaves the element null and
    // ends in the one branch below.
    if (VLGuardedFileReader::readText (file, text, error, maxFileBytes))
        element = VLGuardedFileReader::parseXml (text, file.getFullPathName(), error);

    if (element == nullptr)
    {
        VLLogger::getInstance()->logInfo ("VLMPECurvePresetFiles::read(): " + error);
        return std::nullopt;
    }

    // Starts from the factory values, so an attribute skipped in the loop needs no further
    // handling.
    Values values;

    for (const auto& attribute : attributes)
    {
        if (! element->hasAttribute (attribute.name))
            continue;

        // "nan" and "inf" parse as numbers that the curves cannot use: taken as missing.
        const auto read = parseNumber (element->getStringAttribute (attribute.name));

        // Finite values outside the range are pulled to its edge: a timbreMin of 2 becomes 1, a
        // timbreSensitivity of -250 becomes -100.
        if (std::isfinite (read))
            values.*attribute.value = juce::jlimit (attribute.minimum, attribute.maximum, (float) read);
    }

    return values;
}

juce::String toXmlText (const Values& values)
{
    return createElement (values)->toString();
}

bool write (const Values& values, const juce::File& target)
{
    // The lambda holds the values by reference, so it must be run before this function returns.
    return writeFileAtomically (target, [&values] (juce::OutputStream& stream)
    {
        createElement (values)->writeTo (stream);
        return true;
    });
}

bool move (const juce::File& source, const juce::File& target)
{
    return renameFileOver (source, target);
}
} // namespace VLMPECurvePresetFiles
