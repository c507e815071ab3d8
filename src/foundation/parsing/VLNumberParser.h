#pragma once

#include <juce_core/juce_core.h>

/*  The one reading of a number from text that came from outside the program (files,
    hosts, typed fields). It gives exactly what JUCE's String::getDoubleValue gives,
    except for an exponent of more than nine significant digits, which JUCE 7.0.5 adds up
    in an int until it overflows: such a number saturates, as "1e400" and "1e-400" do, to
    infinity or zero of the mantissa's sign. It never allocates, so the audio thread may
    read a var through it too. */

/** The most significant digits of an exponent that JUCE's reader adds up without overflowing
    its int; nine are already far beyond a double's range either way. */
constexpr int maximumReadableExponentDigits = 9;

/** The number the text starts with, read as JUCE does (0 when it starts with none). */
double parseNumber (const juce::String& text) noexcept;

/** A string read as the text above; any other var converts as JUCE converts it. */
double parseNumber (const juce::var& value) noexcept;
