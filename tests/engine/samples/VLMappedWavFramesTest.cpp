/*
 * Compares the cache's reading of memory-mapped WAV files with JUCE's own reader, bit for bit.
 * Each case writes integer samples at one bit depth and channel count, opens the file both ways
 * and reads the same ranges into equal buffers. JUCE's result is the reference, also for how file
 * channels map onto a different number of destination channels.
 */
#include "support/VLTestSupport.h"
#include "engine/samples/VLWaveCache.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
struct WavCase
{
    int bitsPerSample;
    int fileChannels;
    int destinationChannels;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `WavCase`; failures then name the case in words.
void PrintTo (const WavCase& c, std::ostream* os)
{
    *os << c.bitsPerSample << "-bit, " << c.fileChannels << " channels into " << c.destinationChannels;
}

/** Samples that take in both ends of the range, zero and a walk over the rest, each
    channel its own; as 32-bit integers, which the writer stores at the file's depth. */
std::vector<std::vector<int>> makeSamples (int bitsPerSample, int numChannels, int numFrames)
{
    // The writer takes samples aligned to the top of 32 bits. At 16 bits the shift is 16 and the
    // largest value 32767; at 24 bits they are 8 and 8388607.
    const auto shift = 32 - bitsPerSample;
    const auto largest = (1 << (bitsPerSample - 1)) - 1;
    std::vector<std::vector<int>> channels ((size_t) numChannels, std::vector<int> ((size_t) numFrames));
    // A fixed seed for each depth and channel count keeps failures repeatable.
    juce::Random random (bitsPerSample * 10 + numChannels);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
        {
            const int ends[] = { -largest - 1, largest, 0, -1, 1 };
            // The five edge values are rotated by channel, so channel 0 starts at the minimum and
            // channel 1 at the maximum. The range's end is exclusive, hence the + 1. The unsigned
            // cast below avoids shifting a negative number.
            const auto value = i < 5 ? ends[(i + c) % 5] : random.nextInt ({ -largest - 1, largest + 1 });
            channels[(size_t) c][(size_t) i] = (int) ((juce::uint32) value << shift);
        }

    return channels;
}

bool writeWav (const juce::File& file, int bitsPerSample, const std::vector<std::vector<int>>& samples)
{
    std::vector<const int*> channels;

    for (const auto& channel : samples)
        channels.push_back (channel.data());

    // JUCE expects the list of channel pointers to end with a null.
    channels.push_back (nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000,
                                                                          (unsigned int) samples.size(), bitsPerSample, {}, 0));
    return writer != nullptr && writer->write (channels.data(), (int) samples[0].size());
}

class MappedWavFrames : public testing::TestWithParam<WavCase>
{
};
} // namespace

// The cache reads a mapped WAV file's integer frames in one pass of its own: the floats
// are JUCE's own reader's to the bit, on every channel, wherever the range starts.
TEST_P (MappedWavFrames, ReadTheFloatsJucesReaderGivesToTheBit)
{
    const auto& param = GetParam();
    constexpr int numFrames = 3000;
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("frames.wav");
    ASSERT_TRUE (writeWav (file, param.bitsPerSample, makeSamples (param.bitsPerSample, param.fileChannels, numFrames)));

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (cached->openFile());
    // Without a mapping, the comparison would not exercise the path under test.
    ASSERT_TRUE (cached->memoryMapped);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> juceReader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (juceReader, nullptr);

    struct Range { juce::int64 first; int frames; };

    // Covers the whole file, an odd start, the last ten frames (2990 to 2999) and a single frame.
    for (const auto range : { Range { 0, numFrames }, Range { 1, 333 }, Range { 2990, 10 }, Range { 1234, 1 } })
    {
        constexpr int destStart = 3;
        juce::AudioBuffer<float> ours (param.destinationChannels, destStart + range.frames);
        juce::AudioBuffer<float> theirs (param.destinationChannels, destStart + range.frames);
        ours.clear();
        theirs.clear();

        cached->readSamples (&ours, destStart, range.frames, range.first);
        ASSERT_TRUE (juceReader->read (&theirs, destStart, range.frames, range.first, true, true));

        // The three samples before `destStart` are compared too; both buffers were cleared, so a
        // write ahead of the range shows up. Comparing bytes also tells -0 from 0.
        for (int c = 0; c < param.destinationChannels; ++c)
            EXPECT_EQ (std::memcmp (ours.getReadPointer (c), theirs.getReadPointer (c), sizeof (float) * (size_t) ours.getNumSamples()), 0)
                << "channel " << c << ", " << range.frames << " frames from " << range.first;
    }
}

INSTANTIATE_TEST_SUITE_P (DepthsAndChannels, MappedWavFrames,
                          testing::Values (WavCase { 16, 1, 1 }, WavCase { 16, 1, 2 }, WavCase { 16, 2, 1 }, WavCase { 16, 2, 2 },
                                           WavCase { 16, 3, 2 }, WavCase { 24, 1, 2 }, WavCase { 24, 2, 2 }, WavCase { 24, 2, 1 },
                                           WavCase { 24, 3, 2 }));
