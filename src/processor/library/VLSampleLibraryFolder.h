#pragma once

#include <juce_core/juce_core.h>

/** Why the user must (re)choose the sample-library folder; the editor and the store
    offer the library-location dialog while it is not usable. */
enum VLSampleLibraryFolderStatus
{
    sampleLibraryFolderUsable = 0,
    sampleLibraryFolderMissing = 2,       // the chosen folder does not exist
    sampleLibraryFolderNotChosen = 3      // no folder has been chosen yet
};

/** The placeholder a stored library folder may hold for the user's home folder. */
inline constexpr const char* userProfilePlaceholder = "%USERPROFILE%";

/** Every "%USERPROFILE%" replaced by the home folder's full path (by nothing when
    there is none). A text holding the placeholder was written in the Windows form,
    so its own backslashes count as separators; a text without it is left alone,
    since a backslash may be part of a Linux folder name. */
juce::String expandUserProfilePlaceholder (const juce::String& storedPath);

/** The folder a stored or typed library path names: the placeholder expanded and a
    relative path taken below the working folder. An empty text names no folder. */
juce::File resolveSampleLibraryPath (const juce::String& storedPath);
