#include "ui/browser/tree/VLMoveWithoutReplacing.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

bool moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName(), to = target.getFullPathName();

    if (from.isEmpty() || to.isEmpty() || ! source.exists())
        return false;

    if (renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // A file system without the no-replace flag: check, then rename. The window between
    // the two is the file system's to close.
    struct stat existing;

    if (lstat (to.toRawUTF8(), &existing) == 0 || errno != ENOENT)
        return false;

    return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
}
