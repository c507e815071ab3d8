#pragma once

#include <juce_core/juce_core.h>

/*  The one reading of a number from text that came from outside the program (files,
    hosts, typed fields). It gives exactly what JUCE's String::getDoubleValue gives,
    except that an exponent of more than nine significant digits, which JUCE 7.0.5 adds
    up in an int until it overflows, is read as nine nines of the same sign: the value
    then saturates to infinity or zero as "1e400" and "1e-400" do. */

/** The number the text starts with, read as JUCE does (0 when it starts with none). */
double parseNumber (const juce::String& text);

/** A string read as the text above; any other var converts as JUCE converts it. */
double parseNumber (const juce::var& value);
