/*
 * Names log files, stamps log lines and prunes old files, keeping no state: times, folder and the
 * file to spare come in as arguments. Naming and recognition share one prefix and suffix, so the
 * clean-up finds what makeFileName produced. The clean-up takes its candidates from findLogFiles,
 * deletes by age in a first pass, and trims the survivors by count in a second.
 */
#include "foundation/logging/VLLogFiles.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VLLogFiles
{
namespace
{
// Files written under a former prefix or suffix would no longer match isLogFileName, and the
// clean-up would leave them on disk.
constexpr const char* namePrefix = "VLLog_";
constexpr const char* nameSuffix = ".log";

// The folder itself, its sub-folders and their sub-folders.
constexpr int searchDepth = 2;

bool isHiddenName (const juce::String& name)
{
    return name.startsWithChar ('.');
}

void collectLogFiles (const juce::File& folder, int depthLeft, juce::Array<juce::File>& results)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
    {
        const auto name = file.getFileName();

        if (! isHiddenName (name) && isLogFileName (name))
            results.add (file);
    }

    // Tested after this folder's own files are taken: the root runs with 2, its sub-folders with
    // 1, theirs with 0, and there the descent ends.
    if (depthLeft <= 0)
        return;

    for (const auto& subFolder : folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        // A linked folder may lead anywhere on the disk; clean-up stays inside our own folder.
        if (isHiddenName (subFolder.getFileName()) || subFolder.isSymbolicLink())
            continue;

        collectLogFiles (subFolder, depthLeft - 1, results);
    }
}
} // namespace

juce::String formatTimeStamp (juce::Time time)
{
    // Without the padding 42 ms would print as ".42" and read as 420 ms.
    return time.formatted ("%Y-%m-%d %H:%M:%S") + "." + juce::String (time.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String formatLine (juce::Time time, const juce::String& message)
{
    return formatTimeStamp (time) + ": " + message;
}

juce::String makeFileName (int number, juce::Time created)
{
    return namePrefix + juce::String (number).paddedLeft ('0', 5) + "_"
         + created.formatted ("%Y-%m-%d_%H-%M-%S") + nameSuffix;
}

bool isLogFileName (const juce::String& fileName)
{
    return fileName.startsWith (namePrefix) && fileName.endsWith (nameSuffix);
}

juce::Array<juce::File> findLogFiles (const juce::File& folder)
{
    juce::Array<juce::File> results;

    if (folder.isDirectory())
        collectLogFiles (folder, searchDepth, results);

    return results;
}

void deleteOldLogFiles (const juce::File& folder,
                        juce::Time now,
                        const juce::File& keepFile,
                        const std::function<void (const juce::String&)>& report)
{
    const auto nowMs = now.toMilliseconds();
    const auto files = findLogFiles (folder);

    report ("Found " + juce::String (files.size()) + " log files.");

    auto deleteFile = [&report] (const juce::File& file)
    {
        report ("Deleting file " + file.getFullPathName());
        file.deleteFile();
    };

    // The files young enough to stay, with their last write.
    std::vector<std::pair<juce::int64, juce::File>> kept;

    for (const auto& file : files)
    {
        if (file == keepFile)
            continue;

        // A time of 0 means the file could not be looked at; never delete on a guess.
        const auto lastWrittenMs = file.getLastModificationTime().toMilliseconds();

        if (lastWrittenMs == 0)
            continue;

        // Milliseconds to days: 691,200,000 ms is 8 days, over the limit of 7. A write time in the
        // future gives a negative age and counts as young.
        const auto ageDays = (double) (nowMs - lastWrittenMs) * 0.001 / 86400.0;

        if (ageDays > maxAgeDays)
            deleteFile (file);
        else
            kept.emplace_back (lastWrittenMs, file);
    }

    // The file just opened counts as the newest.
    const auto room = (size_t) juce::jmax (0, maxKeptFiles - (keepFile.existsAsFile() ? 1 : 0));

    // With keepFile on disk the room is 50 - 1 = 49, so 60 young files lose their 11 oldest.
    // Returning here also keeps begin() + room inside the vector.
    if (kept.size() <= room)
        return;

    std::sort (kept.begin(), kept.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    for (auto it = kept.begin() + (std::ptrdiff_t) room; it != kept.end(); ++it)
        deleteFile (it->second);
}
} // namespace VLLogFiles
