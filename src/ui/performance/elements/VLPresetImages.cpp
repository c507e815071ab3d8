/*
 * Finds preset images on disk and decodes them through a shared cache. Both lookups turn a path
 * into a file and end in load, which asks the cache before it reads; FollowedImage keeps the
 * result of the second lookup for one element.
 */
#include "ui/performance/elements/VLPresetImages.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLPresetPaths.h"
#include "processor/loading/VLFileManager.h"

namespace VLPresetImages
{
bool readFile (const juce::File& file, juce::MemoryBlock& data)
{
    juce::String error;
    // The error text is dropped; callers learn only that the read failed.
    return VLGuardedFileReader::readBinary (file, data, error, maxFileBytes);
}

juce::int64 cacheKey (const juce::File& file)
{
    return file.hashCode64();
}

juce::Image load (const juce::File& file)
{
    const auto key = cacheKey (file);
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isNull())
    {
        juce::MemoryBlock data;

        if (readFile (file, data))
            image = decode (data);

        // Failures are not cached, so the next load of the same file tries the disk again.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}

juce::Image find (const VLFileManager& fileManager, const juce::String& presetRelativePath)
{
    if (presetRelativePath.isEmpty())
        return {};

    const auto file = fileManager.resolveResourcePath (presetRelativePath);
    return file == juce::File() ? juce::Image() : load (file);
}

juce::Image findBesidePresetThenInLibrary (const VLFileManager& fileManager, const juce::String& presetRelativePath)
{
    if (presetRelativePath.isEmpty())
        return {};

    const auto loadFile = [] (const juce::File& file)
    {
        return file != juce::File() && file.existsAsFile() ? load (file) : juce::Image();
    };

    auto image = loadFile (resolvePresetRelativePath (fileManager.getPresetFolder(), presetRelativePath));
    const auto libraryRoot = fileManager.getSamplePath();

    // A library root that is empty or relative is skipped, since juce::File expects an absolute
    // path.
    if (image.isNull() && juce::File::isAbsolutePath (libraryRoot))
        image = loadFile (resolvePresetRelativePath (juce::File (libraryRoot), presetRelativePath));

    return image;
}

bool FollowedImage::follow (const VLFileManager& fileManager, const juce::String& presetRelativePath)
{
    const auto newPath = presetRelativePath.replaceCharacter ('\\', '/');

    if (newPath == path)
        return false;

    // The path is kept even if no image is found, so a failed lookup is not repeated until the
    // path changes.
    path = newPath;
    image = findBesidePresetThenInLibrary (fileManager, path);
    return true;
}
} // namespace VLPresetImages
