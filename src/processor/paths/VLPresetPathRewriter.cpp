/*
 * Rewrites the file attributes of a preset's element tree for the folder it is about to be written
 * into. rewrite walks the tree and passes each attribute through rewriteAttribute, which asks the
 * caller's resolver for the file and pathFor for the new text. pathFor holds the whole decision
 * and changes nothing itself, so its early returns are what leave an attribute as written.
 */
#include "processor/paths/VLPresetPathRewriter.h"

#include "foundation/files/VLPresetPaths.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "processor/paths/VLLibraryRelativePaths.h"
#include "processor/paths/VLPresetFileAttributes.h"

namespace
{
/** The nearest library folder holding the folder (or the folder itself), or an empty File. */
juce::File enclosingLibraryFolder (const juce::File& folder)
{
    for (auto current = folder; current != juce::File(); current = current.getParentDirectory())
    {
        if (isSampleLibraryFolder (current))
            return current;

        // The parent of a root directory is that directory itself, so without this the climb would
        // never end.
        if (current.getParentDirectory() == current)
            break;
    }

    return {};
}

void rewriteAttribute (juce::XmlElement& element, const juce::Identifier& attribute,
                       const VLPresetPathRewriter::Resolver& resolve, const juce::File& newFolder)
{
    if (! element.hasAttribute (attribute))
        return;

    const auto written = element.getStringAttribute (attribute);
    // The resolver is called for each attribute present, even when pathFor then keeps the text.
    const auto value = VLPresetPathRewriter::pathFor (written, resolve (written), newFolder);

    if (value != written)
        element.setAttribute (attribute, value);
}
} // namespace

namespace VLPresetPathRewriter
{
juce::String pathFor (const juce::String& written, const juce::File& resolved, const juce::File& newFolder)
{
    // Normalising serves only this test; the text returned is the original.
    if (written.trim().isEmpty() || written.contains (libraryRootPlaceholder)
        || juce::File::isAbsolutePath (normalisePresetPath (written)))
        return written;

    if (resolved == juce::File() || ! resolved.exists())
        return written;

    // Must come before the relative form is built, or a path that already works would be respelt.
    if (resolvePresetRelativePath (newFolder, written) == resolved)
        return written;

    const auto library = enclosingLibraryFolder (newFolder);

    // A file in the same library but outside newFolder gets a climbing path: from Lib/Presets,
    // Lib/Samples/a.wav becomes "../Samples/a.wav". Separators are written as '/' on every system.
    if (resolved.isAChildOf (newFolder) || (library != juce::File() && resolved.isAChildOf (library)))
        return resolved.getRelativePathFrom (newFolder).replaceCharacter ('\\', '/');

    return resolved.getFullPathName();
}

void rewrite (juce::XmlElement& element, const Resolver& resolve, const juce::File& newFolder)
{
    for (const auto* attribute : { "path", "irFile" })
        rewriteAttribute (element, attribute, resolve, newFolder);

    for (const auto& attribute : getPresetImageAttributes())
        rewriteAttribute (element, attribute, resolve, newFolder);

    if (namesPicture (element.getStringAttribute ("translationValue")))
        rewriteAttribute (element, "translationValue", resolve, newFolder);

    // No descent here, because the loop below already brings each child through rewrite; passing
    // true would visit deeper elements repeatedly.
    rewriteOscillatorFiles (element, resolve, newFolder, false);

    for (auto* child : element.getChildIterator())
        rewrite (*child, resolve, newFolder);
}

void rewriteOscillatorFiles (juce::XmlElement& element, const Resolver& resolve, const juce::File& newFolder, bool withChildren)
{
    for (const auto* attribute : { "wavetableFile", "snapshotFile" })
        rewriteAttribute (element, attribute, resolve, newFolder);

    if (withChildren)
        for (auto* child : element.getChildIterator())
            rewriteOscillatorFiles (*child, resolve, newFolder, true);
}
} // namespace VLPresetPathRewriter
