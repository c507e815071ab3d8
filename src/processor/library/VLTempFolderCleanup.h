#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class VLDatabase;

/** How long a temporary library stays usable after it was last recorded. */
inline constexpr juce::int64 tempFolderLifetimeMs = 48 * 60 * 60 * 1000;

/** True for a folder this program unpacks into: a "temp_" folder directly inside the
    product's temporary folder (or inside the system temporary folder, where those go
    when the product's own cannot be made). The test is on the path as written, so a
    relative path or one with "." or ".." components never passes. */
bool isProductTempFolderPath (const juce::String& path);

/** Deletes a folder with everything in it, not following links. */
using VLFolderDeleter = std::function<bool (const juce::File&)>;

/** Goes through the database's temporary-folder rows at the time nowMs (milliseconds
    since 1970): a folder recorded more than 48 hours ago is deleted; a row is kept while
    its folder exists (a recent one, or one that could not be deleted and is tried again
    at the next start) and dropped otherwise. A row that names no temporary folder of
    ours is dropped without anything being deleted. */
void cleanUpTempFolders (VLDatabase& database, juce::int64 nowMs, const VLFolderDeleter& deleteFolder = {});
