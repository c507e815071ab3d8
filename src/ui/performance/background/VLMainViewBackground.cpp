/*
 * Keeps the preset's background picture in three forms and paints it. loadImage finds, reads and
 * decodes the file, then makes the blurred and the faded copy; paint just draws what is there, the
 * colour first, then the blurred copy, then the sharp one. The file's MD5 decides whether the
 * copies can stay, and hasImage, which goes by the source image, decides whether they are drawn.
 */
#include "ui/performance/background/VLMainViewBackground.h"

#include "foundation/files/VLPresetPaths.h"
#include "foundation/ids/VLIds.h"
#include "processor/loading/VLFileManager.h"
#include "ui/performance/background/VLImageBlur.h"
#include "ui/performance/elements/VLPresetImages.h"
#include "ui/performance/view/VLPerformanceView.h"

#include <cmath>

namespace
{
bool isUsableFile (const juce::File& file)
{
    return file != juce::File() && file.exists() && ! file.isDirectory();
}

// The result may still be unusable when both places fail, so the caller tests it again.
juce::File findImageFile (const juce::String& path, const VLFileManager& fileManager)
{
    auto file = resolvePresetRelativePath (fileManager.getPresetFolder(), path);

    if (! isUsableFile (file))
    {
        const auto libraryRoot = fileManager.getSamplePath();

        // juce::File expects an absolute path, so an empty or relative library root is passed
        // over.
        if (juce::File::isAbsolutePath (libraryRoot))
            file = resolvePresetRelativePath (juce::File (libraryRoot), path);
    }

    return file;
}
} // namespace

// The key stays, so loadImage recognises the same file when it comes back. With the source image
// gone, hasImage is false and paint draws neither copy.
void VLMainViewBackground::dropImage()
{
    image = {};
    blurredImage = {};
}

void VLMainViewBackground::loadImage (const juce::ValueTree& uiNode, const VLFileManager& fileManager, int screenHeight)
{
    const auto text = uiNode[VLIds::bgImage].toString();

    if (text == imagePath)
        return;

    imagePath = text.replaceCharacter ('\\', '/');

    if (imagePath.isEmpty())
    {
        dropImage();
        return;
    }

    const auto file = findImageFile (imagePath, fileManager);
    juce::MemoryBlock bytes;

    if (! isUsableFile (file) || ! VLPresetImages::readFile (file, bytes))
    {
        dropImage();
        return;
    }

    // The key comes from the content, not the path. Same content with an image in place keeps
    // everything; same content after a drop needs the image and its copies again; new content is
    // decoded, and its key is stored only if that succeeds.
    const juce::MD5 key (bytes);

    if (key == imageKey && image.isValid())
        return;

    if (key == imageKey)
    {
        // The same file came back after the image was dropped: the cache may still hold it.
        image = juce::ImageCache::getFromHashCode (VLPresetImages::cacheKey (file));

        if (image.isNull())
        {
            image = VLPresetImages::decode (bytes);

            if (image.isValid())
                juce::ImageCache::addImageToCache (image, VLPresetImages::cacheKey (file));
        }
    }
    else
    {
        image = VLPresetImages::decode (bytes);

        if (image.isValid())
        {
            juce::ImageCache::addImageToCache (image, VLPresetImages::cacheKey (file));
            imageKey = key;
        }
    }

    if (image.isNull())
    {
        dropImage();
        return;
    }

    blurredImage = image;
    // Image copies share their pixels. Without the duplicate, the blur would also change the
    // source image and the one in the cache; the same holds for the fade below.
    blurredImage.duplicateIfShared();
    VLImageBlur::blur (blurredImage);

    fadedImage = image;
    fadedImage.duplicateIfShared();
    fadeBottomRows (fadedImage, screenHeight);
}

void VLMainViewBackground::fadeBottomRows (juce::Image& target, int screenHeight)
{
    const auto imageHeight = target.getHeight();

    if (imageHeight < 1 || screenHeight < 1 || imageHeight >= screenHeight || ! target.hasAlphaChannel())
        return;

    const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);

    for (int i = 0; i < fadeRows; ++i)
    {
        // For an image 600 high on a screen 800 high, row 400 gets 1.0, row 500 gets 0.5 and row
        // 599 gets 0.005. An image 50 high skips i = 0 to 149, so its top row already starts at
        // 0.25.
        const auto y = imageHeight - fadeRows + i;

        if (y < 0)
            continue;

        const auto factor = (float) (fadeRows - i) / (float) fadeRows;

        for (int x = 0; x < pixels.width; ++x)
        {
            auto* pixel = pixels.getPixelPointer (x, y);

            // ARGB pixels are premultiplied, so multiplyAlpha scales the colours along with the
            // alpha. The other branch is for single-channel images, whose one byte is the alpha.
            if (target.isARGB())
                reinterpret_cast<juce::PixelARGB*> (pixel)->multiplyAlpha (factor);
            else
                *pixel = (juce::uint8) ((float) *pixel * factor);
        }
    }
}

bool VLMainViewBackground::setScrollOffset (juce::Point<int> offset)
{
    if (offset == scrollOffset)
        return false;

    scrollOffset = offset;
    return true;
}

bool VLMainViewBackground::hasImage (const VLPerformanceView& view) const
{
    return image.isValid() && view.getDesignWidth() > 0 && view.getDesignHeight() > 0;
}

void VLMainViewBackground::paint (juce::Graphics& g, juce::Rectangle<int> screenArea, const juce::ValueTree& uiNode,
                                  const VLPerformanceView& view) const
{
    if (! view.isBuilt() || hideBackground)
        return;

    const auto colourText = uiNode[VLIds::bgColor].toString();

    // Hexadecimal digits only, anything else skipped; six digits leave alpha 0.
    if (colourText.isNotEmpty())
    {
        g.setColour (juce::Colour::fromString (colourText));
        g.fillRect (screenArea);
    }

    if (! hasImage (view))
        return;

    // Scaled evenly until it covers the area, so a picture of other proportions runs over on two
    // sides.
    g.drawImage (blurredImage, screenArea.toFloat(), juce::RectanglePlacement::fillDestination);

    const auto scale = view.getUIScale();
    // Scrolling down by 40 moves the panel's top to -40. Sizes round up: a design width of 333 at
    // scale 1.25 gives 416.25, so 417.
    const juce::Rectangle<int> panelArea (view.getX() - scrollOffset.x, -scrollOffset.y,
                                          (int) std::ceil ((float) view.getDesignWidth() * scale),
                                          (int) std::ceil ((float) view.getDesignHeight() * scale));
    // Without fillDestination the picture keeps its proportions and fits inside the panel's area,
    // held to the top left corner.
    g.drawImage (fadedImage, panelArea.toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
}
