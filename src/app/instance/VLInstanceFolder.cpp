/*
 * Picks a folder closed to other users, going by the environment and the file system's own record
 * of owner and mode. find() takes the runtime folder as it is or passes over it, and changes modes
 * only on its fallback in the cache. Copies of the program meet in one folder only if they see the
 * same environment.
 */
#include "app/instance/VLInstanceFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File absoluteFolderFromEnvironment (const char* name)
{
    const char* value = std::getenv (name);

    // The first character test also turns away an empty value.
    if (value == nullptr || value[0] != '/')
        return {};

    return juce::File (juce::CharPointer_UTF8 (value));
}

/** Creates the last folder of path with mode 0700 when missing and closes an existing
    one of ours to group and others. */
bool makePrivateFolder (const juce::File& folder, juce::String& error)
{
    // Missing parents get the default mode; the 0700 below applies to the last folder alone.
    if (! folder.getParentDirectory().createDirectory())
    {
        error = "cannot create " + folder.getParentDirectory().getFullPathName();
        return false;
    }

    const auto path = folder.getFullPathName().toRawUTF8();

    // EEXIST is no failure: an earlier run or a copy starting at the same moment may have made it.
    // What exists is checked next.
    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + folder.getFullPathName() + ": " + juce::String (std::strerror (errno));
        return false;
    }

    struct stat info {};

    // lstat looks at a link itself, not its target, so a link fails the S_ISDIR test.
    if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
    {
        error = folder.getFullPathName() + " is not a folder of this user";
        return false;
    }

    // 077 masks the group and other bits: 0755 leaves 055 and needs the chmod, 0700 leaves 0 and
    // skips it.
    if ((info.st_mode & 077) != 0 && ::chmod (path, 0700) != 0)
    {
        error = "cannot make " + folder.getFullPathName() + " private: " + juce::String (std::strerror (errno));
        return false;
    }

    return true;
}
} // namespace

// Judges without repairing, unlike makePrivateFolder(); a missing folder gives false.
bool VLInstanceFolder::isPrivateFolder (const juce::File& folder)
{
    struct stat info {};

    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

juce::File VLInstanceFolder::find (juce::String& error)
{
    const auto runtime = absoluteFolderFromEnvironment ("XDG_RUNTIME_DIR");

    // An unsuitable runtime folder is passed over without setting error, as the cache may still
    // serve.
    if (runtime != juce::File() && isPrivateFolder (runtime))
        return runtime;

    auto cache = absoluteFolderFromEnvironment ("XDG_CACHE_HOME");

    if (cache == juce::File())
    {
        const auto home = absoluteFolderFromEnvironment ("HOME");

        if (home == juce::File())
        {
            error = "neither XDG_RUNTIME_DIR, XDG_CACHE_HOME nor HOME names a usable folder";
            return {};
        }

        cache = home.getChildFile (".cache");
    }

    const auto folder = cache.getChildFile ("Vellichordium").getChildFile ("instance");

    if (! makePrivateFolder (folder, error))
        return {};

    return folder;
}
