#include "ui/shell/dialogs/VLDialogPainting.h"

#include "VLResources.h"

void VLDialogPainting::makeCloseButton (juce::ImageButton& button)
{
    const auto icon = juce::ImageCache::getFromMemory (VLResources::CloseIcon_png, VLResources::CloseIcon_pngSize);
    const juce::Colour none (0x00000000);

    button.setImages (true, true, true,
                      icon, 1.0f, none,
                      icon, 0.8f, none,
                      icon, 0.3f, none,
                      0.0f);
}
