#pragma once

#include <juce_core/juce_core.h>

/** The screen that holds the store page, as the store's dialogs reach it: after an
    installation or a deletion the product's tile shows its new state. The library screen
    implements it; it lies above the store's dialogs. */
class VLStoreTileRefresher
{
public:
    virtual ~VLStoreTileRefresher() = default;

    /** The store tile of that product on the current page, if one shows it, is refilled. */
    virtual void refreshStoreTile (const juce::String& productId) = 0;
};
