/*
 * Turns catalog objects into shared products and decides whether an installed one is outdated.
 * fromJson converts each property leniently and brings the release date to milliseconds without
 * overflow. It fills in neither the installed version nor the sample libraries, so
 * isUpdateAvailable answers false for a new product until both have been set on the shared object.
 */
#include "store/client/VLStoreProduct.h"
#include "foundation/parsing/VLNumberParser.h"

#include <limits>

// The parameter order differs from the member order, and many neighbours are strings, so two
// swapped arguments still compile. sampleLibraries and sortOrder are not taken and keep their
// defaults.
VLStoreProduct::VLStoreProduct (juce::String idToUse, juce::String titleToUse, juce::String shortDescriptionToUse,
                                juce::String longDescriptionToUse, juce::String priceToUse, float priceRawToUse,
                                juce::String thumbnailToUse, juce::String urlToUse, bool purchasedToUse,
                                juce::String publisherNameToUse, juce::String publisherIdToUse,
                                juce::int64 releaseDateToUse, VLVersionNumber versionToUse,
                                VLVersionNumber downloadedVersionToUse, juce::String installationDirectoryToUse,
                                bool preserveArchiveHierarchyToUse)
    : id (std::move (idToUse)),
      title (std::move (titleToUse)),
      price (std::move (priceToUse)),
      priceRaw (priceRawToUse),
      thumbnail (std::move (thumbnailToUse)),
      shortDescription (std::move (shortDescriptionToUse)),
      longDescription (std::move (longDescriptionToUse)),
      url (std::move (urlToUse)),
      version (versionToUse),
      downloadedVersion (downloadedVersionToUse),
      purchased (purchasedToUse),
      publisherName (std::move (publisherNameToUse)),
      publisherId (std::move (publisherIdToUse)),
      releaseDate (releaseDateToUse),
      installationDirectory (std::move (installationDirectoryToUse)),
      preserveArchiveHierarchy (preserveArchiveHierarchyToUse)
{
}

namespace
{
// The catalog gives whole seconds; a value too far out for milliseconds is held at the
// nearest one that fits instead of overflowing.
juce::int64 secondsToMilliseconds (const juce::var& seconds)
{
    // The division rounds down to 9223372036854775, so a value held within plus or minus this can
    // be multiplied by 1000 and still fit.
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 1000;

    // A fraction or an exponent arrives as a double, which is clamped before it becomes an integer.
    if (seconds.isDouble())
    {
        constexpr double doubleLimit = 9.0e15;    // below limit, and exact as a double
        const auto value = parseNumber (seconds);
        // Only NaN differs from itself; it gives 0 because it has no integer value to convert to.
        // The cast binds before the multiplication, so fractions of a second are dropped: 1.5
        // gives 1000, not 1500. 1e20 is held at 9e15 and gives 9e18, still within 64 bits.
        return value != value ? 0 : (juce::int64) juce::jlimit (-doubleLimit, doubleLimit, value) * 1000;
    }

    // Whole numbers skip the double, which could not hold the largest ones exactly. A missing date
    // is a void var and gives 0.
    return juce::jlimit (-limit, limit, (juce::int64) seconds) * 1000;
}
} // namespace

std::shared_ptr<VLStoreProduct> VLStoreProduct::fromJson (const juce::DynamicObject& object)
{
    // A number becomes its text, so an id of 42 is stored as "42". A missing id gives "", not the
    // member's default "0", because the constructor overwrites that.
    const auto text = [&] (const char* key) { return object.getProperty (key).toString(); };

    // The last three arguments are starting values: an empty installed version, no folder and no
    // hierarchy flag. The last two stand unless the object has the keys read below.
    auto product = std::make_shared<VLStoreProduct> (
        text ("id"), text ("title"), text ("short_description"), text ("long_description"), text ("price"),
        (float) parseNumber (object.getProperty ("price_raw")), text ("thumbnail"), text ("url"),
        (bool) object.getProperty ("purchased"), text ("publisher_name"), text ("publisher_id"),
        secondsToMilliseconds (object.getProperty ("release_date")), VLVersionNumber::fromString (text ("version")),
        VLVersionNumber(), juce::String(), false);

    if (object.hasProperty ("installation_directory"))
        product->installationDirectory = text ("installation_directory");

    if (object.hasProperty ("preserve_archive_hierarchy"))
        product->preserveArchiveHierarchy = (bool) object.getProperty ("preserve_archive_hierarchy");

    if (object.hasProperty ("sort_order"))
        product->sortOrder = (int) object.getProperty ("sort_order");

    return product;
}

bool VLStoreProduct::isUpdateAvailable() const
{
    // The order of versions is not enough: without an installed library there is nothing to
    // update. With one, 1.2.0 against an offered 1.3.0 gives true, while equal versions or an
    // installed 0.9.0 give false.
    return ! sampleLibraries.isEmpty() && downloadedVersion.major != 0 && downloadedVersion < version;
}
