#pragma once

#include <juce_graphics/juce_graphics.h>

struct VLStoreChannel;

/** Brings a store cover picture into its cache file and reads it back: the one road of
    the client's pre-fetch and of the tiles' own loading, so both keep the same files.

    A cover is kept only when it is really one: a 2xx reply, within the request's time-out
    and the store's body cap, whose bytes the shared decoder reads. An error page, a
    cut-off picture or a GIF never takes the cover's place in the cache, and a half-written
    file never appears under its name (it is written beside it and renamed into place). */
namespace VLCoverFetch
{
/** The picture in the cache file, or a null image when there is none. A file that does
    not decode (a damaged file, or one an older version kept from an error page) is
    deleted, so that the next load fetches the cover again. */
juce::Image readCached (const juce::File& cacheFile);

/** Downloads the address and, when the reply is a cover, writes it to the cache file.
    timeoutSeconds ends a stalled transfer; a totalTimeoutMs above 0 also bounds the whole
    request. Returns the decoded picture, or a null image when none came. A cache file
    that cannot be written is logged and the picture is still returned; bytes that are no
    readable picture are logged once per address. */
juce::Image download (const juce::String& address, const juce::File& cacheFile, int timeoutSeconds,
                      int totalTimeoutMs, VLStoreChannel& channel);
} // namespace VLCoverFetch
