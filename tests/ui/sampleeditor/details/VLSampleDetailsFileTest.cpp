/*
 * Checks what happens when the sample details pane receives another audio file, through a chooser
 * or a drop. Either way the path is written to the nodes of the selected samples. The pane shows
 * the file's name at once, but its length and waveform follow when the sound has been opened, so
 * the tests pump messages before checking those. A scripted chooser takes the place of the file
 * dialog, recording each request and returning the answer a test has set.
 */
#include "VLSampleDetailsTestFixture.h"

#include "VLScriptedChooser.h"

using namespace vltest::ui;

namespace
{
class SampleDetailsFileTest : public SampleDetailsTest
{
protected:
    // Both samples use the same file of 1000 frames with looping on, and both are selected, so one
    // edit has to reach two nodes and the length shown at the start is known.
    void SetUp() override
    {
        preset.writeSample ("Samples/first.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000 });
        loadSamples ("<sample path='Samples/first.wav' loopEnabled='1'/><sample path='Samples/first.wav' loopEnabled='1'/>");
        select ({ 0, 1 });
    }

    /** Until the sound has opened the new file and the pane shows its length. */
    bool waitUntilShown (const juce::String& length)
    {
        return vltest::pumpMessagesUntil ([this, length] { return shown (details->lengthField) == length; }, 10000);
    }

    ScriptedChooser chooser;
    // Declared after chooser, so the installation ends before the chooser it refers to is
    // destroyed.
    VLChooser::ScopedInstall installed { chooser };
};
} // namespace

// The stored form depends on samplePath. When that is a preset file, a sample below the file's
// folder is stored relative to it; when it is a folder, the full path is stored even for a sample
// inside it.
TEST_F (SampleDetailsFileTest, aChosenFileIsStoredRelativeToAPresetFileAndWholeBesideAFolder)
{
    const auto chosen = preset.writeSample ("Samples/a.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4000 });
    const auto presetFile = preset.getFolder().getChildFile ("Lib.vlpreset");
    presetFile.replaceWithText ("<Vellichordium/>");

    const struct
    {
        const char* name;
        juce::File samplePath;
        juce::String stored;
    } cases[] = {
        { "sample path names a preset file", presetFile, "Samples/a.wav" },
        { "sample path names a folder", preset.getFolder(), chosen.getFullPathName() },
    };

    TestWindow window (*details);

    for (const auto& c : cases)
    {
        preset.processor->fileManager.samplePath = c.samplePath;
        // Both samples go back to the first file, and the wait for 1000 ensures that a later 4000
        // belongs to this case and not to the one before.
        sample (0).setProperty (VLIds::path, "Samples/first.wav", nullptr);
        sample (1).setProperty (VLIds::path, "Samples/first.wav", nullptr);
        ASSERT_TRUE (waitUntilShown ("1000")) << c.name;

        chooser.answer = { juce::URL (chosen) };
        window.clickOn (details->sampleButton);

        ASSERT_FALSE (chooser.requests.isEmpty());
        EXPECT_EQ (chooser.requests.getLast().title, "Select a WAV/AIFF file...");
        EXPECT_EQ (chooser.requests.getLast().filePatterns, "*.wav;*.aif;*.aiff");

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (sample (i)[VLIds::path].toString(), c.stored) << c.name;
            EXPECT_FALSE ((bool) sample (i)[VLIds::loopEnabled]) << c.name << ": a new file starts as one-shot";
        }

        // The name is correct without any waiting, whereas the length and sample rate need the
        // file to be opened first.
        EXPECT_EQ (details->sampleButton.getValueText(), "a.wav") << c.name;
        ASSERT_TRUE (waitUntilShown ("4000")) << c.name << ": the fields did not follow the new file";
        EXPECT_EQ (details->waveform.getSampleRate(), 48000.0) << c.name;
        EXPECT_TRUE (details->waveform.showsWaveform()) << c.name;
        EXPECT_EQ (details->loopModeButton.getValueText(), "One-Shot") << c.name;
    }
}

// No answer is set, so the chooser is asked once and returns nothing. The last check also rules
// out an empty undo step left behind by the cancelled choice.
TEST_F (SampleDetailsFileTest, aCancelledChooserChangesNothing)
{
    const auto before = sample (0).toXmlString();
    TestWindow window (*details);
    window.clickOn (details->sampleButton);

    EXPECT_EQ (chooser.requests.size(), 1);
    EXPECT_EQ (sample (0).toXmlString(), before);
    EXPECT_EQ (details->sampleButton.getValueText(), "first.wav");
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (SampleDetailsFileTest, aDropTakesTheFirstAudioFileAndIgnoresTheRest)
{
    const auto text = preset.getFolder().getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    const auto wav = preset.writeSample ("Samples/dropped.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 3000 });
    const auto aiff = preset.writeSample ("Samples/other.aiff", { SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 2000 });

    EXPECT_FALSE (details->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (details->isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));

    const auto before = sample (0).toXmlString();
    details->filesDropped ({ text.getFullPathName() }, 10, 10);
    EXPECT_EQ (sample (0).toXmlString(), before) << "a drop without audio changed the sample";

    details->filesDropped ({ text.getFullPathName(), wav.getFullPathName(), aiff.getFullPathName() }, 10, 10);
    EXPECT_EQ (sample (0)[VLIds::path].toString(), wav.getFullPathName());
    EXPECT_EQ (sample (1)[VLIds::path].toString(), wav.getFullPathName());
    EXPECT_EQ (details->sampleButton.getValueText(), "dropped.wav");
    EXPECT_TRUE (waitUntilShown ("3000"));
}

// In UTF-8 the bytes c3 bc are ü and c3 a9 are é, which is why the literals go through fromUTF8.
// The name is checked before and after loading, because a file that failed to open would replace
// it with an error text.
TEST_F (SampleDetailsFileTest, pathsWithSpacesAndNonAsciiNamesOpenAndShowTheirName)
{
    const auto chosen = preset.writeSample (juce::String::fromUTF8 ("Samples/Grand piano \xc3\xbc/C4 f\xc3\xa9.wav"),
                                            { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1500 });
    chooser.answer = { juce::URL (chosen) };
    details->chooseSampleFile();

    EXPECT_EQ (sample (0)[VLIds::path].toString(), chosen.getFullPathName());
    EXPECT_EQ (details->sampleButton.getValueText(), juce::String::fromUTF8 ("C4 f\xc3\xa9.wav"));
    EXPECT_TRUE (waitUntilShown ("1500"));
    EXPECT_EQ (details->sampleButton.getValueText(), juce::String::fromUTF8 ("C4 f\xc3\xa9.wav"));
}

TEST_F (SampleDetailsFileTest, aChosenFileThatDoesNotOpenShowsALoadError)
{
    const auto corrupt = preset.getFolder().getChildFile ("Samples/corrupt.wav");
    corrupt.replaceWithText ("not a wave file");
    chooser.answer = { juce::URL (corrupt) };
    details->chooseSampleFile();
    // Loading has to finish before the checks, since the error text replaces the file name once
    // opening has failed.
    vltest::LoadedPreset::settle();

    EXPECT_EQ (sample (0)[VLIds::path].toString(), corrupt.getFullPathName()) << "the user's choice is kept";
    EXPECT_EQ (details->sampleButton.getValueText(), "Load error...");
    EXPECT_FALSE (details->waveform.showsWaveform());
}

// Both separators count, and whichever comes last decides, so a path that mixes them and ends in a
// backslash and "d.aif" gives "d.aif". Without a separator the whole text is the name, and an
// empty path gives an empty name.
TEST (SampleDetailsFileName, isThePartAfterTheLastSlashOrBackslash)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        { "C:\\Lib\\Samples\\a.wav", "a.wav" },
        { "/home/me/Lib/Samples/b c.wav", "b c.wav" },
        { "Samples\\mixed/sub\\d.aif", "d.aif" },
        { "plain.wav", "plain.wav" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLSampleEditorSampleDetails::fileNameOfPath (c.path), c.name) << c.path;
}
