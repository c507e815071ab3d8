#pragma once

#include <juce_core/juce_core.h>

/** The store's hourly request key "k": the MD5 digest, in 32 lower-case hex digits, of
    the decimal Unix time (seconds) at which the current local hour began. The service
    computes the same value, so the key changes on the hour and nothing else goes in. */
juce::String makeHourlyRequestKey (juce::int64 millisecondsSince1970);

/** The Unix time, in seconds, of the start of the local hour holding this moment. */
juce::int64 startOfLocalHour (juce::int64 millisecondsSince1970);
