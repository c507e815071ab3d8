/*
 * Maps a storage error to a kind by its category and primary SQLite code, and turns a kind into
 * the sentence shown to the user. The two functions share no state.
 */
#include "database/access/VLDatabaseTrouble.h"

#include "database/sql/VLStorageErrors.h"

#include <sqlite3.h>

namespace VLDatabaseTrouble
{
Kind classify (const std::error_code& code) noexcept
{
    // Numbers mean something only within their category: a 5 from another category is not
    // SQLITE_BUSY.
    if (code.category() != sqlite_error_category())
        return Kind::none;

    // The primary code: an extended one (SQLITE_IOERR_WRITE, say) names its family in the low byte.
    switch (code.value() & 0xff)
    {
        // Extended codes land here too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
        // SQLITE_BUSY.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Kind::locked;

        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
            return Kind::unusable;

        default:
            return Kind::none;
    }
}

juce::String describe (Kind kind, const juce::File& databaseFile, const juce::String& sqliteText, bool whileOpening)
{
    const auto name = "The library database \"" + databaseFile.getFullPathName() + "\"";

    // Tested before whileOpening, so a locked file gets this sentence in both cases, without
    // sqliteText.
    if (kind == Kind::locked)
        return name + " is locked by another program. Your libraries, presets and favourites may not be listed "
                      "or remembered until that program lets it go.";

    if (whileOpening)
        return name + " cannot be opened (" + sqliteText + "). Your libraries, presets and favourites cannot be "
                      "listed or remembered until it can.";

    return name + " cannot be read or written (" + sqliteText + "). Changes to your libraries, presets and "
                  "favourites may not be remembered.";
}
} // namespace VLDatabaseTrouble
