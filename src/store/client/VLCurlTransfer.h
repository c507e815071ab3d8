#pragma once

#include <curl/curl.h>

/** libcurl's one-time set-up, done before the first transfer of the process. */
void initialiseCurlOnce();

/** What every transfer of the store client sets: http and https only (redirects too, at
    most five), no signals, our user agent and the time-out to connect. */
void setCommonTransferOptions (CURL* curl, long connectTimeoutSeconds);
