// Checking the current preset file: is it there, does it parse, and does every file it
// refers to exist with the capitalisation it is written with (which matters once the
// preset moves to a file system that tells cases apart).

#include "processor/loading/VLFileManager.h"

#include "foundation/files/VLGuardedFileReader.h"

namespace
{
struct FileReference
{
    juce::String tag, attribute, value;
};

/** The file references of the element and its descendants, each element before its
    children; one element may give two. */
void collectFileReferences (const juce::XmlElement& element, juce::Array<FileReference>& references)
{
    const auto tag = element.getTagName();

    const auto add = [&] (const char* expectedTag, const char* attribute)
    {
        if ((expectedTag == nullptr || tag.equalsIgnoreCase (expectedTag)) && element.hasAttribute (attribute))
            references.add ({ tag, attribute, element.getStringAttribute (attribute) });
    };

    add ("sample", "path");
    add ("effect", "irFile");
    add ("image", "path");
    add ("ui", "bgImage");
    add (nullptr, "file");

    for (const auto* child : element.getChildIterator())
        collectFileReferences (*child, references);
}

/** The path with forward slashes, without "." and empty segments, as the lookup walks it. */
juce::String normalisedRelativePath (const juce::String& path)
{
    auto parts = juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", {});
    parts.removeEmptyStrings (false);
    parts.removeString (".");
    return parts.joinIntoString ("/");
}

/** The child of the folder with the name, preferring the exact spelling over one that
    differs only in case; several of those are told apart by their order. */
juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name, int whatToFind)
{
    auto children = folder.findChildFiles (whatToFind, false, "*", juce::File::FollowSymlinks::no);
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName() < b.getFileName();
    });

    for (const auto& child : children)
        if (child.getFileName() == name)
            return child;

    for (const auto& child : children)
        if (child.getFileName().equalsIgnoreCase (name))
            return child;

    return {};
}
} // namespace

std::optional<juce::String> VLFileManager::findFileIgnoringCase (const juce::File& baseFolder, const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/').trim();

    if (path.isEmpty())
        return std::nullopt;

    const auto parts = juce::StringArray::fromTokens (path, "/", {});
    auto folder = baseFolder;
    juce::StringArray spelledOnDisk;

    for (int i = 0; i < parts.size() - 1; ++i)
    {
        const auto& part = parts[i];

        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
        {
            folder = folder.getParentDirectory();
            spelledOnDisk.add ("..");
            continue;
        }

        if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
            return std::nullopt;

        folder = findChildIgnoringCase (folder, part, juce::File::findDirectories);

        if (folder == juce::File())
            return std::nullopt;

        spelledOnDisk.add (folder.getFileName());
    }

    const auto& last = parts[parts.size() - 1];

    if (last.isEmpty() || folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return std::nullopt;

    const auto file = findChildIgnoringCase (folder, last, juce::File::findFiles);

    if (file == juce::File())
        return std::nullopt;

    spelledOnDisk.add (file.getFileName());
    return spelledOnDisk.joinIntoString ("/");
}

VLPresetValidationReport VLFileManager::validatePreset()
{
    VLPresetValidationReport report;
    const auto addIssue = [&report] (const juce::String& message) { report.issues.add ({ 0, message }); };

    const auto& url = libraryUrl.isEmpty() ? libraryCanonicalUrl : libraryUrl;

    if (url.isEmpty() || url.getScheme() != "file")
    {
        addIssue ("No local preset file is currently loaded.");
        return report;
    }

    const auto file = url.getLocalFile();
    report.presetFile = file.getFullPathName();

    if (report.presetFile.isEmpty() || ! file.existsAsFile())
    {
        addIssue ("The preset file does not exist on disk: " + report.presetFile);
        return report;
    }

    if (! file.hasFileExtension (".vlpreset"))
    {
        addIssue ("The current file is not a .vlpreset file: " + file.getFileName());
        return report;
    }

    report.isPresetFile = true;

    // Read through the guarded reader, and depth-checked before JUCE's recursive parser sees
    // it; a file that cannot be read counts as invalid XML too.
    juce::String text, error;
    std::unique_ptr<juce::XmlElement> xml;

    if (VLGuardedFileReader::readText (file, text, error))
    {
        if (const auto problem = VLGuardedFileReader::checkXml (text); problem.isNotEmpty())
        {
            error = problem;
        }
        else
        {
            juce::XmlDocument document (text);
            xml = document.getDocumentElement();
            error = document.getLastParseError();
        }
    }

    if (xml == nullptr)
    {
        addIssue ("Invalid XML: " + (error.isNotEmpty() ? error : juce::String ("Unknown XML parse error.")));
        return report;
    }

    report.xmlValid = true;

    juce::Array<FileReference> references;
    collectFileReferences (*xml, references);
    const auto presetFolderOnDisk = file.getParentDirectory();

    for (const auto& reference : references)
    {
        const auto value = reference.value.trim();

        if (value.isEmpty())
            continue;

        const auto written = "<" + reference.tag + "> @" + reference.attribute + "=\"" + value + "\"";

        // An absolute path is exactly where the file is or is not.
        if (juce::File::isAbsolutePath (value))
        {
            if (! juce::File (value).existsAsFile())
                addIssue ("Missing file reference: " + written);

            continue;
        }

        const auto onDisk = findFileIgnoringCase (presetFolderOnDisk, value);

        if (! onDisk.has_value())
            addIssue ("Missing file reference: " + written);
        else if (normalisedRelativePath (value) != *onDisk)
            addIssue ("Incorrect path capitalization: " + written + " (disk path: \"" + *onDisk + "\")");
    }

    return report;
}
