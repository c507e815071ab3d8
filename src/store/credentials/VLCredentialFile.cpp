/*
 * Keeps one token in one file, with POSIX calls that let permissions, owner and links be checked
 * exactly. Reading opens the file first, examines the open descriptor and returns a token only
 * after both the file and its text have passed. Writing prepares the folder, fills a new file
 * beside the old one and renames it over, so the old token stays until the new one is complete.
 * Failures come back as a sentence in the problem text.
 */
#include "store/credentials/VLCredentialFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeErrno (const juce::String& what, const juce::File& path)
{
    return what + " " + path.getFullPathName() + ": " + juce::String (std::strerror (errno));
}

/** Closes a descriptor when it goes. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int d) : descriptor (d) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    int descriptor;
    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

bool writeAll (int descriptor, const char* data, size_t size)
{
    // One call may take only part of the data: of 100 bytes with 60 written, data moves on by 60
    // and 40 remain for the next round.
    while (size > 0)
    {
        const auto written = ::write (descriptor, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

// The rename is an entry in the folder, so the folder is synced too for it to outlast a power cut;
// a failure here is ignored.
void syncFolder (const juce::File& folder)
{
    const ScopedDescriptor directory (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (directory.descriptor >= 0)
        ::fsync (directory.descriptor);
}
} // namespace

VLCredentialFile::VLCredentialFile (juce::File fileToUse) : file (std::move (fileToUse)) {}

juce::String VLCredentialFile::describe() const
{
    return "the file " + file.getFullPathName();
}

VLCredentialBackend::ReadResult VLCredentialFile::read()
{
    ReadResult result;
    // With O_NOFOLLOW a symbolic link at the file's own name fails with ELOOP, and O_NONBLOCK
    // keeps a named pipe found there from blocking the open.
    const ScopedDescriptor input (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));

    if (input.descriptor < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
        {
            result.ok = true;   // nothing stored yet
            return result;
        }

        result.problem = errno == ELOOP ? file.getFullPathName() + " is a symbolic link"
                                        : describeErrno ("cannot open", file);
        return result;
    }

    struct stat status {};

    // Asks about the open descriptor, not the path, so the file examined is the one read below
    // even if the name passes to another meanwhile.
    if (::fstat (input.descriptor, &status) != 0)
    {
        result.problem = describeErrno ("cannot examine", file);
        return result;
    }

    // Mode 0600 leaves no group or other bits and passes; 0640 leaves 0040 and is refused.
    if (! S_ISREG (status.st_mode))
        result.problem = file.getFullPathName() + " is not a regular file";
    else if (status.st_uid != ::geteuid())
        result.problem = file.getFullPathName() + " belongs to another user";
    else if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        result.problem = file.getFullPathName() + " may be read or written by other users";
    else if (status.st_size > maxFileBytes)
        result.problem = file.getFullPathName() + " is too large";

    if (result.problem.isNotEmpty())
        return result;

    // One byte more than allowed: a file that grew after the size check fills 16385 bytes and is
    // refused below by its length.
    char buffer[maxFileBytes + 1];
    size_t length = 0;

    for (;;)
    {
        const auto got = ::read (input.descriptor, buffer + length, sizeof (buffer) - length);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            result.problem = describeErrno ("cannot read", file);
            return result;
        }

        if (got == 0 || (length += (size_t) got) == sizeof (buffer))
            break;
    }

    const auto token = juce::String::fromUTF8 (buffer, (int) length);

    // Comparing byte counts catches text that ends early: a null byte after 3 of 7 bytes leaves a
    // 3-byte token. A trailing newline is refused as well, since the token check allows no control
    // characters.
    if (length == 0 || length > (size_t) maxFileBytes || ! isPlausibleStoreToken (token)
         || token.getNumBytesAsUTF8() != length)
    {
        result.problem = file.getFullPathName() + " does not hold a token";
        return result;
    }

    result.ok = true;
    result.token = token;
    return result;
}

bool VLCredentialFile::prepareFolder (juce::String& problem) const
{
    const auto folder = file.getParentDirectory();

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        // Only parents were lacking: they are created with their usual permissions, and the folder
        // itself is again made 0700.
        if (errno == ENOENT && folder.getParentDirectory().createDirectory().wasOk()
             && ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
            return true;

        problem = describeErrno ("cannot create", folder);
        return false;
    }

    struct stat status {};

    // lstat does not follow a link, so a symbolic link in the folder's place fails the test below.
    if (::lstat (folder.getFullPathName().toRawUTF8(), &status) != 0)
    {
        problem = describeErrno ("cannot examine", folder);
        return false;
    }

    if (! S_ISDIR (status.st_mode) || status.st_uid != ::geteuid())
    {
        problem = folder.getFullPathName() + " is not a folder of this user's own";
        return false;
    }

    if ((status.st_mode & 0777) != 0700 && ::chmod (folder.getFullPathName().toRawUTF8(), 0700) != 0)
    {
        problem = describeErrno ("cannot restrict", folder);
        return false;
    }

    return true;
}

bool VLCredentialFile::write (const juce::String& token, juce::String& problem)
{
    if (! prepareFolder (problem))
        return false;

    // mkstemp creates the file 0600, so the token is never readable by others, not even briefly.
    auto pattern = (file.getParentDirectory().getChildFile ("." + file.getFileName() + ".XXXXXX").getFullPathName()).toStdString();
    const ScopedDescriptor output (::mkstemp (pattern.data()));
    // mkstemp has put the real name in place of the X's, so this path can only be built
    // afterwards.
    const juce::File temporary (juce::String::fromUTF8 (pattern.c_str()));

    if (output.descriptor < 0)
    {
        problem = describeErrno ("cannot create a file in", file.getParentDirectory());
        return false;
    }

    const auto utf8 = token.toStdString();

    // The content is synced before the rename; otherwise a crash could leave the final name on an
    // incomplete file.
    if (! writeAll (output.descriptor, utf8.data(), utf8.size()) || ::fsync (output.descriptor) != 0
         || std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        // Built before the unlink, which could change errno.
        problem = describeErrno ("cannot write", file);
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    syncFolder (file.getParentDirectory());
    return true;
}

bool VLCredentialFile::remove (juce::String& problem)
{
    if (::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return true;

    problem = describeErrno ("cannot delete", file);
    return false;
}
