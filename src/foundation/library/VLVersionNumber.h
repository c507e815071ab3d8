#pragma once

#include <juce_core/juce_core.h>

/** A library or product version: three whole numbers. 0.0.0 stands for "no version". */
struct VLVersionNumber
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool isZero() const noexcept { return major == 0 && minor == 0 && patch == 0; }

    /** "major.minor.patch" in decimal, e.g. "1.4.0". */
    juce::String toString() const;

    /** Splits the text at every '.' and reads the leading whole number of the first three
        pieces (leading blanks and a sign allowed, anything after the digits ignored); a
        piece without digits, or a missing piece, gives 0. So "1.2" is 1.2.0, "1..3" is
        1.0.3 and "beta.2.3" is 0.2.3. */
    static VLVersionNumber fromString (const juce::String& text);

    friend auto operator<=> (const VLVersionNumber&, const VLVersionNumber&) = default;
};
