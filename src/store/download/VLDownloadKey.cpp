#include "store/download/VLDownloadKey.h"

#include "store/client/VLOnlineManager.h"

#include <juce_cryptography/juce_cryptography.h>

#include <ctime>

juce::int64 startOfLocalHour (juce::int64 millisecondsSince1970)
{
    // Floor division, so a moment before 1970 still lands on its own hour's start.
    auto seconds = (std::time_t) (millisecondsSince1970 / 1000);
    if (millisecondsSince1970 < 0 && millisecondsSince1970 % 1000 != 0)
        --seconds;

    std::tm local {};
    if (localtime_r (&seconds, &local) == nullptr)
        return (juce::int64) seconds - (juce::int64) seconds % 3600;

    // Keep the daylight-saving flag localtime_r gave, so mktime reads the same offset back.
    local.tm_min = 0;
    local.tm_sec = 0;
    return (juce::int64) std::mktime (&local);
}

juce::String makeHourlyRequestKey (juce::int64 millisecondsSince1970)
{
    const auto text = juce::String (startOfLocalHour (millisecondsSince1970));
    return juce::MD5 (text.toUTF8()).toHexString();
}

juce::String VLOnlineManager::makeDownloadKey() const
{
    return makeHourlyRequestKey (clock());
}
