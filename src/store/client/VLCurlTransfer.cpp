/*
 * Sets libcurl up for the process and gives a transfer handle its shared protocol, redirect and
 * time-out options.
 */
#include "store/client/VLCurlTransfer.h"

#include <juce_core/juce_core.h>

void initialiseCurlOnce()
{
    // A static's initialiser runs once, even when threads arrive together; later calls pass over
    // it.
    static const auto result = curl_global_init (CURL_GLOBAL_DEFAULT);
    juce::ignoreUnused (result);
}

void setCommonTransferOptions (CURL* curl, long connectTimeoutSeconds)
{
    curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl, CURLOPT_USERAGENT, "Vellichordium");
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
}
