/*
 * Works out where settings, user data, temporary files and cached images go, from the environment
 * and the disk. The paths build on one another: getUserApplicationDataFolder is the root of the
 * maker, fallback and cache folders, and getUserDataFolder chooses between the first two after a
 * write test. The last two functions examine a given folder tree instead, one for a lone
 * sub-folder and one for links on the way to an item.
 */
#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"

namespace
{
const char* const productFolderName = "Vellichordium";
const char* const makerFolderName = "Hartwynne";

/** Creates a file in folder and removes it again: the only reliable way to know a folder is writable. */
bool canWriteInto (const juce::File& folder)
{
    // Takes a name not yet in use, so the test neither overwrites nor deletes a file of the
    // user's.
    const auto probe = folder.getNonexistentChildFile ("test-file", ".tmp", true);

    if (! probe.create().wasOk() || ! probe.existsAsFile())
        return false;

    probe.deleteFile();
    return true;
}
} // namespace

juce::File getUserApplicationDataFolder()
{
    // JUCE reads XDG_CONFIG_HOME only from ~/.config/user-dirs.dirs, never from the environment.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // JUCE counts a path starting with '~' as absolute, so that case is ruled out separately. An
    // unset variable gives an empty string, which is not absolute and falls through to ~/.config.
    if (juce::File::isAbsolutePath (configHome) && ! configHome.startsWithChar ('~'))
        return juce::File (configHome);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

juce::File getMakerDataFolder()
{
    return getUserApplicationDataFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File getFallbackUserDataFolder()
{
    return getUserApplicationDataFolder().getChildFile (productFolderName);
}

juce::File getUserDataFolder()
{
    const auto makerFolder = getMakerDataFolder();

    if (! makerFolder.isDirectory() && ! makerFolder.createDirectory().wasOk())
        return getFallbackUserDataFolder();

    // A folder that exists may still refuse writes, so it is tested even when it was there before.
    // The fallback is returned untested and may not exist yet.
    if (! canWriteInto (makerFolder))
        return getFallbackUserDataFolder();

    return makerFolder;
}

juce::File getDefaultSampleLibraryFolder()
{
    return getUserDataFolder().getChildFile ("Sample Libraries");
}

juce::File getProductTempFolder()
{
    const auto systemTemp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto folder = systemTemp.getChildFile (productFolderName);

    if (folder.isDirectory())
        return folder;

    // Something other than a folder already has the name, so no folder can be made there.
    if (folder.exists())
        return systemTemp;

    return folder.createDirectory().wasOk() ? folder : systemTemp;
}

juce::File getUniqueTempFolderPath()
{
    const auto parent = getProductTempFolder();
    juce::File path;

    // The path starts out empty, which makes the loop draw at least one name.
    while (path == juce::File() || path.exists())
    {
        // nextInt can be negative; going through uint32 keeps the name to eight hex digits at
        // most. Thus -1 gives "ffffffff", where widening it directly would give sixteen digits.
        const auto number = (juce::uint32) juce::Random::getSystemRandom().nextInt();
        path = parent.getChildFile ("temp_" + juce::String::toHexString ((juce::int64) number));
    }

    return path;
}

juce::File createUniqueTempFolder()
{
    const auto path = getUniqueTempFolderPath();
    path.createDirectory();
    return path;
}

juce::File getThumbnailCacheFolder()
{
    const auto folder = getUserApplicationDataFolder().getChildFile (productFolderName)
                                                      .getChildFile ("Cache")
                                                      .getChildFile ("Images");

    if (folder.isDirectory())
        return folder;

    if (! folder.createDirectory().wasOk())
    {
        VLLogger::getInstance()->logError ("Unable to create a thumbnail directory at " + folder.getFullPathName());
        return {};
    }

    return folder;
}

juce::File getSoleSubfolderOrSelf (const juce::File& folder)
{
    // Files are not counted: a folder with one sub-folder and three files still yields the
    // sub-folder.
    const auto subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    return subfolders.size() == 1 ? subfolders.getFirst() : folder;
}

bool liesStrictlyInside (const juce::File& item, const juce::File& root)
{
    if (root == juce::File() || ! item.isAChildOf (root))
        return false;

    // Begins at item itself, so an item that is a link is refused too, while root is not examined.
    // For /a/b/c under /a it tests c, then b. The isAChildOf test above guarantees that the climb
    // reaches root.
    for (auto step = item; step != root; step = step.getParentDirectory())
        if (step.isSymbolicLink())
            return false;

    return true;
}
