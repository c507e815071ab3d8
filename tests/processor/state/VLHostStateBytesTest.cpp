// Host state bytes come from whatever a host stored: only a well-formed preset passes.

#include "processor/state/VLHostStateBytes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// The text must parse, since the result is dereferenced unchecked; documents that are not well
// formed are put together by hand below.
juce::MemoryBlock bytesOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// Overwrites the length field, the bytes 4 to 7 of the header with the lowest byte first:
// 0x80000010 is written as 10 00 00 80. The block is passed by value, so the caller's stays as it
// was.
juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
{
    auto* header = static_cast<juce::uint8*> (block.getData());

    for (int b = 0; b < 4; ++b)
        header[4 + b] = (juce::uint8) (length >> (8 * b));

    return block;
}

TEST (HostStateBytes, AWellFormedPresetComesBackAndBytesBeyondItsStatedLengthAreIgnored)
{
    auto block = bytesOf ("<Vellichordium marker='x'><groups/></Vellichordium>");

    for (const auto* trailing : { "", "<Vellichordium marker='y'/>" })
    {
        // The first round appends nothing and checks the plain block; the second adds another
        // document, whose marker y must not win.
        block.append (trailing, strlen (trailing));
        juce::String error;
        const auto xml = VLHostStateBytes::read (block.getData(), (int) block.getSize(), error);
        ASSERT_NE (xml, nullptr) << trailing << ": " << error;
        EXPECT_EQ (xml->getStringAttribute ("marker"), "x");
    }
}

TEST (HostStateBytes, UnusableBytesAreRefusedWithAReason)
{
    const auto good = bytesOf ("<Vellichordium marker='x'><groups/></Vellichordium>");
    auto wrongMagic = good;
    // An exclusive or with a non-zero value changes the byte whatever it was.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x5a;

    // Far deeper than any preset nests: the parser recurses once per level.
    juce::String deep ("<Vellichordium>");

    for (int i = 0; i < 2000; ++i)
        deep << "<a>";

    juce::MemoryBlock deepBlock;
    {
        // Built by hand, as the elements are left open: the same first four bytes as the garbage
        // block below, the true length, then the text.
        juce::MemoryOutputStream out (deepBlock, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) deep.getNumBytesAsUTF8());
        out << deep;
    }

    const juce::MemoryBlock garbage ("\x56\x43\x32\x21\x10\x00\x00\x00\xff\xfe garbage \x01\x02", 20);

    const std::pair<const char*, juce::MemoryBlock> cases[] =
    {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (good, 0) },
        { "length with its top bit set", withLength (good, 0x80000010u) },
        { "largest length", withLength (good, 0xffffffffu) },
        { "huge claimed length", withLength (good, 0x7fffffffu) },
        { "cut inside the closing tag", juce::MemoryBlock (good.getData(), good.getSize() - 6) },
        { "cut in half", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "garbage after the header", garbage },
        { "another program's XML", bytesOf ("<PluginState><groups/></PluginState>") },
        { "nested without end", deepBlock },
    };

    for (const auto& [name, block] : cases)
    {
        // Fresh for each case, so a reason left by an earlier one cannot pass for this one's.
        juce::String error;
        EXPECT_EQ (VLHostStateBytes::read (block.getData(), (int) block.getSize(), error), nullptr) << name;
        EXPECT_TRUE (error.isNotEmpty()) << name;
    }

    juce::String error;
    // A null pointer is refused even with a size that claims 100 bytes.
    EXPECT_EQ (VLHostStateBytes::read (nullptr, 100, error), nullptr);
}
} // namespace
