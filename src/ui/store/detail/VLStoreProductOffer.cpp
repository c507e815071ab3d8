/*
 * Derives the caption, the action and the menu for a store product from its libraries, ownership,
 * price and version. The functions keep no state, so callers ask again after the product changes.
 * The menu yields item ids, which the caller carries out.
 */
#include "ui/store/detail/VLStoreProductOffer.h"

namespace
{
const juce::String freePrice { "$0.00" };
}

bool isProductInstalled (const VLStoreProduct& product)
{
    return ! product.sampleLibraries.isEmpty();
}

bool isProductObtainable (const VLStoreProduct& product)
{
    // The price is compared as text, so "$0.00" counts as free, while "$0" or an empty price does
    // not.
    return product.purchased || product.price == freePrice;
}

juce::String getStoreActionCaption (const VLStoreProduct& product)
{
    if (isProductInstalled (product))
        return product.isUpdateAvailable() ? "UPDATE TO v" + product.version.toString() : juce::String ("LOAD");

    if (product.purchased)
        return "DOWNLOAD";

    // A paid product shows its price as the caption, for example "$49.00".
    return product.price == freePrice ? juce::String ("GET") : product.price;
}

VLStoreAction getStoreAction (const VLStoreProduct& product)
{
    // An installed library the user does not own (after logging out, say) is sold, not loaded.
    if (! isProductObtainable (product))
        return VLStoreAction::purchaseOnWebSite;

    // A first download and an update share this action; the caller tells them apart by asking
    // isUpdateAvailable.
    if (! isProductInstalled (product) || product.isUpdateAvailable())
        return VLStoreAction::download;

    return VLStoreAction::load;
}

juce::String getUpdateMenuText (const VLStoreProduct& product)
{
    return "Update to v" + product.version.toString();
}

juce::PopupMenu makeStoreProductMenu (const VLStoreProduct& product)
{
    juce::PopupMenu menu;

    // Without an installed library there is nothing to load, reveal or delete, so the menu ends
    // early.
    if (! isProductInstalled (product))
    {
        if (product.purchased)
        {
            menu.addItem (VLStoreMenuItem::actionButton, "Download Sample Library...");
        }
        else
        {
            menu.addItem (VLStoreMenuItem::actionButton, "Buy Product...");
            menu.addItem (VLStoreMenuItem::websiteListing, "Go to Website Listing");
        }

        return menu;
    }

    if (product.isUpdateAvailable())
        menu.addItem (VLStoreMenuItem::update, getUpdateMenuText (product));

    menu.addItem (VLStoreMenuItem::loadLibrary, "Load Sample Library...");
    menu.addItem (VLStoreMenuItem::revealLibrary, "Reveal in Explorer");
    menu.addSeparator();
    menu.addItem (VLStoreMenuItem::deleteLibrary, "Delete Sample Library...");
    return menu;
}
