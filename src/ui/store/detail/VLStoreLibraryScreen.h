#pragma once

#include <juce_core/juce_core.h>

/** What the store's detail dialog asks of the library screen it was opened from. The
    screen lies above the store's dialogs and implements this; the dialog holds it
    weakly, because the editor deletes the screen whenever another screen is shown
    while the dialog may stay. Message thread only. */
class VLStoreLibraryScreen
{
public:
    virtual ~VLStoreLibraryScreen() = default;

    /** Back to the main view; the editor then deletes the screen. */
    virtual void showMainView() = 0;

    /** The store tile of this product shows the product's new state. */
    virtual void refreshStoreTile (const juce::String& productId) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VLStoreLibraryScreen)
};
