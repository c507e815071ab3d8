#pragma once

/** The JACK client library prints every failed connection to standard error, and JUCE's
    device scan tries one at each start: without a JACK server running (ALSA alone is the
    usual desktop) every start printed errors that were none. */
namespace VLJackMessages
{
/** Sends the JACK library's error and information lines to the log, at debug level, from
    now on; nothing when the library is not installed. Call before the audio devices are
    scanned. */
void routeToLog();
} // namespace VLJackMessages
