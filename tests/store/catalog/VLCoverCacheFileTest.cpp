/*
 * Checks how a cover's address is turned into a file in the cache folder: the name is the
 * address's signed 64-bit hash in decimal, followed by an extension taken from the address. An
 * address that is not http or https gives an empty juce::File, which callers can tell from a real
 * cache file.
 */
#include "store/catalog/VLCoverCacheFile.h"

#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

TEST (CoverCacheFile, eachAddressNamesOneFileInsideTheCacheFolder)
{
    const vltest::ScopedTempFolder scratch;
    const auto cache = scratch.getChildFile ("Images");

    struct Case
    {
        const char* address;
        const char* extension;  // nullptr: no file at all
    };

    // Query and trailing slash do not reach the extension, %2E counts as a dot, and the case of
    // the letters is kept. Without a dot in the path the one in the host counts, so "strings" gets
    // ".com", while localhost has none and gets no extension. The rows with "../" must still end
    // up directly in the cache folder.
    const Case cases[] =
    {
        { "https://cdn.example.com/covers/strings.png", ".png" },
        { "HTTP://cdn.example.com/covers/strings.JPG", ".JPG" },
        { "https://cdn.example.com/covers/strings.png?size=2", ".png" },
        { "https://cdn.example.com/covers/strings.jpeg/", ".jpeg" },
        { "https://cdn.example.com/a%2Ejpg", ".jpg" },
        { "https://cdn.example.com/a.php/../../../../etc/x", "" },
        { "https://cdn.example.com/a./../../x", "" },
        { "https://cdn.example.com/covers/strings", ".com" },
        { "https://localhost/strings", "" },
        { "https://cdn.example.com/a.\xc3\xa9t\xc3\xa9", "" },
        { "file:///etc/passwd.png", nullptr },
        { "ftp://cdn.example.com/a.png", nullptr },
        { "/etc/passwd.png", nullptr },
        { "", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto address = juce::String::fromUTF8 (c.address);
        const auto file = getCoverCacheFile (address, cache);

        if (c.extension == nullptr)
        {
            EXPECT_EQ (file, juce::File()) << c.address;
            continue;
        }

        EXPECT_EQ (file.getParentDirectory(), cache) << c.address;
        EXPECT_EQ (file.getFileName(), juce::String (address.hashCode64()) + c.extension) << c.address;
        EXPECT_EQ (getCoverCacheFile (address, cache), file) << c.address;   // always the same name
    }

    // Without a cache folder there is no file, even for a good address.
    EXPECT_EQ (getCoverCacheFile ("https://cdn.example.com/a.png", juce::File()), juce::File());
}

TEST (CoverCacheFile, aNegativeHashKeepsItsMinusSign)
{
    const vltest::ScopedTempFolder scratch;

    // Look for an address whose hash is negative; roughly every other one is.
    for (int i = 0; i < 100; ++i)
    {
        const auto address = "https://cdn.example.com/" + juce::String (i) + ".png";

        if (address.hashCode64() < 0)
        {
            // The expected name is built from the sign and the positive number, so a hash of -5
            // would have to give "-5.png".
            EXPECT_EQ (getCoverCacheFile (address, scratch.getFolder()).getFileName(),
                       "-" + juce::String (-address.hashCode64()) + ".png");
            return;
        }
    }

    // Reached only if none of the hundred addresses had a negative hash, so the test cannot pass
    // without having checked one.
    FAIL() << "no address with a negative hash found";
}

TEST (CoverCacheFile, theUsersCacheFolderIsUsedByDefault)
{
    const auto file = getCoverCacheFile ("https://cdn.example.com/a.png");
    EXPECT_TRUE (file.getParentDirectory().getFullPathName().endsWith ("Cache/Images")) << file.getFullPathName();
}
