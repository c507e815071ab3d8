// Making a preset the current one: what a rejected preset leaves alone, and the state
// attributes (tuning, curves, location) a loaded one brings.

#include "VLLoadingRoadSupport.h"

#include "foundation/files/VLFolders.h"
#include "foundation/ids/VLIds.h"

using vltest::LoadingRoadTest;

namespace
{
// Runs presets through the file manager from files or from plain text. The marker attribute on the
// root comes back as a property of the state, so a test can tell which preset the state was taken
// from.
class PresetApply : public LoadingRoadTest
{
protected:
    /** A playing preset of one zone, loaded and settled. */
    void loadPlayingPreset()
    {
        writeSample ("tone.wav");
        ASSERT_TRUE (load (writePreset ("Playing", { "tone.wav" }, "marker='playing'")));
        ASSERT_TRUE (waitUntilSettled());
        // Emptied here, so that a test which counts messages sees only those of the preset it
        // tries next.
        progress.popMessages();
    }

    // Looks at the state, the groups, the sampler and the name separately, because a preset
    // rejected halfway could have replaced some of them and not others.
    void expectPlayingPresetStillLoaded()
    {
        EXPECT_EQ (processor.parameterTree.state["marker"].toString(), "playing");
        EXPECT_EQ (processor.instrument.groups.size(), 1);
        EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 1);
        EXPECT_EQ (fileManager.presetName.toString(), "Playing");
        EXPECT_FALSE (progress.loading);
    }

    // Applies preset text without reading a file: state.vlpreset only lends its URL and is not
    // written. The test folder is passed as the sample folder, so relative paths in the text are
    // looked up there. Text that is no XML parses to null and is rejected like a wrong root.
    bool applyXml (const juce::String& xmlText)
    {
        const juce::URL url (folder.getChildFile ("state.vlpreset"));
        return fileManager.loadStateFromXML (juce::parseXML (xmlText), url, url, {}, "State", folder.getFolder(),
                                             VLLoadingProgress::originUser);
    }
};

TEST_F (PresetApply, ARejectedPresetLeavesThePlayingOneInPlace)
{
    loadPlayingPreset();
    // Nothing has to exist at this URL: the XML is handed over already parsed, and the URL serves
    // to name the preset in the message.
    const juce::URL url ("file:///nowhere/x.vlpreset");

    // Null is what a failed parse yields; the other is sound XML with a foreign root. Both must
    // end in the same message.
    for (auto* rejected : { (juce::XmlElement*) nullptr, new juce::XmlElement ("NotAPreset") })
    {
        EXPECT_FALSE (fileManager.loadStateFromXML (std::unique_ptr<juce::XmlElement> (rejected), url, url, {}, "x", {}, 3));
        // Rejected at this level, the status ends at statusNone; the same fault met through
        // loadPresetFromUrl() ends at statusFailed, as the next test expects.
        EXPECT_EQ (progress.status, VLLoadingProgress::statusNone);

        const auto messages = progress.popMessages();
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].text, "Unable to parse XML from Vellichordium preset file: " + url.toString (true));
        expectPlayingPresetStillLoaded();
    }
}

TEST_F (PresetApply, AFileThatCannotBeReadOrIsNoPresetLeavesThePlayingOneInPlace)
{
    loadPlayingPreset();

    folder.getChildFile ("garbage.vlpreset").replaceWithText ("this is <not xml");
    folder.getChildFile ("other.vlpreset").replaceWithText ("<SomethingElse/>");
    folder.getChildFile ("empty.vlpreset").replaceWithText ("");

    // missing.vlpreset is not created. An empty file counts as one that cannot be opened, not as
    // one that cannot be parsed.
    const std::pair<const char*, const char*> cases[] =
    {
        { "missing.vlpreset", "Unable to open the Vellichordium preset file: " },
        { "empty.vlpreset", "Unable to open the Vellichordium preset file: " },
        { "garbage.vlpreset", "Unable to parse XML from Vellichordium preset file: " },
        { "other.vlpreset", "Unable to parse XML from Vellichordium preset file: " },
    };

    for (const auto& [name, message] : cases)
    {
        EXPECT_FALSE (load (folder.getChildFile (name))) << name;
        EXPECT_EQ (progress.status, VLLoadingProgress::statusFailed) << name;

        const auto messages = progress.popMessages();
        // Only the last message is compared, so earlier ones may come with it, but the list must
        // not be empty or back() would be invalid.
        ASSERT_FALSE (messages.empty()) << name;
        EXPECT_TRUE (messages.back().text.startsWith (message)) << name << ": " << messages.back().text;
        expectPlayingPresetStillLoaded();
    }

    // Still the same preset, and it still plays.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Note 0 is the key on which writePreset() places the only zone.
    midi.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST_F (PresetApply, TheRootIsComparedWithoutRegardToCase)
{
    EXPECT_TRUE (applyXml ("<VELLICHORDIUM marker='upper'><groups/></VELLICHORDIUM>"));
    EXPECT_EQ (processor.parameterTree.state["marker"].toString(), "upper");
}

// Both limits belong to the range: 50 and 1000 pass without a log line, while 49 and 1001 are
// moved to the nearer limit. 440.4 and 439.6 both end at 440 and log nothing.
TEST_F (PresetApply, AReferencePitchAwayFrom440IsAppliedWithinTheTuningsRangeAndClampedOutsideIt)
{
    // What lies outside the range the tuning can honour is brought into it and logged; text
    // that is no number is ignored and logged.
    const struct { const char* value; float expected; const char* logged; } cases[] =
    {
        { "441", 441.0f, nullptr }, { "440.4", 440.0f, nullptr }, { "439.6", 440.0f, nullptr }, { "415", 415.0f, nullptr },
        { "50", 50.0f, nullptr }, { "1000", 1000.0f, nullptr }, { "", 440.0f, nullptr },
        { "49", 50.0f, "setA69Frequency(): the A4 frequency 49 Hz lies outside 50 to 1000 Hz; 50 Hz is used." },
        { "-3", 50.0f, "setA69Frequency(): the A4 frequency -3 Hz lies outside" },
        { "1001", 1000.0f, "setA69Frequency(): the A4 frequency 1001 Hz lies outside 50 to 1000 Hz; 1000 Hz is used." },
        { "1400", 1000.0f, "setA69Frequency(): the A4 frequency 1400 Hz lies outside" },
        { "12000", 1000.0f, "setA69Frequency(): the A4 frequency 12000 Hz lies outside" },
        { "nan", 440.0f, "setA69Frequency() error: the A4 frequency \"nan\" is no number; it was ignored." },
    };

    for (const auto& c : cases)
    {
        // Starts each case at 440 Hz. Otherwise the empty value, which follows 1000, could be met
        // with the pitch of the case before it.
        processor.tuningManager.resetToDefaultTuning();
        vltest::LogCapture log;
        // An empty value leaves the attribute out altogether, so that row stands for a preset that
        // says nothing about its pitch.
        const juce::String attribute = juce::String (c.value).isEmpty() ? juce::String() : "_tuningA69Frequency='" + juce::String (c.value) + "'";
        ASSERT_TRUE (applyXml ("<Vellichordium " + attribute + "><groups/></Vellichordium>")) << c.value;
        EXPECT_FLOAT_EQ (processor.tuningManager.getA69Frequency(), c.expected) << c.value;
        // Note 69 is A4. Reading it from the table as well shows that the table was rebuilt and
        // not just the stored number changed.
        EXPECT_NEAR (processor.tuningManager.getTuningTable().getFrequency (69), c.expected, 1e-3) << c.value << ": what sounds";

        const auto lines = log.getNewMessages();
        // The bare function name matches the clamping line and the error line alike, so this also
        // catches a second, unexpected line.
        EXPECT_EQ (countStartingWith (lines, "setA69Frequency"), c.logged != nullptr ? 1 : 0) << c.value;

        if (c.logged != nullptr)
        {
            EXPECT_EQ (countStartingWith (lines, c.logged), 1) << c.value << "\n" << lines.joinIntoString ("\n");
        }
    }
}

TEST_F (PresetApply, CurveAttributesOutOfRangeAreClamped)
{
    // 200 becomes 127, -3 becomes 0, 250 becomes 100 and 1.5 becomes 1. The drive of 0.5 lies in
    // range and must come through unchanged beside them.
    ASSERT_TRUE (applyXml ("<Vellichordium _velocityPreprocessorOutHigh='200' _velocityPreprocessorRandom='-3'"
                           " _velocityPreprocessorDrive='0.5' _mpeTimbreSensitivity='250' _mpePressureMax='1.5'>"
                           "<groups/></Vellichordium>"));

    EXPECT_EQ (processor.velocityPreprocessor.outHigh.load(), 127);
    EXPECT_EQ (processor.velocityPreprocessor.random.load(), 0);
    EXPECT_FLOAT_EQ (processor.velocityPreprocessor.drive.load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.mpeCurveSettings.timbreSensitivity.load(), 100.0f);
    EXPECT_FLOAT_EQ (processor.mpeCurveSettings.pressureMax.load(), 1.0f);
}

TEST_F (PresetApply, TuningFilesAreReadFromTheStateOrBesideTheSamplesAndABadOneIsLoggedAndReset)
{
    // A scale of one step of 50 cents, which then repeats, so neighbouring keys lie half a
    // semitone apart.
    folder.getChildFile ("quarter.scl").replaceWithText ("! quarter.scl\nQuarter tones\n 1\n!\n 50.0\n");
    // Announces three notes but lists one, which makes the file unreadable as a scale.
    folder.getChildFile ("bad.scl").replaceWithText ("! bad.scl\nBroken\n 3\n!\n 100.0\n");

    // Distance between two neighbouring keys in semitones: 1.0 in the default scale, 0.5 with
    // quarter.scl.
    const auto semitoneStep = [this]
    {
        return processor.tuningManager.getTunedNoteNumber (61) - processor.tuningManager.getTunedNoteNumber (60);
    };

    // The preset's own file, relative to the sample folder.
    ASSERT_TRUE (applyXml ("<Vellichordium tuningSclFile='quarter.scl'><groups/></Vellichordium>"));
    EXPECT_NEAR (semitoneStep(), 0.5, 1e-3);

    // A file that cannot be read is logged, and the scale goes back to the default.
    vltest::LogCapture log;
    // The attribute with the underscore carries a full path, the one without it a path relative to
    // the samples. The quarter-tone scale is still active here, so a return to 1.0 is a real
    // reset.
    ASSERT_TRUE (applyXml ("<Vellichordium _tuningSclFile='" + folder.getChildFile ("bad.scl").getFullPathName()
                           + "'><groups/></Vellichordium>"));
    EXPECT_EQ (LoadingRoadTest::countStartingWith (log.getNewMessages(), "readSCLUrl() error: "), 1);
    EXPECT_NEAR (semitoneStep(), 1.0, 1e-3);

    // A missing file resets it too.
    ASSERT_TRUE (applyXml ("<Vellichordium tuningSclFile='quarter.scl'><groups/></Vellichordium>"));
    // quarter.scl was loaded again just before; without that the scale would already be the
    // default and the check below would prove nothing.
    ASSERT_TRUE (applyXml ("<Vellichordium tuningSclFile='nowhere.scl'><groups/></Vellichordium>"));
    EXPECT_NEAR (semitoneStep(), 1.0, 1e-3);
}

TEST_F (PresetApply, APresetFileIsItsOwnLibraryAndGetsARowInTheDatabase)
{
    writeSample ("tone.wav");
    const auto preset = writePreset ("Piano", { "tone.wav" });
    ASSERT_TRUE (load (preset));
    ASSERT_TRUE (waitUntilSettled());

    EXPECT_EQ (fileManager.libraryUrl.toString (true), juce::URL (preset).toString (true));
    EXPECT_EQ (fileManager.libraryCanonicalUrl.toString (true), juce::URL (preset).toString (true));
    // For a single preset file the samples are looked for in the folder that holds it.
    EXPECT_EQ (fileManager.samplePath, folder.getFolder());
    EXPECT_TRUE ((bool) progress.presetReady.getValue());

    const auto row = processor.database.getPresetByFileUrl (juce::URL (preset));
    ASSERT_GE (row.presetId, 0);
    EXPECT_EQ (fileManager.currentPresetId, row.presetId);
}

TEST_F (PresetApply, APresetInAnUnpackedArchiveIsTemporaryAndItsFolderIsRecordedOnce)
{
    const auto unpacked = createUniqueTempFolder();
    // The preset lies two folders below the unpacked one, so the check on the recorded path shows
    // that the top folder is stored and not Library/Presets.
    const auto preset = unpacked.getChildFile ("Library/Presets/Temp.vlpreset");
    ASSERT_TRUE (preset.create().wasOk());
    ASSERT_TRUE (preset.replaceWithText ("<Vellichordium><groups/></Vellichordium>"));

    // Loaded twice, because only the second load can show whether the folder is recorded again.
    for (int open = 0; open < 2; ++open)
    {
        const juce::URL url (preset);
        const auto result = fileManager.loadPresetFromUrl (url, url, {}, false, VLLoadingProgress::originUser);
        EXPECT_TRUE (result.succeeded);
        EXPECT_TRUE (result.isTemporary);
        ASSERT_TRUE (waitUntilSettled());
    }

    int recorded = 0;

    // Counts matches instead of stopping at the first, so a duplicate record would give 2.
    for (const auto& record : processor.database.getAllTempDirectories())
        recorded += record.path == unpacked.getFullPathName() ? 1 : 0;

    EXPECT_EQ (recorded, 1);
    EXPECT_EQ (fileManager.currentPresetId, processor.database.getPresetByFileUrl (juce::URL (preset)).presetId);
    // This folder is not held by a ScopedTempFolder, so the test removes it itself.
    unpacked.deleteRecursively();

    // A preset elsewhere is not temporary.
    writeSample ("tone.wav");
    const juce::URL url (writePreset ("Kept", { "tone.wav" }));
    EXPECT_FALSE (fileManager.loadPresetFromUrl (url, url, {}, false, VLLoadingProgress::originUser).isTemporary);
}

TEST_F (PresetApply, WithoutAListTheLibraryPresetsAreFoundBelowTheCanonicalFolderInPathOrder)
{
    const auto library = folder.getChildFile ("Lib");

    // The files are empty, so they can be found by name and place only. deep.vlpreset lies four
    // folders down and is listed, tooDeep.vlpreset six down and is not; five is left untested.
    for (const auto* path : { "b.vlpreset", "A/z.vlpreset", "a.vlpreset", "1/2/3/4/deep.vlpreset", "1/2/3/4/5/6/tooDeep.vlpreset" })
        ASSERT_TRUE (library.getChildFile (path).create().wasOk());

    const juce::URL canonical (library);
    // The first URL is empty, so the search has only the canonical folder to start from.
    ASSERT_TRUE (fileManager.loadStateFromXML (juce::parseXML ("<Vellichordium><groups/></Vellichordium>"), {}, canonical, {}, "x",
                                               library, VLLoadingProgress::originUser));

    juce::StringArray found;

    for (const auto& url : fileManager.libraryPresetUrls)
        found.add (url.getLocalFile().getRelativePathFrom (library));

    // Case does not count in the order: if it did, A/z would come before a.vlpreset.
    EXPECT_EQ (found, juce::StringArray ({ "1/2/3/4/deep.vlpreset", "a.vlpreset", "A/z.vlpreset", "b.vlpreset" }));
    EXPECT_TRUE ((bool) fileManager.hasLibraryPresets.getValue());
}
} // namespace
