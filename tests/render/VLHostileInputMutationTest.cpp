// A mutation driver over every parser of outside files: presets and chains (XML),
// MIDI files, sample headers (WAV, AIFF), wavetables, snapshots, EXS instruments and the
// images presets name (PNG, JPEG). Each seed is
// mutated a fixed number of times with a fixed random seed (bytes flipped, runs
// inserted, cut or repeated, sizes set to extremes) and handed to its loader. A
// loader may refuse any input; it must neither crash nor hang, nor hand back values
// that are not finite. Run under the sanitizers, this finds what review misses;
// VL_MUTATION_ROUNDS raises the count for a longer local run.

#include "VLOfflineRenderer.h"
#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "engine/oscillators/VLWavetableFile.h"
#include "engine/samples/VLWaveCache.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSfzExsConverter.h"
#include "support/VLExsFileWriter.h"
#include "ui/performance/elements/VLPresetImages.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
int roundsPerSeed()
{
    if (const auto* text = std::getenv ("VL_MUTATION_ROUNDS"))
        return juce::jmax (1, juce::String (text).getIntValue());

    return 150;
}

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock data (seed);
    const auto steps = 1 + random.nextInt (4);

    for (int step = 0; step < steps; ++step)
    {
        const auto size = (int) data.getSize();
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        const auto at = size > 0 ? random.nextInt (size) : 0;

        switch (random.nextInt (6))
        {
            case 0: if (size > 0) bytes[at] ^= (juce::uint8) (1 << random.nextInt (8)); break;
            case 1: if (size > 0) bytes[at] = (juce::uint8) random.nextInt (256); break;
            case 2:   // a 32-bit field set to an extreme
                if (size >= 4)
                {
                    const juce::uint8 extremes[][4] = { { 0xff, 0xff, 0xff, 0xff }, { 0x7f, 0xff, 0xff, 0xff },
                                                        { 0, 0, 0, 0 }, { 0x80, 0, 0, 0 }, { 0x7f, 0xc0, 0, 0 } };
                    std::memcpy (bytes + juce::jmin (at, size - 4), extremes[random.nextInt (5)], 4);
                }
                break;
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
            default:   // repeat a run, as nesting or chunk lists grow
            {
                const auto length = juce::jmin (size - at, 1 + random.nextInt (32));
                if (length > 0)
                {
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
    juce::Random random (0x5eed);
    const auto file = temp.getChildFile (fileName);
    const auto rounds = roundsPerSeed();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    int inputs = 0;

    for (const auto& seed : seeds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            const auto input = round == 0 ? seed : mutate (seed, random);
            ASSERT_TRUE (file.replaceWithData (input.getData(), input.getSize()));
            load (file);
            ++inputs;

            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    std::printf ("[mutations] %s: %d inputs in %.1f s\n", name, inputs, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

juce::MemoryBlock midiBytes (int division, std::initializer_list<int> track)
{
    juce::MemoryOutputStream out;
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
        EXPECT_TRUE (xml != nullptr || error.isNotEmpty());

        if (xml != nullptr)
            juce::ValueTree::fromXml (*xml);
    });
}

TEST (HostileInputMutation, MidiFiles)
{
    const auto seed = midiBytes (96, { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,
                                       0x00, 0xf0, 0x03, 0x7e, 0x7f, 0xf7, 0x00, 0xff, 0x2f, 0x00 });
    const auto smpte = midiBytes (0xe728, { 0x00, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
    VLOfflineRenderer renderer;

    runMutations ("midi", "m.mid", { seed, smpte }, [&] (const juce::File& file)
    {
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
    aiffSpec.markers = { { 1, 8 }, { 2, 40 } };
    aiffSpec.writeInstrument = true;
    aiffSpec.loopStartId = 1;
    aiffSpec.loopEndId = 2;

    for (const auto& [name, seed] : { std::pair<juce::String, juce::MemoryBlock> { "m.wav", fileBytes (wav) },
                                      std::pair<juce::String, juce::MemoryBlock> { "m.aiff", vltest::makeAiff (aiffSpec) } })
    {
        runMutations (name.toRawUTF8(), name, { seed }, [] (const juce::File& file)
        {
            VLWaveCache cache (nullptr);
            auto cached = cache.findOrCreate (file.getFullPathName());
            testing::internal::CaptureStdout();
            const auto opened = cached->openFile();
            testing::internal::GetCapturedStdout();

            if (! opened)
                return;

            EXPECT_GE (cached->loopStart, 0);
            juce::AudioBuffer<float> buffer (2, 128);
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

        EXPECT_TRUE (data.sampleRate >= 1000.0f && std::isfinite (data.baseFrequency));

        for (int channel = 0; channel < data.numChannels; ++channel)
            for (const auto& frame : data.channels[(size_t) channel])
                EXPECT_TRUE (allFinite (frame.data(), (int) frame.size()));
    });
}

TEST (HostileInputMutation, ExsInstruments)
{
    const auto instrument = [] (bool bigEndian)
    {
        vltest::ExsZone zone;
        zone.groupIndex = 1;
        zone.floatVolume = -3.0f;
        vltest::ExsGroup first, second;
        second.link = 0;
        vltest::ExsSample sample;
        sample.fileName = "s.wav";

        vltest::ExsFileWriter writer (bigEndian);
        writer.add (zone).add (first).add (second).add (sample).add (vltest::ExsZone {});
        return writer.toBytes();
    };

    runMutations ("exs", "m.exs", { instrument (true), instrument (false) }, [] (const juce::File& file)
    {
        VLExsImporter reader;
        const bool complete = reader.read (file);
        EXPECT_TRUE (complete || reader.getError().isNotEmpty());

        for (const auto& group : reader.groups)
            EXPECT_TRUE (group.sequencePosition >= 0 && group.sequencePosition <= reader.groups.size() + 2);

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
        EXPECT_TRUE (decoded.isNull() || (juce::int64) decoded.getWidth() * decoded.getHeight() <= VLPresetImages::maxPixels);
    });
}
