/*
 * Recognises library folders, deletes within given roots and brings new content into place by way
 * of a staging folder. The caller fills the staging path first; moveContentsInto then renames its
 * entries one by one, going a level deeper only where both sides have a real folder. Nothing is
 * rolled back: a merge that stops part way leaves the earlier entries in the destination and the
 * rest in staging.
 */
#include "store/download/VLInstallFiles.h"

#include "foundation/files/VLFolders.h"

#include <cstdio>

bool holdsSampleLibrary (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    if (folder.getChildFile ("VLLibraryInfo.xml").existsAsFile())
        return true;

    return ! folder.findChildFiles (juce::File::findFiles, false, "*.vlpreset").isEmpty();
}

bool deleteInsideOnly (const juce::File& item, std::initializer_list<juce::File> roots)
{
    // exists() follows links, so it is false for a link whose target is missing; the second test
    // keeps such a link from counting as already gone.
    if (! item.exists() && ! item.isSymbolicLink())
        return true;

    for (const auto& root : roots)
        if (liesStrictlyInside (item, root))
            return item.deleteRecursively (false);

    return false;
}

juce::File makeStagingPathBeside (const juce::File& destination)
{
    return destination.getParentDirectory().getNonexistentChildFile ("." + destination.getFileName() + ".installing",
                                                                       {}, false);
}

bool moveContentsInto (const juce::File& staging, const juce::File& destination, juce::String& problem)
{
    if (! destination.isDirectory() && ! destination.createDirectory())
    {
        problem = destination.getFullPathName();
        return false;
    }

    for (const auto& child : staging.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        // A skipped link stays in staging and does not make the result false.
        if (child.isSymbolicLink())
            continue;

        const auto target = destination.getChildFile (child.getFileName());

        if (child.isDirectory() && target.isDirectory() && ! target.isSymbolicLink())
        {
            if (! moveContentsInto (child, target, problem))
                return false;

            continue;
        }

        // A folder never replaces a file or a link of the user's, nor a file a folder.
        if ((target.exists() || target.isSymbolicLink()) && (child.isDirectory() || target.isDirectory() || target.isSymbolicLink()))
        {
            problem = child.getFullPathName();
            return false;
        }

        // On POSIX systems rename replaces a plain file in one step but fails across file systems,
        // which is why staging lies beside the destination.
        if (std::rename (child.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            problem = child.getFullPathName();
            return false;
        }
    }

    return true;
}
