/*
 * Checks the byte form of a list of paths: a header of four magic bytes and a payload size, then
 * the paths, each closed by a zero byte. A list is first encoded and read back in the two steps a
 * receiver takes, then both sides are given input they have to refuse.
 */
#include "app/instance/VLInstanceMessage.h"

#include <gtest/gtest.h>

namespace
{
// Builds headers by hand, so that wrong ones can be made too. writeInt puts the lowest byte first:
// a size of 10 becomes 0A 00 00 00.
juce::MemoryBlock header (const char* magic, uint32_t size)
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt ((int) size);
    return out.getMemoryBlock();
}

TEST (InstanceMessage, PathsSurviveTheRoundTrip)
{
    // The space, the non-ASCII letters and the line break must not be taken for separators or get
    // lost.
    const juce::StringArray paths { "/home/me/dir with space/X.vlpreset", juce::String::fromUTF8 ("/tmp/\xc3\xa9t\xc3\xa9.vlbundle"),
                                    "/tmp/line\nbreak.zip" };
    juce::String error;
    const auto message = VLInstanceMessage::encode (paths, error);
    ASSERT_TRUE (message) << error;

    const auto size = VLInstanceMessage::readHeader (message->getData(), error);
    ASSERT_TRUE (size) << error;
    // The size in the header counts the payload alone.
    ASSERT_EQ ((size_t) *size + VLInstanceMessage::headerSize, message->getSize());

    const auto decoded = VLInstanceMessage::readPayload (static_cast<const char*> (message->getData()) + VLInstanceMessage::headerSize,
                                                         *size, error);
    ASSERT_TRUE (decoded) << error;
    EXPECT_EQ (*decoded, paths);
}

TEST (InstanceMessage, SenderRefusesWhatTheReceiverWouldRefuse)
{
    juce::String error;
    EXPECT_FALSE (VLInstanceMessage::encode ({}, error));
    EXPECT_FALSE (VLInstanceMessage::encode ({ "relative/X.vlpreset" }, error));

    juce::StringArray many;

    // Each path has 4001 characters, so a hundred of them come to roughly 390 KiB, past the limit.
    for (int i = 0; i < 100; ++i)
        many.add ("/" + juce::String::repeatedString ("a", 4000));

    EXPECT_FALSE (VLInstanceMessage::encode (many, error));
    EXPECT_TRUE (error.contains ("KiB")) << error;
}

TEST (InstanceMessage, MalformedHeadersAreRefused)
{
    const struct { juce::MemoryBlock bytes; const char* why; } cases[] = {
        { header ("VLH2", 10), "unknown magic" },
        { header ("GET ", 10), "another protocol" },
        { header ("VLH1", 0), "empty payload" },
        { header ("VLH1", VLInstanceMessage::maxPayloadBytes + 1), "over the limit" },
        { header ("VLH1", 0xffffffffu), "huge" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (VLInstanceMessage::readHeader (c.bytes.getData(), error)) << c.why;
        EXPECT_FALSE (error.isEmpty()) << c.why;
    }

    juce::String error;
    // Exactly the limit is accepted while one byte more is refused above, which pins the boundary.
    EXPECT_EQ (VLInstanceMessage::readHeader (header ("VLH1", VLInstanceMessage::maxPayloadBytes).getData(), error),
               VLInstanceMessage::maxPayloadBytes);
}

TEST (InstanceMessage, MalformedPayloadsAreRefused)
{
    // Texts with zero bytes inside need an explicit length, since a std::string made from a bare
    // literal ends at the first zero: 14 keeps the "/b" of the second row.
    const struct { std::string bytes; const char* why; } cases[] = {
        { std::string ("/a.vlpreset"), "no closing zero" },
        { std::string ("/a.vlpreset\0/b", 14), "last path cut off" },
        { std::string ("/a.vlpreset\0\0", 13), "empty path" },
        { std::string ("\0", 1), "only an empty path" },
        { std::string ("a.vlpreset\0", 11), "relative path" },
        { std::string ("/a\xff\xfe.vlpreset\0", 15), "not UTF-8" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (VLInstanceMessage::readPayload (c.bytes.data(), c.bytes.size(), error)) << c.why;
        EXPECT_FALSE (error.isEmpty()) << c.why;
    }
}
} // namespace
