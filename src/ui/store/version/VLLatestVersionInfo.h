#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** What the versions document says of the newest release. */
struct VLLatestVersionInfo
{
    juce::String version;
    juce::String releaseNotes;

    /** Whether the version is above the running program's. */
    bool isNewerThanRunningVersion() const;
};

/** The versions document under the web site's base address, asked with the running
    system, version, plug-in format and host, in that order. */
juce::URL makeVersionsDocumentUrl (const juce::String& webSiteBase, const juce::String& format, const juce::String& host);

/** Fetches the versions document and reads "tag_name" and "body" from it, blocking; null
    when no JSON object with a "tag_name" came back. It waits a second for the connection
    and ends early when the server stalls (as the store's requests do, after
    stallTimeoutSeconds), sends more than a store reply may hold, or shouldStop answers
    true (asked at least once a second while it reads). */
std::unique_ptr<VLLatestVersionInfo> fetchLatestVersionInfo (const juce::URL& versionsDocument, int stallTimeoutSeconds,
                                                             const std::function<bool()>& shouldStop);
