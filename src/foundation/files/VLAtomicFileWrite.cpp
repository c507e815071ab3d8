/*
 * Replaces a file's content by letting a callback fill a temporary sibling, then renaming that
 * sibling over the target; a failed write or rename deletes the sibling instead.
 */
#include "foundation/files/VLAtomicFileWrite.h"

#include <filesystem>

bool renameFileOver (const juce::File& source, const juce::File& target)
{
    std::error_code error;
    std::filesystem::rename (std::filesystem::path (source.getFullPathName().toStdString()),
                             std::filesystem::path (target.getFullPathName().toStdString()), error);
    return ! error;
}

bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const auto folder = target.getParentDirectory();

    if (target.getFileName().isEmpty() || ! folder.isDirectory())
        return false;

    // Hidden and without the target's extension, so no listing takes it for the real file.
    const auto temporary = folder.getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
    bool written = false;

    {
        // The enclosing block destroys the stream, so the file is closed before it is renamed or
        // deleted.
        juce::FileOutputStream stream (temporary);

        if (stream.openedOk())
        {
            written = write (stream);
            stream.flush();
            // Checked after the flush, because buffered bytes may fail to reach the disk only
            // then.
            written = written && stream.getStatus().wasOk();
        }
    }

    if (written && renameFileOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}
