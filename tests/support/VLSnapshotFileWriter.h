#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace vltest
{
/** Everything a test may want to put into a harmonic snapshot file, faulty values included. */
struct SnapshotFileContents
{
    juce::String magic = "SSHOT001";
    float sampleRate = 44100.0f;
    int hopSize = 441;
    int frameCount = 4;
    int binCount = 64;
    int loopStart = 0;
    int loopEnd = 0;
    int releaseStart = 0;
    float baseFrequency = 440.0f;
    int channelCount = 1;

    /** Amplitude of partial (0..63) in frame and channel. */
    std::function<float (int frame, int channel, int partial)> amplitude = [] (int, int, int partial) { return partial == 0 ? 1.0f : 0.0f; };

    /** How many frames of body to write; -1 writes all of them, fewer makes a truncated file. */
    int framesToWrite = -1;
    /** Extra bytes of body cut off the end (to truncate inside a frame). */
    int bytesToCut = 0;
};

inline juce::MemoryBlock makeSnapshotFileBytes (const SnapshotFileContents& contents)
{
    juce::MemoryOutputStream out;
    out.write (contents.magic.toRawUTF8(), (size_t) contents.magic.getNumBytesAsUTF8());
    out.writeFloat (contents.sampleRate);
    out.writeInt (contents.hopSize);
    out.writeInt (contents.frameCount);
    out.writeInt (contents.binCount);
    out.writeInt (contents.loopStart);
    out.writeInt (contents.loopEnd);
    out.writeInt (contents.releaseStart);
    out.writeFloat (contents.baseFrequency);
    out.writeInt (contents.channelCount);

    for (int i = 0; i < 20; ++i)
        out.writeByte (0);

    const auto frames = contents.framesToWrite < 0 ? contents.frameCount : contents.framesToWrite;
    const auto channels = juce::jmax (1, contents.channelCount);

    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            for (int partial = 0; partial < contents.binCount; ++partial)
                out.writeFloat (contents.amplitude (frame, channel, partial));

    auto block = out.getMemoryBlock();
    block.setSize (block.getSize() - (size_t) juce::jmin ((int) block.getSize(), contents.bytesToCut));
    return block;
}

inline juce::File writeSnapshotFile (const juce::File& file, const SnapshotFileContents& contents)
{
    const auto bytes = makeSnapshotFileBytes (contents);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace vltest
