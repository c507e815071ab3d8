#include "store/client/VLStoreRequest.h"

#include "store/client/VLCurlTransfer.h"
#include "store/client/VLStoreReply.h"

#include <string>
#include <vector>

/*  Requests go through libcurl directly rather than juce::WebInputStream: JUCE 7's
    stream on Linux drops the first response header (it takes it for the status line),
    and it can be neither bounded in what it reads nor ended from another thread while
    it waits. Here a progress callback ends the transfer as soon as the client shuts
    down, and the body is cut off at its cap. */

namespace
{
struct Transfer
{
    const VLStoreChannel& channel;
    std::string body;
    std::vector<juce::String> headerLines;
    bool tooLarge = false;
};

size_t receiveBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;

    if (transfer.body.size() + bytes > (size_t) VLStoreReply::maxBodyBytes)
    {
        transfer.tooLarge = true;
        return 0;   // ends the transfer
    }

    transfer.body.append (data, bytes);
    return bytes;
}

size_t receiveHeader (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;
    const auto line = VLStoreReply::decodeBody (data, bytes).trimEnd();

    // Each status line (an interim 100, a redirect) starts the headers afresh.
    if (line.startsWithIgnoreCase ("HTTP/"))
        transfer.headerLines.clear();
    else if (line.isNotEmpty())
        transfer.headerLines.push_back (line);

    return bytes;
}

// A worker that is asked to stop (the client's runner at its end) ends its request too.
int checkShutdown (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*> (user)->channel.shuttingDown || juce::Thread::currentThreadShouldExit() ? 1 : 0;
}

juce::StringPairArray parseHeaders (const std::vector<juce::String>& lines)
{
    juce::StringPairArray headers;   // names compared without regard to letter case

    for (const auto& line : lines)
    {
        if (! line.containsChar (':'))
            continue;

        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        const auto previous = headers[name];
        headers.set (name, previous.isNotEmpty() ? previous + "," + value : value);
    }

    return headers;
}

juce::String makeFormBody (const juce::URL& url)
{
    juce::StringArray pairs;
    const auto& names = url.getParameterNames();
    const auto& values = url.getParameterValues();

    for (int i = 0; i < names.size(); ++i)
        pairs.add (juce::URL::addEscapeChars (names[i], true) + "=" + juce::URL::addEscapeChars (values[i], true));

    return pairs.joinIntoString ("&");
}

struct CurlHandles
{
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;

    ~CurlHandles()
    {
        curl_slist_free_all (headers);

        if (curl != nullptr)
            curl_easy_cleanup (curl);
    }
};
} // namespace

VLStoreRawReply performStoreRequest (const VLStoreRequest& request, VLStoreChannel& channel)
{
    VLStoreRawReply reply;

    if (channel.shuttingDown)
        return reply;

    initialiseCurlOnce();
    CurlHandles handles;

    if (handles.curl == nullptr)
        return reply;

    Transfer transfer { channel, {}, {}, false };
    auto* curl = handles.curl;

    // With a POST the parameters are the body; the address goes without them.
    const auto address = request.url.toString (! request.post).toStdString();
    const auto formBody = request.post ? makeFormBody (request.url).toStdString() : std::string();
    const auto timeout = (long) juce::jmax (1, request.timeoutSeconds);

    for (const auto& line : juce::StringArray::fromLines (request.headers))
        if (line.isNotEmpty())
            handles.headers = curl_slist_append (handles.headers, line.toRawUTF8());

    curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
    setCommonTransferOptions (curl, timeout);
    curl_easy_setopt (curl, CURLOPT_HTTPHEADER, handles.headers);
    curl_easy_setopt (curl, CURLOPT_ACCEPT_ENCODING, "");

    // A stalled server ends the request instead of holding the worker for good.
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, timeout);

    if (request.totalTimeoutMs > 0)
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) request.totalTimeoutMs);

    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt (curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, checkShutdown);
    curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &transfer);

    if (request.post)
    {
        curl_easy_setopt (curl, CURLOPT_POST, 1L);
        curl_easy_setopt (curl, CURLOPT_POSTFIELDS, formBody.c_str());
        curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE, (long) formBody.size());
    }

    const auto result = curl_easy_perform (curl);

    if (channel.shuttingDown)
        return {};

    long status = 0;
    curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);

    reply.statusCode = (int) status;
    reply.headers = parseHeaders (transfer.headerLines);

    if (transfer.tooLarge)
    {
        reply.connected = true;
        reply.errorText = VLStoreReply::tooLargeText;
        return reply;
    }

    if (request.keepBytes)
        reply.bytes.replaceAll (transfer.body.data(), transfer.body.size());
    else
        reply.body = VLStoreReply::decodeBody (transfer.body.data(), transfer.body.size());

    // A reply cut short or stalled mid-way is not the whole answer: it counts as no connection.
    reply.connected = result == CURLE_OK;
    return reply;
}
