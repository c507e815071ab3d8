// Writing the current preset to disk, as a preset file or as a bundle folder that carries
// copies of every file the preset refers to, and starting an empty one.

#include "processor/loading/VLFileManager.h"

#include "foundation/files/VLFileNameCheck.h"
#include "foundation/logging/VLLogger.h"
#include "processor/paths/VLPresetPathRewriter.h"

namespace
{
const juce::String presetExtension (".vlpreset");
const char* const untitledPresetName = "Untitled Preset";
} // namespace

bool VLFileManager::writePresetXml (const juce::XmlElement& xml, const juce::File& target)
{
    // Presets are written as they were always written: the default header, CRLF line ends,
    // lines wrapped only past 20000 characters.
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 20000;
    format.newLineChars = "\r\n";

    const auto written = writeSavedFile (target, [&xml, &format] (juce::OutputStream& stream)
    {
        xml.writeTo (stream, format);
        return true;
    });

    // The file that was there is unchanged; the user learns that the preset is not saved.
    if (! written)
    {
        const auto message = "Unable to save the preset to " + target.getFullPathName() + ".";
        VLLogger::getInstance()->logError (message);
        delegate->showMessage (message);
    }

    return written;
}

bool VLFileManager::checkSaveName (const juce::File& target)
{
    // The name becomes the preset's name and, for a bundle, the name of the file inside it.
    auto check = checkFileName (target.getFileName());

    if (check == VLFileNameCheck::valid && target.getFileNameWithoutExtension().trim().isEmpty())
        check = VLFileNameCheck::empty;

    if (check == VLFileNameCheck::valid)
        return true;

    const juce::String message (check == VLFileNameCheck::empty ? "Preset name cannot be empty." : "Invalid preset name.");
    VLLogger::getInstance()->logInfo ("Refused to save as \"" + target.getFullPathName() + "\": " + message);
    delegate->showMessage (message);
    return false;
}

void VLFileManager::takeSavedLocation (const juce::File& folder, const juce::String& name, const juce::File& file)
{
    {
        const juce::ScopedLock sl (folderLock);
        presetFolder = folder;
    }

    presetName = name;
    libraryUrl = juce::URL (file);
    libraryCanonicalUrl = juce::URL (file);
    importedFromExs = false;
    importedFromSfz = false;
}

bool VLFileManager::savePresetAs (const juce::File& target)
{
    if (! checkSaveName (target))
        return false;

    const auto xml = createStateXml (false);

    if (xml == nullptr)
        return false;

    // Only the written file carries the paths as seen from its folder; the loaded tree keeps its own.
    VLPresetPathRewriter::rewrite (*xml, [this] (const juce::String& path) { return resolvePresetFile (path); },
                                   target.getParentDirectory());

    if (! writePresetXml (*xml, target))
        return false;

    // Only a preset that is on disk becomes the file the current one is known by.
    takeSavedLocation (target.getParentDirectory(), target.getFileNameWithoutExtension(), target);
    return true;
}

bool VLFileManager::saveAsBundle (const juce::File& folder)
{
    if (! checkSaveName (folder))
        return false;

    if (! folder.isDirectory())
        folder.createDirectory();

    for (const auto* subFolder : { "Samples", "Images", "IR" })
        folder.getChildFile (subFolder).createDirectory();

    const auto xml = createStateXml (false);

    if (xml == nullptr)
        return false;

    // Only the written file carries the bundle-relative paths; the loaded tree keeps its own.
    // Wavetables and snapshots are not copied: they are named as found from the bundle.
    VLPresetPathRewriter::rewriteOscillatorFiles (*xml, [this] (const juce::String& path) { return resolvePresetFile (path); },
                                                  folder);
    collectBundleResources (xml.get(), folder);

    const auto name = folder.getFileNameWithoutExtension();

    if (! writePresetXml (*xml, folder.getChildFile (name + presetExtension)))
        return false;

    takeSavedLocation (folder, name, folder);
    return true;
}

void VLFileManager::createNewPreset()
{
    unloadPreset (true, true);

    auto xml = juce::parseXML ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vellichordium></Vellichordium>");

    const auto folder = presetFolder.isDirectory() ? presetFolder : sampleLibraryFolder;

    // The current name prefixes the new file's name; one that could lead out of the folder
    // (a name from host state is anyone's) is not used.
    const auto currentName = presetName.toString();
    const auto prefix = checkFileName (currentName) == VLFileNameCheck::valid ? currentName : juce::String (untitledPresetName);
    const auto file = folder.getNonexistentChildFile (prefix, presetExtension, true);

    loadStateFromXML (std::move (xml), juce::URL (file), juce::URL (file), {}, untitledPresetName, folder,
                      VLLoadingProgress::originUser);
}
