/*
 * Checks which addresses may be opened as web pages and in what form they are passed on. A
 * recorder receives each opened address, so the tests can compare it with the text that
 * makeWebPageAddress() returns. Recorders nest: the newest one hears the call, and the one before
 * takes over when it is destroyed.
 */
#include "foundation/files/VLWebPageOpener.h"

#include <gtest/gtest.h>

TEST (WebPageOpener, onlyHttpAndHttpsPagesWithAHostOpenAndEachAsOneSafeAddress)
{
    struct Case
    {
        const char* address;
        juce::String opened;    // empty: refused
    };

    // Quotes, backticks and spaces come out percent-encoded, and other characters beyond ASCII
    // byte by byte: the two UTF-8 bytes of the accented e become %C3%A9. The scheme is accepted in
    // either case and kept as written. Another scheme, a missing host or a host with such
    // characters means refusal.
    const Case cases[] =
    {
        { "https://www.example.com/my-account/", "https://www.example.com/my-account/" },
        { "http://www.example.com/product/x/?a=1&b=2#top", "http://www.example.com/product/x/?a=1&b=2#top" },
        { "HTTPS://www.example.com:8443/", "HTTPS://www.example.com:8443/" },
        { "https://www.example.com/a\"b'c", "https://www.example.com/a%22b%27c" },
        { "https://www.example.com/$(touch injected)", "https://www.example.com/$(touch%20injected)" },
        { "https://www.example.com/`id`;x", "https://www.example.com/%60id%60;x" },
        { "https://www.example.com/caf\xc3\xa9", "https://www.example.com/caf%C3%A9" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "mailto:someone@example.com", "" },
        { "https:///no-host", "" },
        { "https://", "" },
        { "http:www.example.com", "" },
        { "https://\"$(touch injected)\"/", "" },
        { "--help", "" },
        { "", "" },
    };

    juce::StringArray recorded;
    // The callback holds a reference to the list, so the list is declared first and outlives the
    // recorder.
    const ScopedWebPageRecorder recorder ([&recorded] (const juce::String& address) { recorded.add (address); });

    for (const auto& c : cases)
    {
        // Doubles as the index at which a newly opened address must appear.
        const auto before = recorded.size();
        const juce::URL url (juce::String::fromUTF8 (c.address));

        EXPECT_EQ (makeWebPageAddress (url), c.opened) << c.address;
        EXPECT_EQ (openWebPage (url), c.opened.isNotEmpty()) << c.address;

        if (c.opened.isNotEmpty())
        {
            ASSERT_EQ (recorded.size(), before + 1) << c.address;
            EXPECT_EQ (recorded[before], c.opened) << c.address;
        }
        else
        {
            // A refused address must not reach the recorder at all; a false return value alone
            // would not show that.
            EXPECT_EQ (recorded.size(), before) << c.address;
        }
    }
}

TEST (WebPageOpener, theNewestRecorderHearsAndTheOneBeforeComesBack)
{
    juce::StringArray outer, inner;
    const ScopedWebPageRecorder outerRecorder ([&outer] (const juce::String& a) { outer.add (a); });

    {
        const ScopedWebPageRecorder innerRecorder ([&inner] (const juce::String& a) { inner.add (a); });
        openWebPage (juce::URL ("https://www.example.com/1"));
    }

    // The inner recorder is gone by now, so this address must go to the outer one.
    openWebPage (juce::URL ("https://www.example.com/2"));

    // Comparing whole lists also shows that neither recorder heard the other's address.
    EXPECT_EQ (inner, juce::StringArray ("https://www.example.com/1"));
    EXPECT_EQ (outer, juce::StringArray ("https://www.example.com/2"));
}
