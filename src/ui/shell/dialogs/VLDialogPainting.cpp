/*
 * Gives image buttons their look from PNG data embedded in the program, fetched through JUCE's
 * image cache, with one icon serving the normal, hovered and pressed states.
 */
#include "ui/shell/dialogs/VLDialogPainting.h"

#include "VLResources.h"

namespace
{
void giveIcon (juce::ImageButton& button, const juce::Image& icon)
{
    const juce::Colour none (0x00000000);

    // The final 0.0 is the hit-test alpha threshold: transparent parts of the icon take clicks
    // too.
    button.setImages (true, true, true,
                      icon, 1.0f, none,
                      icon, 0.8f, none,
                      icon, 0.3f, none,
                      0.0f);
}
} // namespace

void VLDialogPainting::makeCloseButton (juce::ImageButton& button)
{
    giveIcon (button, juce::ImageCache::getFromMemory (VLResources::CloseIcon_png, VLResources::CloseIcon_pngSize));
}

void VLDialogPainting::makeBackButton (juce::ImageButton& button)
{
    giveIcon (button, juce::ImageCache::getFromMemory (VLResources::BackArrow_png, VLResources::BackArrow_pngSize));
}
