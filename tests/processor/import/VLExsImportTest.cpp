/*
 * Imports small generated EXS instruments through the file manager and checks the resulting
 * preset, the messages and the sound. Each test writes its audio and instrument files into the
 * fixture's folder, starts the import, and calls waitUntilSettled before it looks at loaded
 * samples, since loading is not finished when the call returns. The checks then read the
 * processor's parameter tree, the progress object or a rendered block. The failing cases start
 * from a preset that plays and check that it survives.
 */
#include "loading/VLLoadingRoadSupport.h"

#include "foundation/ids/VLIds.h"
#include "support/VLExsFileWriter.h"

namespace
{
using vltest::ExsFileWriter;

class ExsImport : public vltest::LoadingRoadTest
{
protected:
    /** An instrument of one looped zone over the whole keyboard playing the named file. */
    static ExsFileWriter makeInstrument (bool bigEndian, const juce::String& sampleName = "C3.wav")
    {
        vltest::ExsZone zone;
        zone.name = "C3";
        zone.rootKey = 60;
        zone.loopFlags = 0x01;
        // The loop has to lie inside the 2000 frames that writeSampleAt produces.
        zone.loopStart = 100;
        zone.loopEnd = 1900;
        // Milliseconds here, frames after the import, so the value a test expects depends on the
        // sample rate of the audio file.
        zone.loopCrossfade = 10;
        zone.groupIndex = 0;

        vltest::ExsGroup group;
        group.name = "Main";
        vltest::ExsSample sample;
        sample.fileName = sampleName;

        ExsFileWriter writer (bigEndian);
        writer.add (zone).add (group).add (sample);
        return writer;
    }

    void writeSampleAt (const juce::String& relativePath, int sampleRate)
    {
        vltest::AudioFileSpec spec;
        spec.sampleRate = sampleRate;
        spec.frames = 2000;
        const auto file = folder.getChildFile (relativePath);
        // A failed ASSERT_TRUE leaves this helper but not the calling test, which goes on without
        // the file.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (vltest::writeAudioFile (file, spec));
    }

    juce::File writeInstrument (const juce::String& name, const ExsFileWriter& writer)
    {
        const auto file = folder.getChildFile (name);
        // EXPECT_TRUE, because the ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE (writer.writeTo (file));
        return file;
    }

    VLFileOpenResult import (const juce::File& file)
    {
        // GoogleTest allows one capture per stream at a time, so both are ended below before the
        // result is returned. The captured text is dropped.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto result = fileManager.importExs (juce::URL (file));
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return result;
    }

    juce::ValueTree loadedSample() const
    {
        // A missing node yields an invalid tree at each step, so a preset without samples gives
        // empty properties here instead of a crash.
        return processor.parameterTree.state.getChildWithName (VLIds::groups).getChild (0).getChild (0);
    }

    float renderNote (int note = 60)
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The note starts at frame 0 and a single block is rendered, so the sample must be audible
        // within its first 512 frames.
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 512);
    }
};

TEST_F (ExsImport, AnInstrumentImportsWithItsSamplesFoundAndPlays)
{
    writeSampleAt ("Piano/C3.wav", 48000);
    const auto file = writeInstrument ("Piano.exs", makeInstrument (false));

    const auto result = import (file);
    ASSERT_TRUE (result.succeeded);
    EXPECT_EQ (result.sourceUrl, juce::URL (file));
    ASSERT_TRUE (waitUntilSettled());

    EXPECT_EQ (fileManager.presetName.toString(), "Piano");
    EXPECT_EQ (fileManager.getSamplePath(), folder.getFolder().getFullPathName());

    const auto sample = loadedSample();
    EXPECT_EQ (sample[VLIds::path].toString(), "Piano/C3.wav");
    // 10 ms at 48000 Hz is 10 * 48000 / 1000 = 480 frames.
    EXPECT_EQ ((int) sample[VLIds::loopCrossfade], 480);
    EXPECT_EQ (progress.loadedSamples.load(), 1);
    EXPECT_GT (renderNote(), 0.0f);

    // The same instrument written big-endian, its samples in "Samples", imports to the same zones.
    const auto before = processor.parameterTree.state.getChildWithName (VLIds::groups).createCopy();
    // With the folder renamed, nothing is left under the instrument's own name, so the import has
    // to fall back to "Samples".
    folder.getChildFile ("Piano").moveFileTo (folder.getChildFile ("Samples"));
    ASSERT_TRUE (import (writeInstrument ("Piano.exs", makeInstrument (true))).succeeded);
    ASSERT_TRUE (waitUntilSettled());

    auto after = processor.parameterTree.state.getChildWithName (VLIds::groups).createCopy();
    EXPECT_EQ (after.getChild (0).getChild (0)[VLIds::path].toString(), "Samples/C3.wav");
    // The path is the one expected difference. Setting it back on the copy lets the comparison
    // cover the rest of the groups without touching the loaded preset.
    after.getChild (0).getChild (0).setProperty (VLIds::path, "Piano/C3.wav", nullptr);
    EXPECT_TRUE (after.isEquivalentTo (before)) << after.toXmlString() << before.toXmlString();
}

TEST_F (ExsImport, OpeningAnExsFileImportsIt)
{
    writeSampleAt ("Upright/C3.wav", 44100);
    const auto file = writeInstrument ("Upright.exs", makeInstrument (true));

    testing::internal::CaptureStdout();
    // Goes through the general open call, not importExs, so this also covers the choice of the
    // importer by file type.
    const auto result = fileManager.loadFileByType (juce::URL (file), false, false, VLLoadingProgress::originUser);
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE (result.succeeded);
    EXPECT_EQ (fileManager.presetName.toString(), "Upright");
    EXPECT_TRUE (fileManager.importedFromExs);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 1);
    // The same 10 ms as in the test above, now at 44100 Hz: 441 frames.
    EXPECT_EQ ((int) loadedSample()[VLIds::loopCrossfade], 441);
}

TEST_F (ExsImport, AFileWithoutZonesKeepsThePresetThatPlays)
{
    writeSample ("playing.wav");
    ASSERT_TRUE (load (writePreset ("Playing", { "playing.wav" })));
    ASSERT_TRUE (waitUntilSettled());

    // A well-formed file with a group and a sample, so the lack of zones is its sole reason to
    // fail.
    ExsFileWriter noZones;
    noZones.add (vltest::ExsGroup {}).add (vltest::ExsSample {});

    // The first file holds a zone behind a wrong magic, the second is readable but has no zones,
    // and the third is never written.
    const std::pair<juce::File, const char*> cases[] =
    {
        { writeInstrument ("Magic.exs", ExsFileWriter (true, "RIFF").add (vltest::ExsZone {})), "is not an EXS instrument" },
        { writeInstrument ("Empty.exs", noZones), "It holds no zones" },
        { folder.getChildFile ("Missing.exs"), "does not exist" },
    };

    for (const auto& [file, reason] : cases)
    {
        // A new capture per case, so a message from an earlier case cannot satisfy this one.
        vltest::LogCapture log;
        EXPECT_FALSE (import (file).succeeded) << file.getFileName();
        EXPECT_TRUE (log.getNewMessages().joinIntoString ("\n").contains (reason)) << log.getNewMessages().joinIntoString ("\n");
        EXPECT_EQ (fileManager.presetName.toString(), "Playing");
        EXPECT_GT (renderNote (0), 0.0f);
    }
}

TEST_F (ExsImport, AFileDamagedAfterSomeZonesLoadsThemWithAWarning)
{
    writeSampleAt ("Broken/C3.wav", 44100);
    auto writer = makeInstrument (true);
    // The claimed size applies to the zone just added. One byte less than the 104 a zone needs
    // makes it the damaged part, after a good zone, group and sample.
    writer.add (vltest::ExsZone {}).claimDataSize (103);

    ASSERT_TRUE (import (writeInstrument ("Broken.exs", writer)).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (loadedSample()[VLIds::path].toString(), "Broken/C3.wav");

    juce::StringArray messages;

    for (const auto& message : progress.popMessages())
        messages.add (message.text);

    EXPECT_TRUE (messages.joinIntoString ("\n").contains ("read only up to a damaged part")) << messages.joinIntoString ("\n");
}
} // namespace
