#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"

void VLFileManager::toggleCurrentPresetFavorite()
{
    if (currentPresetId <= 0 || database == nullptr)
        return;

    if (database->getPreset (currentPresetId).presetId == -1)
        return;

    const auto row = database->togglePresetFavorite (currentPresetId);

    // The row may have gone between the two statements; then nothing was flipped.
    if (row.presetId == -1)
        return;

    currentPresetIsFavorite = row.isFavorite;
    progress.presetReady = true;
}
