#pragma once

#include "ui/store/storepage/VLStoreTileRefresher.h"

/** What the store's detail dialog asks of the library screen it was opened from: the
    product's tile refreshed, and the way back to the main view before a library loads.
    The screen lies above the store's dialogs and implements this; the dialog holds it
    weakly, because the editor deletes the screen whenever another screen is shown
    while the dialog may stay. Message thread only. */
class VLStoreLibraryScreen : public VLStoreTileRefresher
{
public:
    /** Back to the main view; the editor then deletes the screen. */
    virtual void showMainView() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VLStoreLibraryScreen)
};
