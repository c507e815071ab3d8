#pragma once

#include <juce_core/juce_core.h>

struct VLStoreChannel;

/** Brings one product's cover picture into the picture cache ahead of the store's tiles,
    on the store client's worker. It works on a copy of the address only.

    A cover is kept only when it is really one: a 2xx reply, within the request's time-out
    and size cap, whose bytes the shared decoder reads. An error page, a cut-off picture
    or a GIF never takes the cover's place in the cache, and a half-written file never
    appears under its name (it is written beside it and renamed into place). */
class VLCoverPrefetch
{
public:
    VLCoverPrefetch (juce::String pictureAddress, int timeoutSeconds, juce::File cacheFolder = {});

    /** Fetches and stores the cover unless it is cached already or the client is going.
        Failures end it quietly; a picture that cannot be decoded is logged. */
    void run (VLStoreChannel& channel) const;

private:
    const juce::String address;
    const int timeoutSeconds;
    const juce::File cacheFolder;   // empty: the user's thumbnail cache folder
};
