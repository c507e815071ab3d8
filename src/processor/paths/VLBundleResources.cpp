/*
 * Makes a preset's XML refer to files inside its bundle. The collector walks the element tree,
 * resolves each file attribute, copies the file into the Samples, IR or Images folder and rewrites
 * the attribute as a relative path such as "Samples/kick.wav". Each folder remembers which source
 * got which value, so a file named twice is copied once. An attribute whose file can't be found or
 * copied keeps its text.
 */
#include "processor/paths/VLBundleResources.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/logging/VLLogger.h"
#include "processor/paths/VLPresetFileAttributes.h"

namespace
{
/** name with "_n" before its extension (the text from the last '.'). */
juce::String numberedName (const juce::String& name, int number)
{
    const auto dot = name.lastIndexOfChar ('.');
    // A dot before the last backslash is not an extension: "a.b\c" with 1 becomes "a.b\c_1", while
    // "kick.wav" becomes "kick_1.wav".
    const auto hasExtension = dot >= 0 && dot > name.lastIndexOfChar ('\\');
    const auto base = hasExtension ? name.substring (0, dot) : name;
    const auto extension = hasExtension ? name.substring (dot) : juce::String();

    return base + "_" + juce::String (number) + extension;
}
} // namespace

VLBundleResourceCollector::VLBundleResourceCollector (const juce::File& bundleFolder, PresetFileResolver resolver)
    : samples { bundleFolder.getChildFile ("Samples"), "Samples", {} },
      impulseResponses { bundleFolder.getChildFile ("IR"), "IR", {} },
      images { bundleFolder.getChildFile ("Images"), "Images", {} },
      resolvePresetFile (std::move (resolver))
{
}

juce::String VLBundleResourceCollector::copyIntoBundleFolder (const juce::File& source, Folder& target)
{
    if (source == juce::File() || ! source.existsAsFile())
        return {};

    const auto key = source.getFullPathName();

    // A FIFO would block the copy and a device such as /dev/zero feed it without end.
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (source, notRegular))
    {
        VLLogger::getInstance()->logError ("collectBundleResources(): Unable to copy " + notRegular);
        failedCopies.add (key);
        return {};
    }

    // The map belongs to one folder, so a source used both as sample and as image is copied into
    // both.
    if (const auto known = target.valueBySource.find (key); known != target.valueBySource.end())
        return known->second;

    const auto fileName = source.getFileName();

    // A bundle saved into itself again: the file is already its own copy.
    if (source.getParentDirectory() == target.folder)
    {
        const auto value = target.name + "/" + fileName;
        target.valueBySource[key] = value;
        return value;
    }

    // Numbers are added to the original name, giving "kick_1.wav", then "kick_2.wav", not
    // "kick_1_2.wav".
    auto name = fileName;

    // A name already there stays untouched: it was copied earlier in this save from another
    // source, or belongs to an earlier save into the same bundle.
    for (int number = 1; target.folder.getChildFile (name).exists(); ++number)
        name = numberedName (fileName, number);

    const auto destination = target.folder.getChildFile (name);

    // The folder is created only when a file is about to be copied into it.
    if (! target.folder.createDirectory().wasOk() || ! source.copyFileTo (destination))
    {
        VLLogger::getInstance()->logError ("collectBundleResources(): Unable to copy " + key
                                           + " to " + destination.getFullPathName());
        failedCopies.add (key);
        return {};
    }

    const auto value = target.name + "/" + name;
    // Recorded only after a successful copy, so a later reference to a failed source tries again.
    target.valueBySource[key] = value;
    return value;
}

void VLBundleResourceCollector::collectAttribute (juce::XmlElement& element, const juce::Identifier& attribute, Folder& target)
{
    if (! element.hasAttribute (attribute))
        return;

    const auto source = resolvePresetFile (element.getStringAttribute (attribute));

    // An unresolved reference is skipped here and does not enter failedCopies.
    if (! source.existsAsFile())
        return;

    const auto value = copyIntoBundleFolder (source, target);

    if (value.isNotEmpty())
        element.setAttribute (attribute, value);
}

void VLBundleResourceCollector::collectBundleResources (juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    collectAttribute (*element, "path", samples);
    collectAttribute (*element, "irFile", impulseResponses);

    for (const auto& attribute : getPresetImageAttributes())
        collectAttribute (*element, attribute, images);

    // This attribute can hold values other than pictures, so it is collected only when its text
    // names one.
    if (namesPicture (element->getStringAttribute ("translationValue")))
        collectAttribute (*element, "translationValue", images);

    // Only attributes change during the walk, never the child list, so iterating while recursing
    // stays valid.
    for (auto* child : element->getChildIterator())
        collectBundleResources (child);
}
