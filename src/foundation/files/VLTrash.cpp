/*
 * Moves items into a desktop trash by renaming them, so an item goes only to a trash on its own
 * file system. moveToTrash reads the item's device, chooseTrash finds or makes a trash folder
 * there, claimRecord reserves a name by writing the record, and only then is the item renamed into
 * "files". The record comes first because creating it exclusively is what settles the name, and it
 * is deleted again when the rename fails.
 */
#include "foundation/files/VLTrash.h"

#include "foundation/logging/VLLogger.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// With followLink false a symbolic link is described itself, so one whose target is gone still
// counts as present.
bool statPath (const juce::File& file, struct stat& info, bool followLink)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    return (followLink ? ::stat (path, &info) : ::lstat (path, &info)) == 0;
}

/** Makes the folder (and its missing parents) private to the user, as trash folders are. */
bool makePrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    if (! folder.getParentDirectory().isDirectory() && ! folder.getParentDirectory().createDirectory().wasOk())
        return false;

    // The second test accepts a folder that another process made since the check above, in which
    // case mkdir fails although the folder is there.
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}

bool prepareTrash (const juce::File& trash)
{
    return makePrivateFolder (trash) && makePrivateFolder (trash.getChildFile ("files"))
           && makePrivateFolder (trash.getChildFile ("info"));
}

/** The highest folder above the item that still lies on the item's file system. */
juce::File findMountTop (const juce::File& item, dev_t device)
{
    auto top = item.getParentDirectory();

    // The root is its own parent, which ends the loop. For /media/disk/a/b.txt with a file system
    // mounted at /media/disk, top climbs from "a" to /media/disk and stops, as /media has another
    // device number.
    for (auto parent = top.getParentDirectory(); parent != top; parent = top.getParentDirectory())
    {
        struct stat info;

        if (! statPath (parent, info, true) || info.st_dev != device)
            break;

        top = parent;
    }

    return top;
}

/** The trash that can take the item by a rename: the home trash when it lies on the item's
    file system, else that file system's own; an empty File when neither can be made. */
juce::File chooseTrash (const juce::File& item, dev_t device)
{
    const auto home = getHomeTrashFolder();

    if (prepareTrash (home))
    {
        struct stat info;

        // A rename cannot cross file systems, so the device that counts is that of "files" itself,
        // after following links.
        if (statPath (home.getChildFile ("files"), info, true) && info.st_dev == device)
            return home;
    }

    const auto topTrash = findMountTop (item, device).getChildFile (".Trash-" + juce::String ((int) ::getuid()));

    if (! prepareTrash (topTrash))
        return {};

    struct stat info;
    // Checked again because findMountTop starts at the item's parent without comparing its device:
    // an item that is itself a mount point has a parent on another file system.
    return statPath (topTrash, info, true) && info.st_dev == device ? topTrash : juce::File();
}

/** The path as the record stores it: bytes outside the unreserved set percent-escaped. */
juce::String escapePath (const juce::String& path)
{
    juce::String escaped;

    // Each UTF-8 byte is judged on its own, so "é" becomes %C3%A9 and a blank %20. A '%' in the
    // name becomes %25, which keeps it apart from the escapes written here.
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
            escaped << (char) byte;
        else if (juce::String ("/-_.!~*'()").containsChar ((juce::juce_wchar) byte))
            escaped << (char) byte;
        else
            escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return escaped;
}

juce::String localDeletionDate()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);

    char text[32] = {};
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

/** Claims a name that is free in both "files" and "info" by creating its record
    exclusively, so two processes trashing items of the same name never share one. */
juce::File claimRecord (const juce::File& trash, const juce::String& baseName, const juce::String& contents,
                        juce::String& name)
{
    // The names tried for "a.txt" are "a.txt", "a.txt.2", "a.txt.3" and so on up to "a.txt.9999";
    // after that the result is an empty File.
    for (int number = 1; number < 10000; ++number)
    {
        name = number == 1 ? baseName : baseName + "." + juce::String (number);
        const auto record = trash.getChildFile ("info").getChildFile (name + ".trashinfo");
        const auto fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (fd < 0)
        {
            // Only a taken name is worth another number; other errors, such as a full disk, end
            // the search.
            if (errno == EEXIST)
                continue;

            return {};
        }

        struct stat info;

        // "files" may hold an item that has no record, and a rename would replace an existing file
        // of that name. The new record is given up and the next number tried.
        if (statPath (trash.getChildFile ("files").getChildFile (name), info, false))
        {
            ::close (fd);
            ::unlink (record.getFullPathName().toRawUTF8());
            continue;
        }

        const auto bytes = contents.toStdString();
        const bool written = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();

        // A short write counts as a failure, and close is checked too because some file systems
        // report a write error only then. A partial record is not left behind.
        if (::close (fd) != 0 || ! written)
        {
            ::unlink (record.getFullPathName().toRawUTF8());
            return {};
        }

        return record;
    }

    return {};
}
} // namespace

juce::File getHomeTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

bool moveToTrash (const juce::File& item)
{
    struct stat itemInfo;

    if (item == juce::File() || ! statPath (item, itemInfo, false))
        return true;

    const auto trash = chooseTrash (item, itemInfo.st_dev);

    // A folder cannot be renamed into itself, so the trash and every folder above it are refused
    // here, before a record is written.
    if (trash == juce::File() || item == trash || trash.isAChildOf (item))
    {
        VLLogger::getInstance()->logError ("Unable to move to the trash: " + item.getFullPathName());
        return false;
    }

    const auto contents = "[Trash Info]\nPath=" + escapePath (item.getFullPathName()) + "\nDeletionDate="
                          + localDeletionDate() + "\n";
    juce::String name;
    const auto record = claimRecord (trash, item.getFileName(), contents, name);

    if (record == juce::File())
    {
        VLLogger::getInstance()->logError ("Unable to write a trash record for " + item.getFullPathName());
        return false;
    }

    // name is the one claimRecord settled on, perhaps with a number, so item and record stay
    // paired.
    const auto target = trash.getChildFile ("files").getChildFile (name);

    // rename moves a symbolic link itself. If it fails the record has to go, or the trash would
    // list an item it does not hold.
    if (::rename (item.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (record.getFullPathName().toRawUTF8());
        VLLogger::getInstance()->logError ("Unable to move to the trash: " + item.getFullPathName());
        return false;
    }

    return true;
}
