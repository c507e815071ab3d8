/*
 * Checks that the hourly request key stays the same throughout one local hour, changes on the
 * next, and equals the hexadecimal MD5 of the hour's start in decimal seconds. The tests set TZ
 * through ScopedTimeZone before localTime turns a wall-clock time into milliseconds, since mktime
 * follows the process's zone. That setting is process-wide, so the guard must live until a test's
 * last conversion.
 */
#include "store/download/VLDownloadKey.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
    /** Sets TZ for one test and puts the old value back afterwards. */
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone (const char* zone)
        {
            if (const auto* old = std::getenv ("TZ"))
                previous = old;
            // Asked separately because a TZ that is set but empty also leaves `previous` empty;
            // without the flag the destructor could not tell it from an unset one.
            hadPrevious = std::getenv ("TZ") != nullptr;
            ::setenv ("TZ", zone, 1);
            ::tzset();
        }

        ~ScopedTimeZone()
        {
            if (hadPrevious)
                ::setenv ("TZ", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("TZ");
            ::tzset();
        }

    private:
        juce::String previous;
        bool hadPrevious = false;
    };

    /** Milliseconds since 1970 of a wall-clock time in the zone TZ names. */
    juce::int64 localTime (int year, int month, int day, int hours, int minutes, int seconds)
    {
        std::tm local {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hours;
        local.tm_min = minutes;
        local.tm_sec = seconds;
        // A negative value lets mktime work out whether summer time applies: 14:00 on 14 July in
        // the CET/CEST zone is then 12:00 UTC, not 13:00.
        local.tm_isdst = -1;
        return (juce::int64) std::mktime (&local) * 1000;
    }
}

TEST (DownloadKey, isTheSameWithinOneLocalHourAndChangesOnTheHour)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");

    const auto atTwo = makeHourlyRequestKey (localTime (2026, 7, 14, 14, 0, 0));
    const auto later = makeHourlyRequestKey (localTime (2026, 7, 14, 14, 37, 12) + 345);
    const auto atThree = makeHourlyRequestKey (localTime (2026, 7, 14, 15, 0, 0));

    EXPECT_EQ (atTwo, later);
    EXPECT_NE (atTwo, atThree);
    EXPECT_EQ (makeHourlyRequestKey (localTime (2026, 7, 14, 14, 59, 59) + 999), atTwo);
}

TEST (DownloadKey, isTheMd5OfTheDecimalStartOfTheLocalHour)
{
    // Half-hour offset: the local hour starts at half past a UTC hour.
    const ScopedTimeZone zone ("IST-5:30");

    const auto moment = localTime (2026, 12, 28, 14, 37, 12);
    const auto start = startOfLocalHour (moment);
    // 14:37:12 at +5:30 is 09:07:12 UTC, so the hour began at 08:30 UTC, which leaves 1800 seconds
    // past a full UTC hour.
    EXPECT_EQ (start, moment / 1000 - 37 * 60 - 12);
    EXPECT_EQ (start % 3600, 1800);

    const auto key = makeHourlyRequestKey (moment);
    EXPECT_EQ (key, juce::MD5 (juce::String (start).toUTF8()).toHexString());
    ASSERT_EQ (key.length(), 32);
    EXPECT_TRUE (key.containsOnly ("0123456789abcdef"));
}

TEST (DownloadKey, knownValueInUniversalTime)
{
    const ScopedTimeZone zone ("UTC0");

    // 2026-12-28 14:00:00 UTC.
    const juce::int64 hourStart = 1798466400;
    EXPECT_EQ (startOfLocalHour ((hourStart + 37 * 60 + 12) * 1000), hourStart);
    EXPECT_EQ (makeHourlyRequestKey ((hourStart + 37 * 60 + 12) * 1000), "ce40ad3a0ce5bee333562688f07be9ef");
}
