// A mutation driver over every parser of outside files: presets and chains (XML),
// MIDI files, sample headers (WAV, AIFF), wavetables, snapshots, EXS instruments, the
// images presets name (PNG, JPEG), impulse responses, Scala scales and mappings and the
// entry names of library archives. Each seed is
// mutated a fixed number of times with a fixed random seed (bytes flipped, runs
// inserted, cut or repeated, sizes set to extremes or to lies about the file's size,
// stray quotes, processing instructions, bytes that are no UTF-8) and handed to its loader. A
// loader may refuse any input; it must neither crash nor hang, nor hand back values
// that are not finite. Run under the sanitizers, this finds what review misses;
// VL_MUTATION_ROUNDS raises the count for a longer local run.

#include "VLOfflineRenderer.h"
#include "effects/convolution/VLImpulseResponseCache.h"
#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "engine/oscillators/VLWavetableFile.h"
#include "engine/samples/VLWaveCache.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/library/VLLibraryArchive.h"
#include "processor/tuning/VLTuningManager.h"
#include "support/VLExsFileWriter.h"
#include "ui/performance/elements/VLPresetImages.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The count is clamped to at least 1, so a variable that holds "0", "-5" or no number (getIntValue
// then gives 0) still runs each seed once, unmutated.
int roundsPerSeed()
{
    if (const auto* text = std::getenv ("VL_MUTATION_ROUNDS"))
        return juce::jmax (1, juce::String (text).getIntValue());

    return 150;
}

// Works on a copy and applies one to four steps, each to the result of the one before. Every
// choice is drawn from the caller's generator, so adding, removing or reordering a draw changes
// all inputs that follow. No step can empty a block that held bytes.
juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock data (seed);
    const auto steps = 1 + random.nextInt (4);

    for (int step = 0; step < steps; ++step)
    {
        // Read anew in each step: an insert or a cut changes the size and may move the storage,
        // which would leave an older pointer dangling.
        const auto size = (int) data.getSize();
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        const auto at = size > 0 ? random.nextInt (size) : 0;

        switch (random.nextInt (10))
        {
            // Flipping one bit always changes the byte, while the next case may happen to draw the
            // value already there.
            case 0: if (size > 0) bytes[at] ^= (juce::uint8) (1 << random.nextInt (8)); break;
            case 1: if (size > 0) bytes[at] = (juce::uint8) random.nextInt (256); break;
            case 2:   // a 32-bit field set to an extreme
                if (size >= 4)
                {
                    const juce::uint8 extremes[][4] = { { 0xff, 0xff, 0xff, 0xff }, { 0x7f, 0xff, 0xff, 0xff },
                                                        { 0, 0, 0, 0 }, { 0x80, 0, 0, 0 }, { 0x7f, 0xc0, 0, 0 } };
                    // The start is pulled back so that four bytes fit: with size 10 and at 9 it
                    // becomes 6, and bytes 6 to 9 are overwritten. The bytes go in as listed, so
                    // big-endian and little-endian fields can read different numbers from them.
                    std::memcpy (bytes + juce::jmin (at, size - 4), extremes[random.nextInt (5)], 4);
                }
                break;
            // The length stays below size - at, so the cut never passes the end and the last byte
            // survives: with size 10 and at 4, at most bytes 4 to 8 go. The jmax keeps the range
            // for nextInt positive when the block is empty.
            case 3: data.removeSection ((size_t) at, (size_t) random.nextInt (juce::jmax (1, size - at))); break;
            case 4:
            {
                const auto length = random.nextInt (64) + 1;
                juce::MemoryBlock run ((size_t) length);
                for (int i = 0; i < length; ++i)
                    static_cast<juce::uint8*> (run.getData())[i] = (juce::uint8) random.nextInt (256);
                data.insert (run.getData(), run.getSize(), (size_t) at);
                break;
            }
            case 6:   // a stray quote, as hand-edited XML holds them
                data.insert (random.nextBool() ? "'" : "\"", 1, (size_t) at);
                break;
            case 7:   // a processing instruction, where text may follow it
                data.insert ("<?x?>", 5, (size_t) at);
                break;
            case 8:   // bytes that are no UTF-8: cut off, stray, overlong, a surrogate, a lone lead
            {
                const char* const broken[] = { "\xc3", "\x80", "\xc0\xaf", "\xed\xa0\x80", "\xff", "\xf4\x90\x80" };
                const auto* run = broken[random.nextInt (6)];
                // strlen measures the run, which works only while no entry in the list holds a
                // zero byte.
                data.insert (run, std::strlen (run), (size_t) at);
                break;
            }
            case 9:   // a size field that claims far more than the file holds
                if (size >= 4)
                {
                    // The claim is at least twice the size: 1000 bytes and a draw of 3 give 5000.
                    // The product is formed in 64 bits and capped before the cast, as 10000 bytes
                    // with the largest draw would come to over ten thousand million and wrap in 32
                    // bits.
                    const auto claim = (juce::uint32) juce::jmin ((juce::int64) 0xfffffff0, (juce::int64) size * (2 + random.nextInt (1 << 20)));
                    const auto offset = (size_t) juce::jmin (at, size - 4);

                    for (int b = 0; b < 4; ++b)
                        bytes[offset + (size_t) b] = (juce::uint8) (claim >> (8 * (random.nextBool() ? b : 3 - b)));
                }
                break;
            // Of the ten possible draws only 5 has no case of its own and lands here.
            default:   // repeat a run, as nesting or chunk lists grow
            {
                const auto length = juce::jmin (size - at, 1 + random.nextInt (32));
                if (length > 0)
                {
                    // The run is copied out first because the inserts below may move the block's
                    // storage and leave bytes dangling. With the run "AB" and three inserts, the
                    // data holds "ABABABAB" at this place. One step adds at most 49 times 32
                    // bytes, so inputs stay small.
                    juce::MemoryBlock run (bytes + at, (size_t) length);
                    for (int i = random.nextInt (50); --i >= 0;)
                        data.insert (run.getData(), run.getSize(), (size_t) at);
                }
                break;
            }
        }
    }

    return data;
}

// Stops at the first NaN or infinity. A count of 0 passes, so an empty frame is no failure.
bool allFinite (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;

    return true;
}

/** Runs the loader over mutations of each seed, written to a file of the given name. */
template <typename Loader>
void runMutations (const char* name, const juce::String& fileName, std::initializer_list<juce::MemoryBlock> seeds, Loader&& load)
{
    SCOPED_TRACE (name);
    vltest::ScopedTempFolder temp;
    // One generator serves all seeds of a run, so a seed's mutations depend on the seeds before it
    // and on the round count. Raising the count keeps the first seed's earlier inputs and adds to
    // them, but gives the later seeds different ones.
    juce::Random random (0x5eed);
    const auto file = temp.getChildFile (fileName);
    const auto rounds = roundsPerSeed();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    int inputs = 0;

    for (const auto& seed : seeds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            // Round 0 hands over the seed itself and draws nothing, so 150 rounds mean the plain
            // seed and 149 mutations of it.
            const auto input = round == 0 ? seed : mutate (seed, random);
            ASSERT_TRUE (file.replaceWithData (input.getData(), input.getSize()));
            load (file);
            ++inputs;

            // An ASSERT inside the loader's lambda returns from that lambda only; without this
            // check the loop would go on. A failed EXPECT is not fatal, so the remaining inputs
            // still run.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    std::printf ("[mutations] %s: %d inputs in %.1f s\n", name, inputs, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
}

// The byte count leaves out the terminating zero, so the seed ends with its last character, as a
// text file does.
juce::MemoryBlock textBlock (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A failed read is not reported and gives an empty block, so callers first assert that the file
// was written.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Wraps the track's bytes in a header chunk and a single track chunk. The track length is taken
// from the list, so an unmutated seed is consistent however many events are added.
juce::MemoryBlock midiBytes (int division, std::initializer_list<int> track)
{
    juce::MemoryOutputStream out;
    // Writes the lowest given number of bytes, most significant first, as MIDI files store them:
    // be (96, 2) gives 0x00, 0x60.
    const auto be = [&] (juce::uint32 value, int bytes) { for (int i = bytes; --i >= 0;) out.writeByte ((char) ((value >> (8 * i)) & 0xff)); };
    out.write ("MThd", 4); be (6, 4); be (1, 2); be (1, 2); be ((juce::uint32) division, 2);
    out.write ("MTrk", 4); be ((juce::uint32) track.size(), 4);
    for (const auto b : track) out.writeByte ((char) b);
    return out.getMemoryBlock();
}
} // namespace

TEST (HostileInputMutation, PresetAndChainXml)
{
    const auto preset = textBlock ("<?xml version=\"1.0\"?><Vellichordium><groups attack=\"0\"><group><sample path=\"a.wav\" loopStart=\"10\"/>"
                                   "<oscillator waveform=\"sine\"/></group></groups><modulators><lfo frequency=\"2\"><binding"
                                   " level=\"instrument\" type=\"amp\" parameter=\"AMP_VOLUME\"/></lfo></modulators></Vellichordium>");
    const auto chain = textBlock ("<effects><effect type=\"gain\" gain=\"0.5\"/><effect type=\"delay\" delayTime=\"13\"/><!-- x --></effects>");

    runMutations ("xml", "m.vlpreset", { preset, chain }, [] (const juce::File& file)
    {
        juce::String error;
        const auto xml = VLGuardedFileReader::readXml (file, error);
        // A refusal must come with a message. The string is new for each input, so a message from
        // an earlier one cannot satisfy the check.
        EXPECT_TRUE (xml != nullptr || error.isNotEmpty());

        if (xml != nullptr)
            juce::ValueTree::fromXml (*xml);
    });
}

TEST (HostileInputMutation, MidiFiles)
{
    const auto seed = midiBytes (96, { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,
                                       0x00, 0xf0, 0x03, 0x7e, 0x7f, 0xf7, 0x00, 0xff, 0x2f, 0x00 });
    // In a MIDI file, a division with its top bit set counts time in frames and not in ticks per
    // quarter note, as the 96 above does. The two seeds cover both kinds.
    const auto smpte = midiBytes (0xe728, { 0x00, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
    // One renderer takes all the inputs in turn, so each file is loaded over whatever state the
    // earlier ones left.
    VLOfflineRenderer renderer;

    runMutations ("midi", "m.mid", { seed, smpte }, [&] (const juce::File& file)
    {
        // An empty result means the file was accepted; only then is the time of its last event
        // checked.
        if (renderer.loadMidiFile (file).isEmpty())
        {
            EXPECT_TRUE (std::isfinite (renderer.getLastEventTime()));
        }
    });
}

TEST (HostileInputMutation, SampleHeaders)
{
    vltest::ScopedTempFolder seeds;
    const auto wav = seeds.getChildFile ("s.wav");
    ASSERT_TRUE (vltest::writeAudioFile (wav, { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 64, 8, 40 }));
    vltest::AiffSpec aiffSpec;
    aiffSpec.frames = 64;
    // The loop refers to these markers by their ids: 1 and 2 put it at 8 to 40 of the 64 frames.
    // Mutations can thus break the link between the two as well as the positions.
    aiffSpec.markers = { { 1, 8 }, { 2, 40 } };
    aiffSpec.writeInstrument = true;
    aiffSpec.loopStartId = 1;
    aiffSpec.loopEndId = 2;

    for (const auto& [name, seed] : { std::pair<juce::String, juce::MemoryBlock> { "m.wav", fileBytes (wav) },
                                      std::pair<juce::String, juce::MemoryBlock> { "m.aiff", vltest::makeAiff (aiffSpec) } })
    {
        // Each format has a run of its own, since a run writes all its inputs under one file name
        // and the extension must match the seed.
        runMutations (name.toRawUTF8(), name, { seed }, [] (const juce::File& file)
        {
            // All inputs of a run share one path, so a new cache per input ensures that none is
            // answered from an earlier file's entry.
            VLWaveCache cache (nullptr);
            auto cached = cache.findOrCreate (file.getFullPathName());
            testing::internal::CaptureStdout();
            const auto opened = cached->openFile();
            // The capture ends before the early return below: GoogleTest allows only one at a
            // time, and the next input starts another.
            testing::internal::GetCapturedStdout();

            if (! opened)
                return;

            EXPECT_GE (cached->loopStart, 0);
            juce::AudioBuffer<float> buffer (2, 128);
            // Asks for twice the 64 frames of the AIFF seed, so the read also runs past the end of
            // the sound, and what comes back for that part must be finite too.
            cached->readSamples (&buffer, 0, 128, 0);

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_TRUE (allFinite (buffer.getReadPointer (channel), 128));
        });
    }
}

TEST (HostileInputMutation, Wavetables)
{
    vltest::ScopedTempFolder seeds;
    const auto wav = seeds.getChildFile ("t.wav");
    ASSERT_TRUE (vltest::writeAudioFile (wav, { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 256 }));

    runMutations ("wavetable", "m.wav", { fileBytes (wav) }, [] (const juce::File& file)
    {
        // Levels are stored as 16-bit integers: a table that builds holds no lost values.
        const auto result = VLWavetableFile::load (file, 64);
        // A null table counts as a refusal and passes.
        EXPECT_TRUE (result.table == nullptr || result.table->frameSize >= 1);
    });
}

TEST (HostileInputMutation, Snapshots)
{
    vltest::SnapshotFileContents contents;
    contents.channelCount = 2;
    contents.loopEnd = 3;

    runMutations ("snapshot", "m.hsshot", { vltest::makeSnapshotFileBytes (contents) }, [] (const juce::File& file)
    {
        VLHarmonicSnapshotData data;

        if (! data.loadFromFile (file))
            return;

        // A NaN sample rate needs no check of its own here, because its comparison is false.
        EXPECT_TRUE (data.sampleRate >= 1000.0f && std::isfinite (data.baseFrequency));

        // The loader's channel count indexes the channels directly, so it must never exceed what
        // the data holds.
        for (int channel = 0; channel < data.numChannels; ++channel)
            for (const auto& frame : data.channels[(size_t) channel])
                EXPECT_TRUE (allFinite (frame.data(), (int) frame.size()));
    });
}

TEST (HostileInputMutation, ExsInstruments)
{
    runMutations ("exs", "m.exs", { vltest::makeSmallExsInstrument (true), vltest::makeSmallExsInstrument (false) }, [] (const juce::File& file)
    {
        VLExsImporter reader;
        const bool complete = reader.read (file);
        EXPECT_TRUE (complete || reader.getError().isNotEmpty());

        // The upper bound follows the number of groups read: with three groups a position may be
        // at most 5, so a wild number taken over from mutated bytes fails.
        for (const auto& group : reader.groups)
            EXPECT_TRUE (group.sequencePosition >= 0 && group.sequencePosition <= reader.groups.size() + 2);

        // The conversion also runs after an incomplete read, so it must cope with whatever the
        // reader had gathered by then and still produce a groups node.
        VLSfzExsConverter converter;
        testing::internal::CaptureStdout();
        converter.convertExs (reader);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE (converter.preset.getChildWithName ("groups").isValid());
    });
}

TEST (HostileInputMutation, PresetImages)
{
    juce::Image image (juce::Image::ARGB, 24, 16, true);
    juce::Graphics (image).fillCheckerBoard (image.getBounds().toFloat(), 4.0f, 4.0f, juce::Colours::orange.withAlpha (0.5f),
                                             juce::Colours::navy);
    auto encode = [&image] (juce::ImageFileFormat&& format)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    };

    runMutations ("preset image", "m.img", { encode (juce::PNGImageFormat()), encode (juce::JPEGImageFormat()) }, [] (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! VLPresetImages::readFile (file, data))
            return;

        const auto decoded = VLPresetImages::decode (data);
        // The product is formed in 64 bits: 65536 by 65536 pixels would overflow an int and could
        // slip under the limit.
        EXPECT_TRUE (decoded.isNull() || (juce::int64) decoded.getWidth() * decoded.getHeight() <= VLPresetImages::maxPixels);
    });
}

TEST (HostileInputMutation, ImpulseResponses)
{
    vltest::ScopedTempFolder seeds;
    const auto floatWav = seeds.getChildFile ("f.wav");
    const auto pcmWav = seeds.getChildFile ("p.wav");
    ASSERT_TRUE (vltest::writeAudioFile (floatWav, { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 256 }));
    ASSERT_TRUE (vltest::writeAudioFile (pcmWav, { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 256 }));

    runMutations ("impulse response", "m.wav", { fileBytes (floatWav), fileBytes (pcmWav) }, [] (const juce::File& file)
    {
        juce::String problem;
        const auto response = VLImpulseResponseCache::getInstance().load (file, problem);

        if (response == nullptr)
            return;

        // Never more than the file can hold, and nothing that would poison the output.
        const auto& samples = response->samples;
        // The bound allows one byte per sample, which is loose for the seeds: the 512 float values
        // of the first take 2048 bytes.
        EXPECT_LE ((juce::int64) samples.getNumSamples() * samples.getNumChannels(), file.getSize());

        // A NaN fails the comparison too. The assert ends the run at the first bad sample and so
        // avoids a failure message for each one.
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                ASSERT_TRUE (std::abs (samples.getSample (channel, i)) <= VLImpulseResponseCache::maxSampleMagnitude);
    });
}

TEST (HostileInputMutation, TuningFiles)
{
    const auto scale = textBlock ("! ji-12.scl\n5-limit just intonation\n 12\n!\n"
                                  " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n");
    const auto cents = textBlock ("pentatonic in cents\n5\n200.0\n400.0\n700.0\n900.0\n1200.0\n");
    const auto mapping = textBlock ("12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");
    const VLMtsEspLibrary noLibrary { juce::String() };
    // Both runs share this manager, so every file meets the tuning left by those before it, and a
    // refused file must leave a playable table behind.
    VLTuningManager manager (noLibrary);

    const auto expectPlayable = [&manager]
    {
        for (const auto ratio : manager.getTuningTable().getRatios())
            ASSERT_TRUE (std::isfinite (ratio) && ratio > 0.0);
    };

    runMutations ("scale", "m.scl", { scale, cents }, [&] (const juce::File& file)
    {
        // A TuningError is a proper refusal; an exception of another type is not caught here and
        // fails the test. The table is checked in either case.
        try { manager.readSCLUrl (juce::URL (file)); } catch (const Tunings::TuningError&) {}
        expectPlayable();
    });

    runMutations ("mapping", "m.kbm", { mapping }, [&] (const juce::File& file)
    {
        try { manager.readKBMFile (juce::URL (file)); } catch (const Tunings::TuningError&) {}
        expectPlayable();
    });
}

TEST (HostileInputMutation, ArchiveEntryNames)
{
    // Stored, not compressed: the mutations reach the names and sizes themselves.
    vltest::ScopedTempFolder seeds;
    juce::ZipFile::Builder builder;
    const juce::StringArray names { "Lib/Lib.vlpreset", "Lib/Samples/C3.wav", "Lib/Images/bg.png" };

    for (const auto& name : names)
    {
        // Entry names contain slashes, so the staged files are named by hash and the archive gets
        // the real name separately.
        const auto staged = seeds.getChildFile (juce::String (name.hashCode()));
        ASSERT_TRUE (staged.replaceWithText ("content of " + name));
        builder.addFile (staged, 0, name);
    }

    juce::MemoryOutputStream zip;
    // The builder reads the staged files only now, so they must exist until this call.
    builder.writeToStream (zip, nullptr);

    vltest::ScopedTempFolder unpacked;
    // The extra level makes an escape visible: an entry such as "../x" would land in "outer",
    // which is expected to hold nothing but "unpack".
    const auto folder = unpacked.getChildFile ("outer/unpack");

    runMutations ("archive", "m.zip", { zip.getMemoryBlock() }, [&] (const juce::File& file)
    {
        // Emptied for each input, so that the checks below see only what this archive wrote.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        juce::FileInputStream in (file);
        const auto result = unpackZipArchive (in, folder, { 1 << 20, 100 });

        // Nothing outside the folder, and every name on disk is well-formed.
        EXPECT_EQ (unpacked.getChildFile ("outer").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // Links are listed but not followed: a link is then caught by the check itself, and the
        // search cannot wander out of the folder through it.
        for (const auto& written : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            EXPECT_TRUE (written.isAChildOf (folder) && ! written.isSymbolicLink());

        EXPECT_TRUE (result.wasOk() || result.getErrorMessage().isNotEmpty());
    });
}
