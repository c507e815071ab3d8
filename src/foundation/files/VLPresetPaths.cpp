#include "foundation/files/VLPresetPaths.h"
#include "foundation/logging/VLLogger.h"

namespace
{
/** The entry of folder whose name equals name apart from case; the first in
    sorted order when the folder holds several such names. */
juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name)
{
    juce::Array<juce::File> matches;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().equalsIgnoreCase (name))
            matches.add (entry.getFile());

    if (matches.isEmpty())
        return {};

    std::sort (matches.begin(), matches.end());
    return matches.getFirst();
}

/** Walks the components of a normalised path from start, taking the exact
    name where it exists and a case-insensitive match where it does not. */
juce::File findIgnoringCase (const juce::File& start, const juce::String& normalisedPath)
{
    auto current = start;

    for (const auto& component : juce::StringArray::fromTokens (normalisedPath, "/", {}))
    {
        if (component.isEmpty() || component == ".")
            continue;

        if (component == "..")
        {
            current = current.getParentDirectory();
            continue;
        }

        const auto exact = current.getChildFile (component);

        if (exact.exists())
        {
            current = exact;
            continue;
        }

        if (! current.isDirectory())
            return {};

        current = findChildIgnoringCase (current, component);

        if (current == juce::File())
            return {};
    }

    return current;
}
} // namespace

juce::String normalisePresetPath (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

juce::File resolvePresetRelativePath (const juce::File& baseFolder, const juce::String& path)
{
    const auto normalised = normalisePresetPath (path);

    if (normalised.isEmpty())
        return {};

    const bool isAbsolute = juce::File::isAbsolutePath (normalised);

    if (! isAbsolute && baseFolder == juce::File())
        return {};

    const auto exact = isAbsolute ? juce::File (normalised) : baseFolder.getChildFile (normalised);

    if (exact.exists())
        return exact;

    // An absolute path is walked from the root, after "~" has been expanded.
    const auto found = isAbsolute ? findIgnoringCase (juce::File ("/"), exact.getFullPathName())
                                  : findIgnoringCase (baseFolder, normalised);

    if (found == juce::File() || ! found.exists())
        return exact;

    VLLogger::getInstance()->logDetail ("resolvePresetRelativePath(): \"" + path + "\" found as \""
                                        + found.getFullPathName() + "\" by ignoring case");
    return found;
}
