/*
 * Turns the bytes a host hands back into the preset's XML. The block is an 8-byte header, a marker
 * and a text length, both little-endian, followed by UTF-8 text. The checks run from the cheapest
 * to the full parse, and each failure returns null with the reason in error, which
 * setStateInformation() logs.
 */
#include "processor/state/VLHostStateBytes.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"

namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
constexpr int headerSize = 8;
} // namespace

namespace VLHostStateBytes
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, juce::String& error)
{
    // Exactly 8 bytes are refused too, since no text would follow the header.
    if (data == nullptr || sizeInBytes <= headerSize)
    {
        error = "The state holds " + juce::String (juce::jmax (0, sizeInBytes)) + " bytes, too few for a header.";
        return nullptr;
    }

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magicXmlNumber)
    {
        error = "The state does not begin with the state marker.";
        return nullptr;
    }

    const auto statedLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Cannot wrap below zero, because the first check left more than 8 bytes. With 108 bytes, 100
    // are available: a stated length of 120 is refused, while 90 is accepted and the last 10 bytes
    // are ignored.
    const auto available = (juce::uint32) (sizeInBytes - headerSize);

    // A length with the top bit set would be negative as a signed int.
    if (statedLength == 0 || (statedLength & 0x80000000u) != 0)
    {
        error = "The state gives an impossible text length (" + juce::String (statedLength) + ").";
        return nullptr;
    }

    // JUCE's parser takes a text cut inside its last closing tag as whole, so a text
    // shorter than its stated length is refused here rather than half applied.
    if (statedLength > available)
    {
        error = "The state is cut short: its text should have " + juce::String (statedLength) + " bytes, "
                + juce::String (available) + " follow.";
        return nullptr;
    }

    const auto text = VLUtf8Text::decode (bytes + headerSize, statedLength);

    juce::String parseError;
    auto xml = VLGuardedFileReader::parseXml (text, "the host state", parseError);

    if (xml == nullptr)
    {
        error = parseError.isNotEmpty() ? parseError : juce::String ("The state's text is no XML.");
        return nullptr;
    }

    // Well-formed XML with another root is refused here, before any of it reaches the loader;
    // upper and lower case are treated alike.
    if (! xml->getTagName().equalsIgnoreCase ("Vellichordium"))
    {
        error = "The state holds <" + xml->getTagName() + ">, not a preset.";
        return nullptr;
    }

    return xml;
}
} // namespace VLHostStateBytes
