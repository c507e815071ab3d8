#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <charconv>
#include <cstring>

/** The name a sequence runs under, held by value so the audio thread can store and
    compare names without allocating or freeing. Names longer than the stored text are
    told apart by a hash of the whole name. */
struct VLSequenceName
{
    static constexpr std::size_t storedBytes = 64;

    std::array<char, storedBytes> text {};
    std::size_t length = 0;
    juce::uint64 hash = 0;

    /** Any thread; allocation-free. */
    static VLSequenceName of (const juce::String& name) noexcept
    {
        const auto* utf8 = name.toRawUTF8();
        return of (utf8, std::strlen (utf8));
    }

    /** "MIDI_NOTE_60_SEQUENCE_2": the name a note starts a sequence under, made
        without a juce::String so the audio thread can make it. */
    static VLSequenceName ofNoteSequence (int note, int sequenceIndex) noexcept
    {
        char buffer[storedBytes] {};
        std::size_t length = 0;

        const auto append = [&] (const char* text) noexcept
        {
            for (; *text != 0 && length < storedBytes; ++text)
                buffer[length++] = *text;
        };

        const auto appendNumber = [&] (int number) noexcept
        {
            const auto [end, error] = std::to_chars (buffer + length, buffer + storedBytes, number);
            if (error == std::errc())
                length = (std::size_t) (end - buffer);
        };

        append ("MIDI_NOTE_");
        appendNumber (note);
        append ("_SEQUENCE_");
        appendNumber (sequenceIndex);
        return of (buffer, length);
    }

    static VLSequenceName of (const char* utf8, std::size_t length) noexcept
    {
        VLSequenceName result;
        result.length = length;
        std::memcpy (result.text.data(), utf8, juce::jmin (result.length, storedBytes));

        // FNV-1a over the whole name.
        result.hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < result.length; ++i)
            result.hash = (result.hash ^ (juce::uint8) utf8[i]) * 1099511628211ull;

        return result;
    }

    bool operator== (const VLSequenceName& other) const noexcept
    {
        return length == other.length && hash == other.hash && text == other.text;
    }

    bool operator!= (const VLSequenceName& other) const noexcept   { return ! operator== (other); }
};
