/*
 * Checks loading a wavetable from disk: finding the frame size in a "clm " chunk, falling back to
 * the caller's size, and cutting the audio into whole frames. The first tests feed the text parser
 * and the chunk walk directly from memory, and the later ones write real files into a temporary
 * folder and go through load. A result carries a table, or null on failure, together with
 * messages, and messages can accompany a table that loaded well.
 */
#include "engine/oscillators/VLWavetableFile.h"
#include "support/VLTestSupport.h"
#include "VLWavetableTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sndfile.h>

using namespace vlwavetabletest;

TEST (VLWavetableFile, ClmTextGivesTheLeadingFrameSize)
{
    // An optional "<!>" at the very start is skipped, then spaces, then digits are read up to the
    // first other character. Numbers too large for an int are capped at its maximum, while zero
    // and negatives count as no size. Here -1 stands for an empty result.
    const struct { const char* text; int expected; } cases[] = {
        { "<!>2048 10000000 wavetable (made by hand)", 2048 },
        { "2048", 2048 },
        { "<!>  512 and more", 512 },
        { " 1024\n", 1024 },
        { "1", 1 },
        { "99999999999999999", std::numeric_limits<int>::max() },
        { "0", -1 },
        { "-5", -1 },
        { "<!>frames 2048", -1 },
        { " <!>1024", -1 }, // the marker counts only at the very start
        { "", -1 },
    };

    for (const auto& c : cases)
    {
        const auto size = VLWavetableFile::parseClmText (c.text);
        EXPECT_EQ (size.value_or (-1), c.expected) << c.text;
    }
}

TEST (VLWavetableFile, ChunkWalkFindsClmAfterOddChunksAndCapsHostileSizes)
{
    const std::vector<float> samples (16, 0.0f);

    struct Case
    {
        const char* name;
        // The first list goes in front of the audio data and the second behind it.
        std::vector<Chunk> chunks, trailing;
        int expectedSize;
        bool expectProblem;
    };

    // RIFF pads odd-sized chunks with one byte, so a walk that ignored the pad after the five
    // bytes of "abcde" would miss the next header. A third argument to textChunk replaces the true
    // size: a "clm " chunk that overstates it is still read but reported, while another chunk
    // doing so just ends the search without a problem.
    const Case cases[] = {
        { "plain", { textChunk ("clm ", "<!>256 x") }, {}, 256, false },
        { "after odd-sized chunk", { textChunk ("junk", "abcde"), textChunk ("clm ", "<!>128") }, {}, 128, false },
        { "odd-sized clm before data", { textChunk ("clm ", "<!>64 abc") }, {}, 64, false },
        { "no usable number", { textChunk ("clm ", "<!>none") }, {}, -1, true },
        { "no chunk", {}, {}, -1, false },
        { "size beyond the file", {}, { textChunk ("clm ", "<!>512", 0xfffffff0LL) }, 512, true },
        { "other chunk beyond the file", {}, { textChunk ("junk", "abc", 0x7ffffff0LL) }, -1, false },
    };

    for (const auto& c : cases)
    {
        // The stream keeps its own copy of the bytes, because the wave data is a temporary that
        // ends with this statement.
        juce::MemoryInputStream stream (makeFloatWav (samples, c.chunks, c.trailing), true);
        const auto result = VLWavetableFile::readClmFrameSize (stream);
        EXPECT_TRUE (result.isRiff) << c.name;
        EXPECT_EQ (result.frameSize.value_or (-1), c.expectedSize) << c.name;
        EXPECT_EQ (result.problem.isNotEmpty(), c.expectProblem) << c.name << ": " << result.problem;
    }

    juce::MemoryInputStream notRiff ("FORM0000AIFF", 12, false);
    EXPECT_FALSE (VLWavetableFile::readClmFrameSize (notRiff).isRiff);

    // Two bytes cannot even hold the RIFF tag, so the reader has to cope with the stream ending
    // inside the header.
    juce::MemoryInputStream tooShort ("RI", 2, false);
    EXPECT_FALSE (VLWavetableFile::readClmFrameSize (tooShort).frameSize.has_value());
}

TEST (VLWavetableFile, FrameSizeComesFromTheChunkElseFromTheFallback)
{
    vltest::ScopedTempFolder folder;
    const auto samples = makeFrames (2048, 256, { { 1, 0.5f } });

    auto withChunk = writeFile (folder.getChildFile ("with.wav"),
                                makeFloatWav (samples, { textChunk ("clm ", "<!>2048 10000000 wavetable") }));
    // The fallback differs from the chunk's 2048, so the frame size shows which of the two was
    // used.
    auto result = VLWavetableFile::load (withChunk, 1024);
    ASSERT_NE (result.table, nullptr);
    EXPECT_EQ (result.table->frameSize, 2048);
    EXPECT_EQ (result.table->frameCount, 256);
    EXPECT_TRUE (result.messages.isEmpty()) << result.messages.joinIntoString ("\n");

    auto without = writeFile (folder.getChildFile ("without.wav"), makeFloatWav (samples));
    result = VLWavetableFile::load (without, 1024);
    ASSERT_NE (result.table, nullptr);
    // The same 2048 x 256 samples cut at 1024 give twice as many frames, 512.
    EXPECT_EQ (result.table->frameSize, 1024);
    EXPECT_EQ (result.table->frameCount, 512);

    // A chunk without a usable size does not stop the load: the fallback applies and a message
    // reports it.
    auto zeroInChunk = writeFile (folder.getChildFile ("zero.wav"), makeFloatWav (samples, { textChunk ("clm ", "<!>0") }));
    result = VLWavetableFile::load (zeroInChunk, 512);
    ASSERT_NE (result.table, nullptr);
    EXPECT_EQ (result.table->frameSize, 512);
    EXPECT_TRUE (result.messages.joinIntoString (" ").contains ("no frame size")) << result.messages.joinIntoString ("\n");
}

TEST (VLWavetableFile, FrameCountDropsTheRemainderAndShortFilesLoadNothing)
{
    vltest::ScopedTempFolder folder;

    const struct { int numSamples; int frameSize; int expectedFrames; } cases[] = {
        { 5000, 2048, 2 }, // the last 904 samples play no part
        { 2048, 2048, 1 },
        { 1000, 2048, 0 },
        { 7, 1, 7 },
    };

    for (const auto& c : cases)
    {
        auto file = writeFile (folder.getChildFile ("t.wav"), makeFloatWav (std::vector<float> ((size_t) c.numSamples, 0.25f)));
        const auto result = VLWavetableFile::load (file, c.frameSize);

        if (c.expectedFrames == 0)
        {
            EXPECT_EQ (result.table, nullptr);
            EXPECT_TRUE (result.messages.joinIntoString (" ").contains ("fewer than one frame"));
            continue;
        }

        ASSERT_NE (result.table, nullptr) << c.numSamples;
        EXPECT_EQ (result.table->frameCount, c.expectedFrames);
        EXPECT_EQ (result.table->levels[0].frameLength, c.frameSize);
        EXPECT_EQ (result.table->levels[0].totalLength, c.expectedFrames * c.frameSize);

        // Upper levels keep the frame count and halve the frame length, rounding down. With a
        // frame size of 1 they are empty, since 1 >> 1 = 0.
        for (int i = 1; i < VLWavetable::numLevels; ++i)
        {
            EXPECT_EQ (result.table->levels[(size_t) i].frameLength, c.frameSize >> i);
            EXPECT_EQ (result.table->levels[(size_t) i].totalLength, c.expectedFrames * (c.frameSize >> i));
        }
    }
}

// A data chunk may claim more than the file holds (its size is not checked against the
// file's, as audio may be cut short): only the frames the file can hold become the table,
// not the claim's millions of silent ones.
TEST (VLWavetableFile, AHeaderClaimingMoreSamplesThanTheFileHoldsIsCutToTheFile)
{
    vltest::ScopedTempFolder folder;
    auto bytes = makeFloatWav (std::vector<float> (256, 0.25f));
    // The audio is the last thing in the file, so its 4-byte size field sits just before the final
    // 1024 bytes, with the "data" tag in front of it. The assertion below confirms this before
    // anything is overwritten.
    const auto dataSizeAt = bytes.getSize() - 256 * sizeof (float) - 4;
    ASSERT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + dataSizeAt - 4, "data", 4), 0);

    // The claims lie just below the signed 32-bit limit, above it, and at a modest 262144 bytes,
    // which would be 1024 frames of 64. The file really holds 256 samples, so 4 frames.
    for (const juce::uint32 claim : { 0x7ffffff0u, 0xfffffff0u, 0x40000u })
    {
        auto lying = bytes;
        // RIFF sizes are little-endian, so the lowest byte goes first.
        const juce::uint8 size[] = { (juce::uint8) claim, (juce::uint8) (claim >> 8), (juce::uint8) (claim >> 16), (juce::uint8) (claim >> 24) };
        lying.copyFrom (size, (int) dataSizeAt, 4);

        const auto result = VLWavetableFile::load (writeFile (folder.getChildFile ("t.wav"), lying), 64);
        ASSERT_NE (result.table, nullptr) << claim;
        EXPECT_EQ (result.table->frameCount, 4) << claim;
        EXPECT_TRUE (result.messages.joinIntoString (" ").contains ("header claims")) << result.messages.joinIntoString (" ");
    }
}

TEST (VLWavetableFile, BadInputLoadsNothingAndSaysWhy)
{
    vltest::ScopedTempFolder folder;

    auto notAudio = folder.getChildFile ("notes.wav");
    // The text starts with the RIFF tag, so looking at the first four bytes alone would not reject
    // it.
    notAudio.replaceWithText ("RIFF but not really a wave file");
    auto folderNamed = folder.getChildFile ("folder.wav");
    // This path exists but is a folder, so a mere test for existence would let it through.
    folderNamed.createDirectory();

    const struct { juce::File file; const char* expectedWords; } cases[] = {
        { folder.getChildFile ("missing.wav"), "no wavetable file" },
        { folderNamed, "no wavetable file" },
        { notAudio, "not a readable audio file" },
    };

    for (const auto& c : cases)
    {
        const auto result = VLWavetableFile::load (c.file, 2048);
        EXPECT_EQ (result.table, nullptr);
        EXPECT_TRUE (result.messages.joinIntoString (" ").contains (c.expectedWords)) << result.messages.joinIntoString ("\n");
    }

    // The file itself is fine, so the refusal can come only from the frame size of 0.
    auto wav = writeFile (folder.getChildFile ("ok.wav"), makeFloatWav (std::vector<float> (64, 0.0f)));
    const auto belowOne = VLWavetableFile::load (wav, 0);
    EXPECT_EQ (belowOne.table, nullptr);
    EXPECT_TRUE (belowOne.messages.joinIntoString (" ").contains ("below 1"));
}

TEST (VLWavetableFile, NonRiffFilesLoadWithTheFallbackFrameSize)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("table.aiff");
    const auto samples = makeFrames (256, 4, { { 1, 0.5f } });

    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (out, nullptr);
    sf_write_float (out, samples.data(), (sf_count_t) samples.size());
    // Closing completes the file on disk, so it has to happen before load opens it.
    sf_close (out);

    const auto result = VLWavetableFile::load (file, 256);
    ASSERT_NE (result.table, nullptr);
    EXPECT_EQ (result.table->frameCount, 4);
    // The message is a notice, not a failure: without RIFF chunks there is no frame size to find,
    // so the fallback of 256 is used and the table still loads.
    EXPECT_TRUE (result.messages.joinIntoString (" ").contains ("not a RIFF file"));
}

TEST (VLWavetableFile, OnlyTheFirstChannelIsUsed)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("stereo.wav");

    std::vector<float> interleaved;
    for (int k = 0; k < 64; ++k)
    {
        interleaved.push_back (0.5f);
        interleaved.push_back (-0.5f);
    }

    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (out, nullptr);
    // sf_writef_float counts frames, here 64 left and right pairs, whereas sf_write_float counts
    // single samples.
    sf_writef_float (out, interleaved.data(), 64);
    sf_close (out);

    const auto result = VLWavetableFile::load (file, 64);
    ASSERT_NE (result.table, nullptr);
    // The channels have opposite signs, so averaging them would give 0 and taking the second would
    // give -16383.
    EXPECT_EQ (result.table->levels[0].samples[10], VLWavetable::toInt16 (0.5f));
}
