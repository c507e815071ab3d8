/*
 * Copies a folder tree and, when a step fails, deletes the paths it recorded as new.
 * copyFolderContents refuses an empty path or a target at or below the source, then runs a fresh
 * FolderCopy, whose copyInto walks the source recursively. A failed step stores its message
 * through fail and passes false up the recursion to run, which hands the message to the caller and
 * calls undo.
 */
#include "foundation/files/VLFolderCopy.h"

#include "foundation/logging/VLLogger.h"

#include <filesystem>
#include <vector>

namespace
{
namespace fs = std::filesystem;

fs::path toPath (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

class FolderCopy
{
public:
    bool run (const fs::path& source, const fs::path& target, juce::String& problem)
    {
        bool copied = false;

        // copyInto passes an error_code to its file system calls, but its range-for advances the
        // iterator with ++, which throws on failure. Uncaught, that would skip undo and leave
        // problem unset.
        try
        {
            copied = copyInto (source, target);
        }
        catch (const fs::filesystem_error& e)
        {
            fail ("Unable to read " + juce::String (e.path1().string()), e.code());
        }

        if (! copied)
        {
            problem = failure;
            undo();
            return false;
        }

        return true;
    }

private:
    // Returns false in every case, so a step can store its message and give up in one return
    // statement.
    bool fail (const juce::String& what, const std::error_code& error)
    {
        failure = what + " (" + juce::String (error.message()) + ")";
        return false;
    }

    bool makeFolder (const fs::path& folder)
    {
        std::error_code error;

        // symlink_status does not follow links, so a link standing here is not taken for a folder
        // and nothing is copied through it. A folder that is already there is not recorded, which
        // keeps undo from deleting it.
        if (fs::is_directory (fs::symlink_status (folder, error)))
            return true;

        // Makes one level only: the recursion has made the parent of a sub-folder, but the parent
        // of the top target must exist beforehand.
        if (! fs::create_directory (folder, error))
            return fail ("Unable to create the folder " + juce::String (folder.string()), error);

        created.push_back (folder);
        return true;
    }

    bool copyInto (const fs::path& source, const fs::path& target)
    {
        std::error_code error;

        if (! fs::is_directory (source, error))
            return fail ("Not a folder: " + juce::String (source.string()), error);

        if (! makeFolder (target))
            return false;

        fs::directory_iterator entries (source, error);

        if (error)
            return fail ("Unable to read the folder " + juce::String (source.string()), error);

        for (const auto& entry : entries)
        {
            const auto status = entry.symlink_status (error);
            const auto destination = target / entry.path().filename();

            if (error)
                return fail ("Unable to read " + juce::String (entry.path().string()), error);

            if (fs::is_directory (status))
            {
                if (! copyInto (entry.path(), destination))
                    return false;
            }
            else if (fs::is_regular_file (status))
            {
                // Must be asked before copy_file, after which the destination exists either way.
                // Recording only new files keeps undo from deleting one that the target already
                // held.
                const bool isNew = ! fs::exists (fs::symlink_status (destination, error));

                if (! fs::copy_file (entry.path(), destination, fs::copy_options::overwrite_existing, error))
                    return fail ("Unable to copy " + juce::String (entry.path().string()), error);

                if (isNew)
                    created.push_back (destination);
            }
            else
            {
                // A link could lead out of the library (or round in a circle); devices and pipes are no content.
                VLLogger::getInstance()->logDetail ("Not copied (not a plain file or folder): " + juce::String (entry.path().string()));
            }
        }

        return true;
    }

    void undo()
    {
        std::error_code ignored;

        // Newest first, so contents go before the folder that holds them. Errors here are dropped,
        // and problem keeps the failure that stopped the copy.
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            fs::remove_all (*it, ignored);
    }

    // In order of creation and shared by the whole recursion; undo relies on that order, so each
    // copy needs its own object.
    std::vector<fs::path> created;
    juce::String failure;
};
} // namespace

bool copyFolderContents (const juce::File& source, const juce::File& target, juce::String& problem)
{
    if (source == juce::File() || target == juce::File())
    {
        problem = "No folder given";
        return false;
    }

    // With the target below the source, the walk could come upon the folders it is making and copy
    // them into themselves.
    if (target == source || target.isAChildOf (source))
    {
        problem = "Unable to copy a folder into itself: " + source.getFullPathName();
        return false;
    }

    return FolderCopy().run (toPath (source), toPath (target), problem);
}
