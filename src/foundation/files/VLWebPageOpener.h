#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*  Opens web pages in the desktop's default browser, through "xdg-open" with an
    argument vector (startDetachedProcess), never through a shell. Only http and https
    addresses that name a host are opened: a file:, javascript: or other address could
    run or show something on this machine instead of a page. */

/** The host an http or https address names, without the user part and the port (a
    bracketed IPv6 host keeps its brackets), read from the text itself: juce::URL skips
    the slashes of "http:///x.zip" and takes "x.zip" for its host. Empty for any other
    scheme or when no host is named. */
juce::String getWebAddressHost (const juce::String& address);

/** The text to hand to the browser for an openable address (http or https with a host);
    characters that no address may hold as they stand (blanks, quotes, backslashes,
    angle brackets and the like) are percent-encoded. Empty for anything else. */
juce::String makeWebPageAddress (const juce::URL& address);

/** Opens an openable address in the default browser. False, and nothing started, for
    any other address, without a desktop session or when the browser cannot start.
    While a ScopedWebPageRecorder exists the address goes to it instead. */
bool openWebPage (const juce::URL& address);

/** While it exists, openWebPage hands each address it would open to the recorder and
    starts nothing, so tests see what would open and never start a browser. The newest
    recorder wins; the one before is back in use once it goes. Message thread only. */
class ScopedWebPageRecorder
{
public:
    using Recorder = std::function<void (const juce::String& address)>;

    explicit ScopedWebPageRecorder (Recorder);
    ~ScopedWebPageRecorder();

private:
    Recorder recorder;
    ScopedWebPageRecorder* previous;

    friend bool openWebPage (const juce::URL&);

    JUCE_DECLARE_NON_COPYABLE (ScopedWebPageRecorder)
};
