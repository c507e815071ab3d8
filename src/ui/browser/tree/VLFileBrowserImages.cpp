/*
 * Serves the file browser's pictures from PNG data in VLResources through JUCE's image cache, so
 * repeated calls while painting normally cost a lookup, not a decode. The returned images share
 * the cached pixels, so callers should draw them but never draw into them.
 */
#include "ui/browser/tree/VLFileBrowserImages.h"

#include "VLResources.h"

namespace VLFileBrowserImages
{
juce::Image favoriteStar()    { return juce::ImageCache::getFromMemory (VLResources::BrowserStarSolid_png, VLResources::BrowserStarSolid_pngSize); }
juce::Image notFavoriteStar() { return juce::ImageCache::getFromMemory (VLResources::BrowserStarOutline_png, VLResources::BrowserStarOutline_pngSize); }
juce::Image rowMenu()         { return juce::ImageCache::getFromMemory (VLResources::BrowserRowMenu_png, VLResources::BrowserRowMenu_pngSize); }
juce::Image newFolder()       { return juce::ImageCache::getFromMemory (VLResources::BrowserNewFolder_png, VLResources::BrowserNewFolder_pngSize); }
juce::Image menuBars()        { return juce::ImageCache::getFromMemory (VLResources::BrowserMenuBars_png, VLResources::BrowserMenuBars_pngSize); }
} // namespace VLFileBrowserImages
