/*
 * Wraps raw track bytes in a one-track MIDI file in memory, passing the events through untouched
 * and adding no end-of-track event.
 */
#include "VLStandardMidiFile.h"

namespace vltest
{
juce::MemoryBlock makeStandardMidiFile (const std::vector<juce::uint8>& trackBytes, int division)
{
    juce::MemoryOutputStream out;
    const auto writeBigEndian = [&] (juce::uint32 value, int bytes)
    {
        // Counts down from the top byte, so division 96 in two bytes goes out as 00 60.
        for (int i = bytes; --i >= 0;)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    };

    out.write ("MThd", 4);
    writeBigEndian (6, 4);
    writeBigEndian (0, 2);   // format 0
    writeBigEndian (1, 2);   // one track
    writeBigEndian ((juce::uint32) division, 2);
    out.write ("MTrk", 4);
    writeBigEndian ((juce::uint32) trackBytes.size(), 4);
    out.write (trackBytes.data(), trackBytes.size());
    return out.getMemoryBlock();
}
} // namespace vltest
