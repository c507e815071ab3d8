#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

/** Hand-made RIFF files for the wavetable tests: exact control over chunk order,
    odd sizes and padding, which no audio library writer offers. */
namespace vlwavetabletest
{
struct Chunk
{
    juce::String identifier;       // four characters
    juce::MemoryBlock body;
    juce::int64 declaredSize = -1; // -1: the body's real size
};

inline Chunk textChunk (const juce::String& identifier, const juce::String& text, juce::int64 declaredSize = -1)
{
    Chunk chunk { identifier, {}, declaredSize };
    chunk.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return chunk;
}

inline void writeChunk (juce::MemoryOutputStream& out, const Chunk& chunk)
{
    out.write (chunk.identifier.toRawUTF8(), 4);
    out.writeInt ((int) (chunk.declaredSize >= 0 ? chunk.declaredSize : (juce::int64) chunk.body.getSize()));
    out.write (chunk.body.getData(), chunk.body.getSize());

    if (chunk.body.getSize() % 2 == 1)
        out.writeByte (0);
}

/** A mono 32-bit float WAV file; extra chunks go between "fmt " and "data",
    trailing ones after "data" (a chunk with a false size must come last). */
inline juce::MemoryBlock makeFloatWav (const std::vector<float>& samples,
                                       const std::vector<Chunk>& extraChunks = {},
                                       const std::vector<Chunk>& trailingChunks = {})
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    juce::MemoryOutputStream format;
    format.writeShort (3);       // IEEE float
    format.writeShort (1);       // mono
    format.writeInt (44100);
    format.writeInt (44100 * 4);
    format.writeShort (4);
    format.writeShort (32);
    writeChunk (body, { "fmt ", format.getMemoryBlock() });

    for (const auto& chunk : extraChunks)
        writeChunk (body, chunk);

    juce::MemoryBlock data (samples.data(), samples.size() * sizeof (float));
    writeChunk (body, { "data", data });

    for (const auto& chunk : trailingChunks)
        writeChunk (body, chunk);

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    file.writeInt ((int) body.getDataSize());
    file.write (body.getData(), body.getDataSize());
    return file.getMemoryBlock();
}

inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** frames x frameSize samples; frame m holds, for each (partial, amplitude), a sine
    of that many cycles per frame, scaled by (m + 1) when scaleByFrame is set. */
inline std::vector<float> makeFrames (int frameSize, int frames,
                                      const std::vector<std::pair<int, float>>& partials,
                                      bool scaleByFrame = false)
{
    std::vector<float> samples ((size_t) (frameSize * frames), 0.0f);

    for (int m = 0; m < frames; ++m)
        for (int k = 0; k < frameSize; ++k)
            for (auto [partial, amplitude] : partials)
                samples[(size_t) (m * frameSize + k)] += (float) (amplitude * (scaleByFrame ? (m + 1) : 1)
                                                                  * std::sin (juce::MathConstants<double>::twoPi * partial * k / frameSize));
    return samples;
}

/** Amplitude (full scale 1) of the given number of cycles per frame in one
    16-bit frame, by direct correlation. */
inline double partialAmplitude (const int16_t* frame, int length, int partial)
{
    double re = 0.0, im = 0.0;

    for (int k = 0; k < length; ++k)
    {
        const double angle = juce::MathConstants<double>::twoPi * partial * k / length;
        re += frame[k] / 32767.0 * std::cos (angle);
        im += frame[k] / 32767.0 * std::sin (angle);
    }

    const double scale = (partial == 0 || 2 * partial == length) ? 1.0 : 2.0;
    return scale * std::sqrt (re * re + im * im) / length;
}
} // namespace vlwavetabletest
