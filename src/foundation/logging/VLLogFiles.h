#pragma once

#include <juce_core/juce_core.h>

/** Names, line stamps and the clean-up of the logger's files. Kept apart from
    VLLogger so that each rule can be checked without a running logger. */
namespace VLLogFiles
{
/** The logger's sub-folder of the user's application-data folder. */
inline constexpr const char* folderName = "Vellichordium";

/** Log files whose last write is older than this are deleted when a log file is opened. */
inline constexpr int maxAgeDays = 7;

/** At most this many log files are kept, the newest and the one just opened among them:
    every run writes one, so a week of tests or restarts would otherwise pile up hundreds. */
inline constexpr int maxKeptFiles = 50;

/** "2024-03-05 14:07:09.042": local time with the milliseconds padded to three digits. */
juce::String formatTimeStamp (juce::Time time);

/** The stamp, ": " and the message, as one line of the log. */
juce::String formatLine (juce::Time time, const juce::String& message);

/** "VLLog_04217_2024-03-05_14-07-09.log": the number padded to five digits and the local time. */
juce::String makeFileName (int number, juce::Time created);

/** True for names the logger itself makes: "VLLog_" … ".log", including the
    numbered siblings that stand in when a name was already taken. */
bool isLogFileName (const juce::String& fileName);

/** The logger's files in the folder, its sub-folders and their sub-folders.
    Names beginning with "." are skipped, and linked folders are not entered. */
juce::Array<juce::File> findLogFiles (const juce::File& folder);

/** Deletes the logger's files below the folder (as findLogFiles finds them) that were last
    written more than maxAgeDays before now, and beyond the maxKeptFiles newest the oldest
    ones, never keepFile. A file whose time cannot be read is left alone. Each step is
    reported through the callback at debug level. */
void deleteOldLogFiles (const juce::File& folder,
                        juce::Time now,
                        const juce::File& keepFile,
                        const std::function<void (const juce::String&)>& report);
} // namespace VLLogFiles
