#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Host state comes back as the bytes JUCE's copyXmlToBinary wrote: the little-endian
    magic number 0x21324356, a little-endian text length, then the XML as UTF-8. The bytes
    come from whatever the host stored, so every field is checked before it is believed. */
namespace VLHostStateBytes
{
/** The preset element the bytes hold. They must be more than 8, start with the magic, and
    state a length that is not zero, has its top bit clear and fits in the bytes that
    follow (a host that cut the state short, or a length claiming more than is there, is
    refused); bytes beyond the stated length are ignored. The text must parse, nest no
    deeper than the XML reader allows and have the preset root "Vellichordium". Null
    otherwise, with the reason in error. */
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, juce::String& error);
} // namespace VLHostStateBytes
