/*
 * Hands out the embedded PNG data as images through JUCE's cache, which finds an entry by the
 * data's address; calls can therefore share the same pixels, and whoever wants to draw into a
 * picture must duplicate it first.
 */
#include "ui/performance/artwork/VLMainViewImages.h"

#include "VLResources.h"

namespace VLMainViewImages
{
juce::Image leftChevron()   { return juce::ImageCache::getFromMemory (VLResources::ChevronLeft_png, VLResources::ChevronLeft_pngSize); }
juce::Image rightChevron()  { return juce::ImageCache::getFromMemory (VLResources::ChevronRight_png, VLResources::ChevronRight_pngSize); }
juce::Image filledStar()    { return juce::ImageCache::getFromMemory (VLResources::StarFilled_png, VLResources::StarFilled_pngSize); }
juce::Image outlinedStar()  { return juce::ImageCache::getFromMemory (VLResources::StarOutline_png, VLResources::StarOutline_pngSize); }
juce::Image logo()          { return juce::ImageCache::getFromMemory (VLResources::Logo_png, VLResources::Logo_pngSize); }
} // namespace VLMainViewImages
