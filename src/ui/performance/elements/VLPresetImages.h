#pragma once

#include "foundation/images/VLImageDecoder.h"

#include <juce_graphics/juce_graphics.h>

class VLFileManager;

/** Images a preset names (panel images, button faces, the background), read from files
    the user did not make: only regular files of a bounded size, only PNG and JPEG data
    whose header gives a size the program can hold in memory, decoded by readers that
    survive damaged data, so a broken or hostile file gives no image rather than a crash
    or an enormous allocation (see VLImageDecoder). Decoded images are shared through JUCE's image cache
    under the hash of the file's full path, as juce::ImageCache::getFromFile keys them. */
namespace VLPresetImages
{
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
using VLImageDecoder::maxSide;
using VLImageDecoder::maxPixels;
using VLImageDecoder::readDimensions;
using VLImageDecoder::decode;

/** The whole file, when it is a readable regular file within maxFileBytes; false otherwise. */
bool readFile (const juce::File& file, juce::MemoryBlock& data);

/** The cache's key for an image read from this file. */
juce::int64 cacheKey (const juce::File& file);

/** The cached image of the file, else the file read, decoded and added to the cache;
    a null image when it cannot be. */
juce::Image load (const juce::File& file);

/** The image a preset-relative path names ("\\" counts as "/"), looked up below the
    loaded preset's folder and then below the library root; a null image when neither
    holds a readable image. */
juce::Image find (const VLFileManager& fileManager, const juce::String& presetRelativePath);

/** Like find, but a file beside the preset that holds no readable image does not hide a
    readable one of the same path in the library. */
juce::Image findBesidePresetThenInLibrary (const VLFileManager& fileManager, const juce::String& presetRelativePath);

/** A panel picture's image named by a path attribute (see findBesidePresetThenInLibrary):
    read again only when the path changes ("\\" and "/" count as the same path). */
struct FollowedImage
{
    /** Takes the path and the image it names (none when it names no readable image);
        false, and nothing read, when the path is the current one. */
    bool follow (const VLFileManager& fileManager, const juce::String& presetRelativePath);

    juce::String path;
    juce::Image image;
};
} // namespace VLPresetImages
