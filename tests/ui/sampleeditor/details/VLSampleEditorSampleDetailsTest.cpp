/*
 * Drives the sample details pane through its fields and buttons, and compares what it displays
 * with what the "sample" elements of the preset tree hold. Tests that need audio write the files
 * first, then load the elements, then select by index, since the sounds open their files on
 * loading and the pane is filled by the selection. Typing or clicking then has to reach the whole
 * selection, while merely showing a sample must leave its element untouched. The frame limits
 * behind the start, end and loop fields are also checked without the pane, by calling their
 * calculation directly.
 */
#include "VLSampleDetailsTestFixture.h"

#include <thread>

using namespace vltest::ui;

namespace
{
// Frames count from 0, so the last of these 1000 frames is 999, the end the cases below expect
// when none is stored.
const vltest::AudioFileSpec plainSpec { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000 };
// libsndfile's loop end is one past the last looped frame: the file loops frames 200 to 499.
const vltest::AudioFileSpec loopedSpec { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1000, 200, 500 };
} // namespace

TEST_F (SampleDetailsTest, theStartEndAndLoopFieldsAreBoundedByTheFileAndByOneAnother)
{
    preset.writeSample ("Samples/plain.wav", plainSpec);
    preset.writeSample ("Samples/looped.wav", loopedSpec);

    // Both ends of a range are included in its length: start 10 and end 999 give 999 - 10 + 1 =
    // 990. An end of 5 under a start of 10 is lifted to 10, which leaves a length of 1. For the
    // same reason a loop from 0 to 0 has length 1, not 0.
    const struct
    {
        const char* name;
        const char* element;
        int start, end, length, loopStart, loopEnd, loopLength, crossfade;
        const char* loopMode;
    } cases[] = {
        { "start without an end", "<sample path='Samples/plain.wav' start='10'/>", 10, 999, 990, 0, 0, 1, 0, "Looping" },
        { "end under the start", "<sample path='Samples/plain.wav' start='10' end='5'/>", 10, 10, 1, 0, 0, 1, 0, "Looping" },
        { "loop from the file", "<sample path='Samples/looped.wav'/>", 0, 999, 1000, 200, 499, 300, 0, "Looping" },
        { "crossfade over the loop start", "<sample path='Samples/plain.wav' loopStart='100' loopEnd='399' loopCrossfade='500'/>",
          0, 999, 1000, 100, 399, 300, 100, "Looping" },
        { "stored loop start wins", "<sample path='Samples/looped.wav' loopStart='50' loopEnabled='0'/>",
          0, 999, 1000, 50, 499, 450, 0, "One-Shot" },
        // The end range (start to 999) collapses onto the start; the start field shows its own limit.
        { "start beyond the end", "<sample path='Samples/plain.wav' start='2000'/>", 999, 2000, 1, 0, 0, 1, 0, "Looping" },
    };

    juce::String elements;

    // All cases go into one group in table order, so the index of a case is also the index of its
    // sample.
    for (const auto& c : cases)
        elements << c.element;

    loadSamples (elements);

    // Taken before anything is selected, so that a write made by showing a sample can be told from
    // what was loaded.
    juce::StringArray before;

    for (int i = 0; i < (int) std::size (cases); ++i)
        before.add (sample (i).toXmlString());

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        select ({ i });

        EXPECT_EQ (shown (details->startField), juce::String (c.start)) << c.name;
        EXPECT_EQ (shown (details->endField), juce::String (c.end)) << c.name;
        EXPECT_EQ (shown (details->lengthField), juce::String (c.length)) << c.name;
        EXPECT_EQ (shown (details->loopStartField), juce::String (c.loopStart)) << c.name;
        EXPECT_EQ (shown (details->loopEndField), juce::String (c.loopEnd)) << c.name;
        EXPECT_EQ (shown (details->loopLengthField), juce::String (c.loopLength)) << c.name;
        EXPECT_EQ (shown (details->crossfadeField), juce::String (c.crossfade)) << c.name;
        EXPECT_EQ (details->loopModeButton.getValueText(), c.loopMode) << c.name;
        // The waveform gets the limited start, not the stored one: 999 in the last case, where the
        // element says 2000.
        EXPECT_EQ (details->waveform.getStartSample(), c.start) << c.name;
    }

    // Showing a sample writes nothing into it, not even the crossfade it shows limited.
    vltest::LoadedPreset::settle();

    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_EQ (sample (i).toXmlString(), before[i]) << cases[i].name;

    // loadSamples cleared the history, so a single undoable write made while showing the samples
    // would be enough to fail this.
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (SampleDetailsTest, rangesCollapseOntoTheirLowerBoundWhenTheFileLeavesNoRoom)
{
    const struct
    {
        const char* name;
        // A -1 stands for a value that is not there. In the last case the stored start is absent
        // and becomes 0, the end is 99, and the loop end of 500 is cut to 99, so the length is 99
        // - 0 + 1 = 100 and the loop length 99 - 10 + 1 = 90.
        VLSampleFrameRanges::Stored stored;
        VLSampleFrameRanges::FileFacts file;
        int start, end, length, loopStart, loopEnd, loopLength;
    } cases[] = {
        { "file of no frames", {}, { 0, -1, -1 }, 0, 0, 0, 0, 0, 1 },
        { "one frame", {}, { 1, -1, -1 }, 0, 0, 1, 0, 0, 1 },
        { "loop end beyond the end", { -1, 99, 10, 500, -1, -1 }, { 1000, -1, -1 }, 0, 99, 100, 10, 99, 90 },
    };

    // An unknown length differs from a length of 0: default file facts give no ranges, while the
    // first case above, a file of no frames, gives collapsed ones.
    EXPECT_FALSE (VLSampleFrameRanges::compute ({}, {}).has_value()) << "nothing is bounded before the length is known";

    for (const auto& c : cases)
    {
        const auto r = VLSampleFrameRanges::compute (c.stored, c.file);
        ASSERT_TRUE (r.has_value()) << c.name;

        // These rules hold for each range whatever the case, including the crossfade, which has no
        // expected value in the table. Lowest may equal highest, which is how a range without room
        // looks, but it may not pass it.
        for (const auto* field : { &r->start, &r->end, &r->length, &r->loopStart, &r->loopEnd, &r->loopLength, &r->crossfade })
        {
            EXPECT_LE (field->lowest, field->highest) << c.name;
            EXPECT_GE (field->value, field->lowest) << c.name;
            EXPECT_LE (field->value, field->highest) << c.name;
        }

        EXPECT_EQ (r->start.value, c.start) << c.name;
        EXPECT_EQ (r->end.value, c.end) << c.name;
        EXPECT_EQ (r->length.value, c.length) << c.name;
        EXPECT_EQ (r->loopStart.value, c.loopStart) << c.name;
        EXPECT_EQ (r->loopEnd.value, c.loopEnd) << c.name;
        EXPECT_EQ (r->loopLength.value, c.loopLength) << c.name;
    }
}

TEST_F (SampleDetailsTest, typedValuesGoIntoEverySelectedSampleAsOneUndoableStep)
{
    preset.writeSample ("Samples/plain.wav", plainSpec);
    // The root notes differ so that the undo below has to bring back each sample's own value, not
    // one value for both.
    loadSamples ("<sample path='Samples/plain.wav' rootNote='60' start='10'/>"
                 "<sample path='Samples/plain.wav' rootNote='64' start='10'/>");
    select ({ 0, 1 });

    // With several samples selected the field shows the first one's value, 60 here and not 64.
    EXPECT_EQ (shown (details->rootNoteField), "C3 (60)");

    // Both writes of the next edit fall into this transaction, so one undo takes back the pair.
    undoManager().beginNewTransaction();
    type (details->rootNoteField, "D3");
    EXPECT_EQ ((int) sample (0)[VLIds::rootNote], 62);
    EXPECT_EQ ((int) sample (1)[VLIds::rootNote], 62);
    EXPECT_EQ (shown (details->rootNoteField), "D3 (62)");

    undoManager().undo();
    EXPECT_EQ ((int) sample (0)[VLIds::rootNote], 60);
    EXPECT_EQ ((int) sample (1)[VLIds::rootNote], 64);

    // The length sets the end through the end's own field.
    type (details->lengthField, "100");
    // From start 10, a length of 100 ends at 10 + 100 - 1 = 109.
    EXPECT_EQ ((int) sample (0)[VLIds::end], 109);
    EXPECT_EQ ((int) sample (1)[VLIds::end], 109);
    EXPECT_EQ (shown (details->endField), "109");

    // The crossfade is written when the user edits it, within its range (0 to the loop start, 0 here).
    type (details->loopStartField, "40");
    type (details->loopEndField, "99");
    // The loop start has to be typed before this: it raises the crossfade's limit from 0 to 40, so
    // 25 is stored unchanged.
    type (details->crossfadeField, "25");
    EXPECT_EQ ((int) sample (1)[VLIds::loopStart], 40);
    EXPECT_EQ ((int) sample (1)[VLIds::loopCrossfade], 25);
}

TEST_F (SampleDetailsTest, buttonsToggleWhatTheyShow)
{
    preset.writeSample ("Samples/plain.wav", plainSpec);
    // The two samples start out different: the first has no pitchKeyTrack, the second has it off.
    loadSamples ("<sample path='Samples/plain.wav'/><sample path='Samples/plain.wav' pitchKeyTrack='0'/>");
    select ({ 0, 1 });
    TestWindow window (*details);

    EXPECT_EQ (details->pitchTrackingButton.getValueText(), "Enabled") << "a sample without pitch tracking tracks";
    window.clickOn (details->pitchTrackingButton);
    // The click writes the opposite of what the button showed into both samples. It does not flip
    // each one, which would have turned the second sample on.
    EXPECT_EQ (sample (0)[VLIds::pitchKeyTrack].toString(), "0");
    EXPECT_EQ (sample (1)[VLIds::pitchKeyTrack].toString(), "0");
    EXPECT_EQ (details->pitchTrackingButton.getValueText(), "Disabled");
    window.clickOn (details->pitchTrackingButton);
    EXPECT_EQ (sample (0)[VLIds::pitchKeyTrack].toString(), "1");

    EXPECT_EQ (details->loopModeButton.getValueText(), "Looping");
    window.clickOn (details->loopModeButton);
    EXPECT_FALSE ((bool) sample (0)[VLIds::loopEnabled]);
    // A missing property also converts to false, so its presence is what proves that the click
    // wrote into the second sample.
    EXPECT_TRUE (sample (1).hasProperty (VLIds::loopEnabled));
    EXPECT_EQ (details->loopModeButton.getValueText(), "One-Shot");
    window.clickOn (details->loopModeButton);
    EXPECT_TRUE ((bool) sample (1)[VLIds::loopEnabled]);
}

TEST_F (SampleDetailsTest, volumeShowsDecibelsAndWritesTheLinearGain)
{
    preset.writeSample ("Samples/plain.wav", plainSpec);
    loadSamples ("<sample path='Samples/plain.wav' volume='0.5'/><sample path='Samples/plain.wav' volume='0'/>"
                 "<sample path='Samples/plain.wav'/>");

    // The text is 20 * log10 (gain): 0.5 gives -6.02 dB. A gain of 0 has no logarithm and shows as
    // the bottom of the scale, -100 dB. Without a volume the gain is 1, which is 0 dB.
    const struct
    {
        int sample;
        const char* shows;
    } shownCases[] = { { 0, "-6.02 dB" }, { 1, "-100.00 dB" }, { 2, "0.00 dB" } };

    for (const auto& c : shownCases)
    {
        select ({ c.sample });
        EXPECT_EQ (shown (details->volumeField), c.shows) << "sample " << c.sample;
    }

    // The way back is 10 ^ (dB / 20), so 6 dB gives 10 ^ 0.3 = 1.9952623, and the bottom of the
    // scale gives 0.
    const struct
    {
        const char* typed;
        double gain;
    } writtenCases[] = { { "-6.0206", 0.5 }, { "-100", 0.0 }, { "6", 1.9952623 } };

    select ({ 2 });

    for (const auto& c : writtenCases)
    {
        type (details->volumeField, c.typed);
        EXPECT_NEAR ((double) sample (2)[VLIds::volume], c.gain, 1.0e-5) << c.typed;
    }
}

TEST_F (SampleDetailsTest, aChangeReportedOnAnotherThreadIsShownOnTheMessageThreadAndNotAfterDestruction)
{
    preset.writeSample ("Samples/plain.wav", plainSpec);
    loadSamples ("<sample path='Samples/plain.wav' volume='1'/>");
    select ({ 0 });
    ASSERT_EQ (shown (details->volumeField), "0.00 dB");
    // A ValueTree is a handle to shared data: the copies taken by the workers change the selected
    // sample itself, and this one still reads it once the pane is gone.
    auto tree = sample (0);

    // The message thread waits in join: the worker's change can only be posted.
    std::thread ([tree]() mutable { tree.setProperty (VLIds::volume, 0.5, nullptr); }).join();
    // No message has been dispatched since the worker ran, so the old value must still show.
    // Pumping in the next step is what lets the new one through.
    EXPECT_EQ (shown (details->volumeField), "0.00 dB");
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return shown (details->volumeField) == "-6.02 dB"; }, 3000));

    // One posted just before the pane goes is dropped.
    std::thread ([tree]() mutable { tree.setProperty (VLIds::volume, 0.25, nullptr); }).join();
    details.reset();
    // Gives the posted update its chance to run while there is no pane left for it to reach.
    vltest::pumpMessagesFor (50);
    EXPECT_EQ ((double) tree[VLIds::volume], 0.25);
}

TEST_F (SampleDetailsTest, clearingTheSelectionShowsTheRestingValuesAndStopsListening)
{
    preset.writeSample ("Samples/looped.wav", loopedSpec);
    loadSamples ("<sample path='Samples/looped.wav' rootNote='70' seqPosition='3' volume='0.25'/>");
    select ({ 0 });
    ASSERT_TRUE (details->waveform.showsWaveform());

    details->clearSamples();
    // The resting values differ from the sample's 70, 3 and 0.25, so a value left over from the
    // selection would be noticed.
    EXPECT_EQ (shown (details->rootNoteField), "C2 (48)");
    EXPECT_EQ (shown (details->seqPositionField), "1");
    EXPECT_EQ (shown (details->volumeField), "1.00 dB");
    EXPECT_EQ (details->sampleButton.getValueText(), "");
    EXPECT_EQ (details->loopModeButton.getValueText(), "");
    EXPECT_FALSE (details->waveform.showsWaveform());
    EXPECT_EQ (details->getCurrentSound(), nullptr);

    sample (0).setProperty (VLIds::rootNote, 30, nullptr);
    EXPECT_EQ (shown (details->rootNoteField), "C2 (48)") << "a sample no longer selected is not shown";
}

TEST_F (SampleDetailsTest, filesThatDoNotOpenShowALoadErrorAndTheOtherFieldsKeepWorking)
{
    // Each name fails in its own way: no frames, text in place of audio, a directory, a patched
    // header, and "missing", for which nothing is written.
    preset.writeSample ("Samples/empty.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0 });
    preset.getFolder().getChildFile ("Samples/corrupt.wav").replaceWithText ("RIFF and then nothing a reader knows");
    preset.getFolder().getChildFile ("Samples/folder.wav").createDirectory();
    const auto noRate = preset.writeSample ("Samples/norate.wav", plainSpec);
    vltest::patchWavHeader (noRate, 1, 0);

    const char* names[] = { "missing", "empty", "corrupt", "folder", "norate" };
    juce::String elements;

    for (const auto* name : names)
        elements << "<sample path='Samples/" << name << ".wav' rootNote='60'/>";

    loadSamples (elements);

    for (int i = 0; i < (int) std::size (names); ++i)
    {
        // Taken just before this sample is selected, and compared before the root note is typed,
        // which does change the element.
        const auto before = sample (i).toXmlString();
        select ({ i });

        EXPECT_EQ (details->sampleButton.getValueText(), "Load error...") << names[i];
        EXPECT_FALSE (details->waveform.showsWaveform()) << names[i];
        EXPECT_EQ (shown (details->startField), "0") << names[i] << ": frames are whole numbers";
        vltest::LoadedPreset::settle();
        EXPECT_EQ (sample (i).toXmlString(), before) << names[i] << ": showing it wrote into it";

        // The root note field takes a plain number as well as a note name such as "D3".
        type (details->rootNoteField, "62");
        EXPECT_EQ ((int) sample (i)[VLIds::rootNote], 62) << names[i];
    }

    saveScreenshot (*details, "sample-details", "no-file");
}

TEST_F (SampleDetailsTest, aLoopedSampleShowsItsWaveformWithTheStartAndLoopMarked)
{
    preset.writeSample ("Samples/looped.wav", loopedSpec);
    // The element stores no loop, so the points 200 and 499 expected below come from the file.
    loadSamples ("<sample path='Samples/looped.wav' start='100' rootNote='61' tuning='-1.5' pan='-20'/>");
    select ({ 0 });

    EXPECT_EQ (details->sampleButton.getValueText(), "looped.wav");
    EXPECT_EQ (shown (details->rootNoteField), "C#3 (61)");
    EXPECT_EQ (shown (details->tuningField), "-1.50 st");
    EXPECT_EQ (shown (details->panField), "-20");
    EXPECT_TRUE (details->waveform.isLooping());
    EXPECT_EQ (details->waveform.getLoopStart(), 200);
    EXPECT_EQ (details->waveform.getLoopEnd(), 499);
    EXPECT_EQ (details->waveform.getSampleRate(), 44100.0);

    // The thumbnail is filled in the background; a picture taken earlier could lack part of the
    // waveform.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return details->waveform.thumbnail.isFullyLoaded(); }, 10000));
    const auto image = renderComponent (*details, screenshotBackdrop);
    saveScreenshot (image, "sample-details", "looped");

    // The loop region's green shows inside the waveform.
    const auto area = details->waveform.getBounds();
    // Counts a pixel as green when its green exceeds its red by more than 40, which leaves out
    // greys, whose channels are equal.
    EXPECT_GT (countPixels (image, area, [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40; }), 100);

    // Zoomed in twice around the middle: the loop region fills more of the view.
    TestWindow window (*details);
    window.clickOn (details->waveform.horizontalZoomInButton);
    window.clickOn (details->waveform.horizontalZoomInButton);
    vltest::pumpMessagesFor (50);
    const auto zoomed = renderComponent (*details, screenshotBackdrop);
    saveScreenshot (zoomed, "sample-details", "looped-zoomed-in");
    // The view is measured in seconds. The whole file lasts 1000 / 44100 = 0.0227 s, and each
    // click halves the view, so two leave a quarter, about 0.0057 s.
    EXPECT_NEAR (details->waveform.getVisibleEnd() - details->waveform.getVisibleStart(), 1000.0f / 44100.0f / 4.0f, 1.0e-5f);
}
