#pragma once

#include <juce_core/juce_core.h>

/** The file in the cover-picture cache that holds the picture at this address: named by
    the address's 64-bit hash in decimal (a negative one keeps its minus sign), with the
    address's extension. The store client's pre-fetch writes it and the store's tiles
    read it, so both name it through here.

    The address comes from the store's catalog, so the name is made to stay inside the
    cache folder: only the letters and digits that follow the extension's dot are kept
    (".png?size=2" gives ".png", a "/" or ".." never reaches the name), and an address
    without them gets no extension. An address that is not http or https, or a cache
    folder that cannot be made, gives an empty file: nothing is fetched for it. */
juce::File getCoverCacheFile (const juce::String& pictureAddress, const juce::File& cacheFolder);

/** The same in the user's thumbnail cache folder. */
juce::File getCoverCacheFile (const juce::String& pictureAddress);
