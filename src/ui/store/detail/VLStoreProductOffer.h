#pragma once

#include "store/client/VLStoreProduct.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  What the store's detail dialog offers for a product in its present state: the action
    button's caption, what a click on it does, and the items of its "more" menu. */

/** The ids of the detail dialog's menu items. */
namespace VLStoreMenuItem
{
enum
{
    deleteLibrary = 1,
    websiteListing = 2,
    loadLibrary = 3,
    revealLibrary = 5,
    update = 6,
    actionButton = 7       // the same as a click on the action button
};
}

/** What a click on the action button does. */
enum class VLStoreAction
{
    purchaseOnWebSite,      // a message, then the product's page
    download,               // a first download or an update, after the folder and login checks
    load
};

/** A library of the product is installed. */
bool isProductInstalled (const VLStoreProduct& product);

/** The user owns the product, or it is free ("$0.00"). */
bool isProductObtainable (const VLStoreProduct& product);

/** The action button's caption: the price, "GET", "DOWNLOAD", "LOAD" or "UPDATE TO v1.2.3". */
juce::String getStoreActionCaption (const VLStoreProduct& product);

VLStoreAction getStoreAction (const VLStoreProduct& product);

/** The menu item that starts an update: "Update to v1.2.3". */
juce::String getUpdateMenuText (const VLStoreProduct& product);

/** The "more" menu's items for the product's state, with VLStoreMenuItem ids. */
juce::PopupMenu makeStoreProductMenu (const VLStoreProduct& product);
