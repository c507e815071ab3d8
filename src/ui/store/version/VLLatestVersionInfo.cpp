/*
 * Asks the web site for the document on the newest release and turns the reply into a version and
 * its notes. The request blocks the calling thread, and null stands for a failed request as well
 * as for an unusable reply.
 */
#include "ui/store/version/VLLatestVersionInfo.h"

#include "foundation/library/VLVersionNumber.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"

namespace
{
// The reply is read without regard to its status code: only its text decides.
std::unique_ptr<VLLatestVersionInfo> readVersionsDocument (const juce::String& body)
{
    const auto json = VLStoreReply::parseJsonBody (body);

    // A juce::var holding an array can count as an object too, so arrays are turned away
    // separately.
    if (! json.isObject() || json.isArray())
        return nullptr;

    auto version = json.getProperty ("tag_name", {}).toString();

    // A missing tag yields empty text, so it ends here just like an empty one.
    if (version.isEmpty())
        return nullptr;

    // The notes are optional: without a "body" they are empty and the version still counts.
    return std::make_unique<VLLatestVersionInfo> (VLLatestVersionInfo { std::move (version),
                                                                        json.getProperty ("body", {}).toString() });
}
} // namespace

bool VLLatestVersionInfo::isNewerThanRunningVersion() const
{
    // Compared as parsed numbers, not as text; an equal version is not newer.
    return VLVersionNumber::fromString (version) > VLVersionNumber::fromString (VL_VERSION_STRING);
}

juce::URL makeVersionsDocumentUrl (const juce::String& webSiteBase, const juce::String& format, const juce::String& host)
{
    return juce::URL (webSiteBase + "/vellichordium-versions.json")
        .withParameter ("os", "Linux")
        .withParameter ("version", VL_VERSION_STRING)
        .withParameter ("format", format)
        .withParameter ("host", host);
}

std::unique_ptr<VLLatestVersionInfo> fetchLatestVersionInfo (const juce::URL& versionsDocument, int stallTimeoutSeconds,
                                                             const std::function<bool()>& shouldStop)
{
    VLStoreRequest request;
    request.url = versionsDocument;
    request.connectTimeoutMs = 1000;
    request.timeoutSeconds = stallTimeoutSeconds;
    request.shouldStop = shouldStop;

    const auto reply = performStoreRequest (request);

    // Being connected is not enough: an error discards whatever body had arrived.
    if (! reply.connected || reply.errorText.isNotEmpty())
        return nullptr;

    return readVersionsDocument (reply.body);
}
