#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/** What a second copy of the program sends the running one: an eight-byte header
    ("VLH1", then the payload's length as 32 bits little-endian) and the payload, the
    copy's absolute paths in UTF-8, each ended by a zero byte. The receiver answers
    with one byte, accepted or refused.

    Both ends check every limit: the receiver meets whatever a process of this user
    writes into the socket. */
struct VLInstanceMessage
{
    static constexpr size_t headerSize = 8;
    static constexpr uint32_t maxPayloadBytes = 256 * 1024;
    static constexpr char acceptedReply = 'A';
    static constexpr char refusedReply = 'R';

    /** Header and payload; nullopt (and why in error) when there are no paths, a path
        is not absolute, or the payload would exceed the limit. */
    static std::optional<juce::MemoryBlock> encode (const juce::StringArray& paths, juce::String& error);

    /** The payload's length from a header of headerSize bytes; nullopt when the magic
        is wrong or the length is zero or above the limit. */
    static std::optional<uint32_t> readHeader (const void* header, juce::String& error);

    /** The paths of a payload; nullopt when it does not end with a zero byte, holds an
        empty path, a relative one or text that is not UTF-8. */
    static std::optional<juce::StringArray> readPayload (const void* payload, size_t size, juce::String& error);
};
