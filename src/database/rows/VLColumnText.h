#pragma once

#include "foundation/library/VLVersionNumber.h"

#include <juce_core/juce_core.h>

#include <string>

/*  How the JUCE values of the records are stored as column text (UTF-8), and read
    back. Each reader writes into the field so that a text it cannot use leaves the
    field as it is. */

std::string toColumnText (const juce::String& value);
void fromColumnText (juce::String& field, const std::string& text);

/** The address without query parameters or anchor. */
std::string toColumnText (const juce::URL& value);
void fromColumnText (juce::URL& field, const std::string& text);

/** JUCE's own "count.characters" encoding (not RFC 4648); an empty block is "0.". A text
    without a point leaves the field unchanged. */
std::string toColumnText (const juce::MemoryBlock& value);
void fromColumnText (juce::MemoryBlock& field, const std::string& text);

/** "major.minor.patch". */
std::string toColumnText (const VLVersionNumber& value);
void fromColumnText (VLVersionNumber& field, const std::string& text);
