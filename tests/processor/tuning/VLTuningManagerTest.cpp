/*
 * Checks the tuning manager, which combines a scale, a keyboard mapping and an optional MTS-ESP
 * master into one tuned note number per MIDI note. Scale and mapping files are written to a
 * temporary folder and read by URL. The tests then compare the lookup, the table behind it and the
 * reported state, which have to agree after each change. Failed reads must leave all of that as it
 * was. The last test looks up notes on a second thread while the tuning changes.
 */
#include "processor/tuning/VLTuningManager.h"
#include "support/VLFakeMts.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <sys/stat.h>

using Tunings::TuningError;

namespace
{
// Twelve ratios above the root, ending in the octave. The tests rely on step 7 being 3/2 and step
// 9 being 5/3, which are G and A when the root is C.
const char* const justIntonationScale = "! ji-12.scl\n5-limit just intonation\n 12\n!\n"
                                        " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n";

// Root 60 and reference note 69 at 440 Hz, with the keys at offsets 1, 3, 6, 8 and 10 left
// unmapped.
const char* const whiteKeysMapping = "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

// The inverse of noteNumberOfFrequency: note 69 gives 440 Hz, and twelve more double it.
double frequencyOfNoteNumber (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

/** The fractional note of a frequency, computed exactly. */
double noteNumberOfFrequency (double frequency)
{
    return 12.0 * std::log2 (frequency / 440.0) + 69.0;
}

/** The tuning a lookup can see: the tuned pitch of every note. */
std::vector<float> tunedNotes (const VLTuningManager& manager)
{
    std::vector<float> notes;
    // The range goes past both ends of the table, -256 and 255, so a change in how outside notes
    // are handled shows up too.
    for (int note = -300; note < 300; ++note)
        notes.push_back (manager.getTunedNoteNumber (note));
    return notes;
}

struct ManagerFixture : public ::testing::Test
{
    // A second call with the same name replaces the file's content, which the failed-read test
    // uses to try many texts under one URL.
    juce::URL writeFile (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        // Byte for byte: the line endings are part of what is tested.
        file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return juce::URL (file);
    }

    vltest::ScopedTempFolder folder;
    // An empty path loads no library, so tests that use this one see nothing but the manager's own
    // tables. As a fixture member it outlives the managers that the tests create.
    VLMtsEspLibrary noLibrary { juce::String() };
};

using TuningManager = ManagerFixture;
} // namespace

TEST_F (TuningManager, StartsInEqualTemperamentWithoutTableLookups)
{
    VLTuningManager manager (noLibrary);

    EXPECT_FALSE (manager.isCustomTuningActive());
    EXPECT_EQ (manager.getA69Frequency(), 440.0f);
    EXPECT_TRUE (manager.getSclUrl().isEmpty());
    EXPECT_TRUE (manager.getKbmUrl().isEmpty());
    // Enabled is a setting, not a sign that a library was found: it is true here although none is
    // loaded.
    EXPECT_TRUE (manager.isMtsClientEnabled());
    EXPECT_EQ (manager.getScale().noteCount, 12);
    EXPECT_EQ (manager.getKeyMapping().referenceNote, 60);

    // The comparison is exact. In equal temperament the note number comes back unchanged, even for
    // notes far outside the table's range.
    for (int note : { std::numeric_limits<int>::min(), -1, 0, 60, 61, 127, 1000 })
        EXPECT_EQ (manager.getTunedNoteNumber (note), (float) note);
}

TEST_F (TuningManager, A4FrequencyPinsNote69AndIgnoresValuesOutOfRange)
{
    VLTuningManager manager (noLibrary);
    // A mapping file is read first to show that setting A4 replaces it, which is why the mapping
    // URL is empty further down.
    manager.readKBMFile (writeFile ("white.kbm", whiteKeysMapping));

    manager.setA69Frequency (432.0f);
    // 12 x log2 (432 / 440) is about -0.32, so note 69 comes out near 68.68.
    EXPECT_NEAR (manager.getTunedNoteNumber (69), noteNumberOfFrequency (432.0), 1e-4);
    EXPECT_NEAR (manager.getTunedNoteNumber (69), 68.68, 0.005);
    EXPECT_NEAR (frequencyOfNoteNumber (manager.getTunedNoteNumber (69)), 432.0, 0.01);
    // The table holds the frequency itself and is held to a tight tolerance; the lookup
    // interpolates and returns a float, so its checks allow more.
    EXPECT_NEAR (manager.getTuningTable().getFrequency (69), 432.0, 1e-9);
    EXPECT_NEAR (frequencyOfNoteNumber (manager.getTunedNoteNumber (81)), 864.0, 0.02);
    EXPECT_EQ (manager.getA69Frequency(), 432.0f);
    EXPECT_TRUE (manager.getKbmUrl().isEmpty());
    EXPECT_TRUE (manager.isCustomTuningActive());

    const auto before = tunedNotes (manager);

    // NaN compares false with both ends of the range, so a check that only refuses what is below
    // or above them would let it in.
    for (float ignored : { 40.0f, 1200.0f, 49.9f, std::numeric_limits<float>::quiet_NaN() })
    {
        manager.setA69Frequency (ignored);
        EXPECT_EQ (manager.getA69Frequency(), 432.0f) << ignored;
        EXPECT_EQ (tunedNotes (manager), before) << ignored;
    }

    // 440 leaves the flag as it was: equal temperament still needs no table.
    VLTuningManager fresh (noLibrary);
    fresh.setA69Frequency (440.0f);
    EXPECT_FALSE (fresh.isCustomTuningActive());
    EXPECT_EQ (fresh.getTunedNoteNumber (61), 61.0f);
}

TEST_F (TuningManager, ScaleAndMappingFilesRetuneTheKeyboard)
{
    VLTuningManager manager (noLibrary);
    const auto scaleUrl = writeFile ("ji.scl", justIntonationScale);
    const auto mappingUrl = writeFile ("white.kbm", whiteKeysMapping);

    manager.readSCLUrl (scaleUrl);
    // The URL is stored as given and cleared again by a reset, so it tells which file, if any, the
    // current scale came from.
    EXPECT_EQ (manager.getSclUrl(), scaleUrl);
    EXPECT_TRUE (manager.isCustomTuningActive());
    EXPECT_EQ (manager.getScale().description, "5-limit just intonation");

    // Root and reference on middle C: G4 is the scale's 3/2.
    EXPECT_NEAR (manager.getTuningTable().getFrequency (67), 261.62556530059874 * 1.5, 1e-9);
    // With C at 261.63 Hz, 3/2 gives about 392.44 Hz, some 2 cents above the tempered G.
    EXPECT_NEAR (manager.getTunedNoteNumber (67), noteNumberOfFrequency (261.62556530059874 * 1.5), 1e-3);

    manager.readKBMFile (mappingUrl);
    EXPECT_EQ (manager.getKbmUrl(), mappingUrl);
    EXPECT_EQ (manager.getKeyMapping().mapSize, 12);
    // The mapping moves the fixed point from C to A, so A4 is now exactly 440 Hz and the other
    // notes follow from it. A is the 5/3 of the scale and the C above it the 2/1, so that C is 2 /
    // (5/3) = 6/5 of A4, or 528 Hz.
    EXPECT_NEAR (manager.getTunedNoteNumber (69), 69.0, 1e-3);                                  // the reference
    EXPECT_NEAR (manager.getTunedNoteNumber (72), noteNumberOfFrequency (440.0 * 6.0 / 5.0), 1e-3);   // C5 = A4 x 6/5
    // Key 61 is an x in the mapping. It comes out at 220 Hz, which is note 57, and not at its own
    // pitch.
    EXPECT_NEAR (manager.getTunedNoteNumber (61), noteNumberOfFrequency (220.0), 1e-3);         // unmapped

    // The lookup's interpolation stays within a cent over the keyboard's musical range.
    for (int note = 36; note < 128; ++note)
        EXPECT_NEAR (manager.getTunedNoteNumber (note), noteNumberOfFrequency (manager.getTuningTable().getFrequency (note)), 0.01)
            << "MIDI note " << note;

    // Notes beyond the table use its first and last entries; the lookup is held to 8..13000 Hz.
    EXPECT_EQ (manager.getTunedNoteNumber (std::numeric_limits<int>::min()), manager.getTunedNoteNumber (-256));
    EXPECT_EQ (manager.getTunedNoteNumber (std::numeric_limits<int>::max()), manager.getTunedNoteNumber (255));
    // The frequency limits bound the result as well: 13000 Hz is about note 127.62 and 8 Hz about
    // note -0.38.
    EXPECT_NEAR (manager.getTunedNoteNumber (254), noteNumberOfFrequency (13000.0), 1e-3);
    EXPECT_NEAR (manager.getTunedNoteNumber (-255), noteNumberOfFrequency (8.0), 1e-3);

    manager.resetScale();
    EXPECT_TRUE (manager.getSclUrl().isEmpty());
    // Resetting the scale leaves the mapping in place, so the two parts can be replaced
    // independently.
    EXPECT_EQ (manager.getKbmUrl(), mappingUrl);
    EXPECT_NEAR (manager.getTunedNoteNumber (72), 72.0, 1e-3);
    EXPECT_NEAR (manager.getTunedNoteNumber (61), noteNumberOfFrequency (220.0), 1e-3);       // still unmapped

    manager.resetKeyboardMapping();
    EXPECT_TRUE (manager.getKbmUrl().isEmpty());
    EXPECT_FALSE (manager.isCustomTuningActive());      // both parts back to the default: nothing is retuned
    EXPECT_EQ (manager.getA69Frequency(), 440.0f);
    EXPECT_NEAR (manager.getTunedNoteNumber (61), 61.0, 1e-3);

    manager.readSCLUrl (scaleUrl);
    manager.setA69Frequency (415.0f);
    // One call undoes both the scale file and the A4 setting. The lookup is then compared exactly,
    // as it is for a new manager.
    manager.resetToDefaultTuning();
    EXPECT_FALSE (manager.isCustomTuningActive());
    EXPECT_TRUE (manager.getSclUrl().isEmpty());
    EXPECT_EQ (manager.getA69Frequency(), 440.0f);
    EXPECT_EQ (manager.getTunedNoteNumber (67), 67.0f);
}

TEST_F (TuningManager, TheReportedA4AndTheCustomFlagAreWhatPlays)
{
    VLTuningManager manager (noLibrary);
    const auto scaleUrl = writeFile ("ji.scl", justIntonationScale);
    // An empty map with reference note 69 at 415 Hz, so the scale runs over the keys without gaps.
    const auto mappingAt415 = writeFile ("415.kbm", "0\n0\n127\n60\n69\n415.0\n0\n");

    // Compares the reported A4 with what the lookup plays, as a distance in semitones, and with
    // the table's entry for note 69, then checks the flag. It is called after each change because
    // every step could leave one of the three behind.
    const auto expectTrue = [&manager] (const char* step, bool custom)
    {
        // The lookup interpolates between points 4.3 Hz apart: near 50 Hz that is worth 1.4 cents.
        EXPECT_NEAR (12.0 * std::log2 (manager.getA69Frequency() / frequencyOfNoteNumber (manager.getTunedNoteNumber (69))), 0.0, 0.02)
            << step;
        EXPECT_NEAR (manager.getA69Frequency(), manager.getTuningTable().getFrequency (69), 1e-3) << step;
        EXPECT_EQ (manager.isCustomTuningActive(), custom) << step;
    };

    manager.setA69Frequency (432.0f);
    expectTrue ("A4 remapped", true);
    manager.readKBMFile (mappingAt415);
    EXPECT_NEAR (manager.getA69Frequency(), 415.0f, 1e-3);
    expectTrue ("a mapping read after it", true);
    // The mapping fixes note 69, so a new scale moves the notes around it while A4 stays at 415
    // Hz.
    manager.readSCLUrl (scaleUrl);
    expectTrue ("a scale over the mapping", true);
    manager.resetKeyboardMapping();
    // Without the mapping, middle C is the fixed point again and A4 follows from the scale: 261.63
    // x 5/3 is about 436.04 Hz, not 440.
    EXPECT_NEAR (manager.getA69Frequency(), 261.62556530059874 * 5.0 / 3.0, 1e-3);    // the scale's major sixth
    expectTrue ("the scale alone", true);
    manager.resetScale();
    // Exactly 440, since with both parts at their defaults the value is not taken from
    // interpolation.
    EXPECT_EQ (manager.getA69Frequency(), 440.0f);
    expectTrue ("both reset", false);
    EXPECT_EQ (manager.getTunedNoteNumber (61), 61.0f);

    // A remap to 440 Hz over the default scale, then the scale reset: equal temperament again.
    manager.readSCLUrl (scaleUrl);
    // The mapping now fixes note 69 at 440 Hz, and resetting the scale does not remove it. Over
    // the default scale it retunes nothing, so the flag has to follow the resulting pitches and
    // not whether a mapping was set.
    manager.setA69Frequency (440.0f);
    manager.resetScale();
    expectTrue ("440 Hz over the default scale", false);

    // One range for every entry: its ends are taken, what lies beyond is not.
    for (const auto& [frequency, taken] : { std::pair { 49.0f, false }, { 50.0f, true }, { 1000.0f, true }, { 1001.0f, false },
                                           { 1400.0f, false }, { 12000.0f, false } })
    {
        EXPECT_EQ (VLTuningManager::isA69FrequencyInRange (frequency), taken) << frequency;
        // Starts each frequency from the default, so a refused one must leave 440 and not the
        // value accepted before it.
        manager.resetToDefaultTuning();
        manager.setA69Frequency (frequency);
        EXPECT_EQ (manager.getA69Frequency(), taken ? frequency : 440.0f) << frequency;
        expectTrue ("a remap", taken);
    }
}

TEST_F (TuningManager, AFailedReadKeepsTheWholeTuningAsItWas)
{
    struct Case
    {
        // Chooses the reader to call and the file extension to write.
        bool scale;                 // else a keyboard mapping
        const char* text;
        std::string message;
    };

    // The cases fail at different points. Some texts are refused at a single line, others only by
    // their note count. The mapping with reference note 61 has no bad line: 61 - 60 = 1 points at
    // the second key, which is an x, so the reference has no scale degree to tune.
    const Case cases[] = {
        { true, "desc\n 0\n", "Invalid SCL note count." },
        { true, "desc\n 3\n 9/8\n 2/1\n", "Read fewer notes than count in file. Count = 3 notes. Array size = 2" },
        { true, "desc\n 2\n 0/1\n 2/1\n", "Invalid tone in SCL file.Line 3. Line is ' 0/1'." },
        { true, "desc\n 2\n abc\n 2/1\n", "Invalid tone in SCL file.Line 3. Line is ' abc'." },
        { true, "desc\n 2\n -3/2\n 2/1\n", "Invalid tone in SCL file.Line 3. Line is ' -3/2'." },
        { false, "0\n0\n127\n-60\n", "Invalid line 4. line='-60'. Bad character is '-/45'" },
        { false, "0\n0\n127\n60\n69\n0\n0\n", "Invalid line 6. line='0'. The reference frequency must be a number above 0 Hz." },
        { false, "12\n0\n127\n60\n61\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n",
          "Keyboard mapping is tuning an unmapped key. Your tuning mapping is mapping key 61 as the tuning constant note, "
          "but that is scale note 1 given your scale root of 60 which your mapping does not assign. "
          "Please set your tuning constant note to a mapped key." },
        { false, "1\n0\n127\n60\n60\n261.6\n0\n2000\n",
          "Invalid line 8. line='2000'. Scale degree 2000 is above the largest supported degree, 1024." },
    };

    VLTuningManager manager (noLibrary);
    const auto scaleUrl = writeFile ("ji.scl", justIntonationScale);
    const auto mappingUrl = writeFile ("white.kbm", whiteKeysMapping);
    // Both parts are loaded before the failures, so the loss of either one would show.
    manager.readSCLUrl (scaleUrl);
    manager.readKBMFile (mappingUrl);

    const auto notesBefore = tunedNotes (manager);
    const auto ratiosBefore = manager.getTuningTable().getRatios();
    const auto scaleTextBefore = manager.getScale().rawText;
    const auto mappingTextBefore = manager.getKeyMapping().rawText;

    // Looks at everything a read can change: pitches, ratios, both texts, both URLs and the flag.
    // A reader that stored its new text or URL before building the table would be caught here,
    // even with the old pitches still in place.
    auto expectUnchanged = [&] (const std::string& what)
    {
        EXPECT_EQ (tunedNotes (manager), notesBefore) << what;
        EXPECT_EQ (manager.getTuningTable().getRatios(), ratiosBefore) << what;
        EXPECT_EQ (manager.getScale().rawText, scaleTextBefore) << what;
        EXPECT_EQ (manager.getKeyMapping().rawText, mappingTextBefore) << what;
        EXPECT_EQ (manager.getSclUrl(), scaleUrl) << what;
        EXPECT_EQ (manager.getKbmUrl(), mappingUrl) << what;
        EXPECT_TRUE (manager.isCustomTuningActive()) << what;
    };

    for (const auto& c : cases)
    {
        // The expected message is the same for each ending. The messages quote the offending line,
        // so a carriage return left at its end would make them differ.
        for (const char* ending : { "\n", "\r\n", "\r" })
        {
            const auto text = juce::String (c.text).replace ("\n", ending);
            const auto url = writeFile (c.scale ? "bad.scl" : "bad.kbm", text);

            try
            {
                if (c.scale)
                    manager.readSCLUrl (url);
                else
                    manager.readKBMFile (url);

                // Accepted text ends up here; the state is still compared afterwards, which shows
                // what the read has changed.
                ADD_FAILURE() << c.text << " was accepted";
            }
            catch (const TuningError& error)
            {
                EXPECT_EQ (error.getMessage(), c.message);
            }

            expectUnchanged (c.text);
        }
    }

    // The URL is a valid local one, but no file was written for it. The same exception type is
    // expected as for bad text, so callers need to catch just one.
    const juce::URL missing (folder.getChildFile ("missing.scl"));
    EXPECT_THROW (manager.readSCLUrl (missing), TuningError);
    EXPECT_THROW (manager.readKBMFile (missing), TuningError);
    expectUnchanged ("a missing file");
}

// Tuning files come from presets and host state: a FIFO, an endless device or a URL off
// this machine is never opened, and a scale so extreme that notes would sound at infinite
// or 0 Hz is refused by the table. Each throws its reason; the tuning stays as it was.
TEST_F (TuningManager, UnreadableSourcesAndUnplayableTablesAreRefusedAndKeepTheTuning)
{
    const auto fifo = folder.getChildFile ("pipe.scl");
    // Opening a FIFO for reading waits until something opens it for writing, so a reader that did
    // not check the file type first would hang this test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile ("zero.kbm");
    // The device is reached through a link, so the check must follow links. The expected message
    // names the link's path and not its target.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    // One step of 100000000 cents is more than 83000 octaves. Such factors lie far beyond the
    // range of a double, so notes below the root come out at 0 Hz. Note -256 is the one reported
    // because it is the lowest in the table.
    const auto hugeSteps = writeFile ("huge.scl", "desc\n 1\n 100000000.0\n");

    struct Case { bool scale; juce::URL url; std::string message; };
    // The remote URL needs no server, as it is refused for not being a local file.
    const Case cases[] = {
        { true, juce::URL (fifo), "Unable to read the tuning file: cannot read " + fifo.getFullPathName().toStdString() + ": not a regular file." },
        { false, juce::URL (device), "Unable to read the tuning file: cannot read " + device.getFullPathName().toStdString() + ": not a regular file." },
        { true, juce::URL ("http://127.0.0.1:9/x.scl"), "Unable to read the tuning file http://127.0.0.1:9/x.scl: it is not a local file." },
        { true, hugeSteps, "Unable to tune MIDI note -256: the scale and mapping give it no frequency." },
    };

    VLTuningManager manager (noLibrary);
    const auto scaleUrl = writeFile ("ji.scl", justIntonationScale);
    manager.readSCLUrl (scaleUrl);
    const auto ratiosBefore = manager.getTuningTable().getRatios();

    for (const auto& c : cases)
    {
        // Adds the case's message to failures inside the loop, which would otherwise not say which
        // source they belong to.
        SCOPED_TRACE (c.message);

        try
        {
            if (c.scale)
                manager.readSCLUrl (c.url);
            else
                manager.readKBMFile (c.url);

            ADD_FAILURE() << "accepted";
        }
        catch (const TuningError& error)
        {
            EXPECT_EQ (error.getMessage(), c.message);
        }

        EXPECT_EQ (manager.getTuningTable().getRatios(), ratiosBefore);
        EXPECT_EQ (manager.getSclUrl(), scaleUrl);

        // The unchanged table must itself be playable: no ratio may be zero, infinite or NaN.
        for (const auto ratio : manager.getTuningTable().getRatios())
            ASSERT_TRUE (std::isfinite (ratio) && ratio > 0.0);
    }
}

TEST_F (TuningManager, RunningMtsMasterOverridesTheTableUntilTheClientIsSwitchedOff)
{
    vltest::FakeMtsMaster master;
    VLMtsEspLibrary library (vltest::FakeMtsMaster::getLibraryPath());
    // Taken before the manager exists, so that its own registration can be seen as a difference of
    // one.
    const auto clientsBefore = master.getClientCount();

    {
        VLTuningManager manager (library);
        // A4 is moved so that the table and the master give different pitches, about 68.68 and
        // 69.3 for note 69, and the source of an answer can be told.
        manager.setA69Frequency (432.0f);
        EXPECT_EQ (master.getClientCount(), clientsBefore + 1);

        const auto tableNote = manager.getTunedNoteNumber (69);
        EXPECT_NEAR (tableNote, noteNumberOfFrequency (432.0), 1e-4);     // no master yet

        const auto raised = vltest::FakeMtsMaster::equalTemperamentShiftedBy (0.3);
        master.setTuningTable (raised.data());
        master.setMasterRunning (true);

        // The master's shift applies to the plain note number. Added to the 432 Hz table it would
        // give about 68.98 for note 69.
        for (int note : { 0, 60, 69, 127 })
            EXPECT_NEAR (manager.getTunedNoteNumber (note), note + 0.3, 1e-5) << note;

        // The shift is looked up as for note 69 but added to the full number, giving 197.3.
        // Neighbouring floats near 197 are about 0.000015 apart, so the tolerance is wider here.
        EXPECT_NEAR (manager.getTunedNoteNumber (69 + 128), 69 + 128 + 0.3, 1e-4);    // by its low seven bits

        // Switching off also ends the registration, not just the use of the master. The table was
        // kept meanwhile, so its note comes back exactly.
        manager.setMtsClientEnabled (false);
        EXPECT_FALSE (manager.isMtsClientEnabled());
        EXPECT_FALSE (manager.hasMtsClient());
        EXPECT_EQ (master.getClientCount(), clientsBefore);
        EXPECT_EQ (manager.getTunedNoteNumber (69), tableNote);

        manager.setMtsClientEnabled (true);
        EXPECT_EQ (master.getClientCount(), clientsBefore + 1);
        // The master is still running, so its table applies again as soon as the client returns.
        EXPECT_NEAR (manager.getTunedNoteNumber (69), 69.3, 1e-5);

        master.setMasterRunning (false);
        // A master that stops hands back to the table without any call to the manager.
        EXPECT_EQ (manager.getTunedNoteNumber (69), tableNote);

        manager.setMtsClientEnabled (true);     // no change: still one registration
        EXPECT_EQ (master.getClientCount(), clientsBefore + 1);
    }

    // The manager went out of scope with its client enabled, so its destruction has to end the
    // registration.
    EXPECT_EQ (master.getClientCount(), clientsBefore);
}

// The audio thread skips its note-by-note questions while the tuning says it is standard,
// so it may say so only while every note's pitch is its own number.
TEST_F (TuningManager, IsStandardOnlyWhileEveryNoteKeepsItsOwnPitch)
{
    vltest::FakeMtsMaster master;
    VLMtsEspLibrary library (vltest::FakeMtsMaster::getLibraryPath());
    VLTuningManager manager (library);

    // The pitches are checked only when the manager claims to be standard, as a wrong claim would
    // make the audio thread skip a retuning. A "no" is compared with the expected value and
    // nothing more.
    const auto expectStandard = [&] (bool expected, const char* state)
    {
        EXPECT_EQ (manager.isStandardTuning(), expected) << state;

        if (manager.isStandardTuning())
        {
            for (int note = -300; note < 300; ++note)
                ASSERT_EQ (manager.getTunedNoteNumber (note), (float) note) << state << ", note " << note;
        }
    };

    // The client is registered here already, and without a running master that does not count as a
    // retuning.
    expectStandard (true, "fresh");

    manager.setA69Frequency (432.0f);
    expectStandard (false, "A4 at 432 Hz");

    manager.resetToDefaultTuning();
    expectStandard (true, "reset");

    manager.readSCLUrl (writeFile ("ji.scl", justIntonationScale));
    expectStandard (false, "scale file");

    // Clears the scale first, so the running master is the only reason left for the next answer to
    // be false.
    manager.resetToDefaultTuning();
    const auto raised = vltest::FakeMtsMaster::equalTemperamentShiftedBy (0.3);
    master.setTuningTable (raised.data());
    master.setMasterRunning (true);
    expectStandard (false, "running master");

    manager.setMtsClientEnabled (false);
    // The master still runs, but with the client off it no longer affects the notes.
    expectStandard (true, "client switched off");

    manager.setMtsClientEnabled (true);
    master.setMasterRunning (false);
    expectStandard (true, "master stopped");
}

// The audio thread asks while the message thread swaps tables and switches the client:
// every answer belongs to one whole tuning (ThreadSanitizer checks the hand-over).
TEST_F (TuningManager, LookupsDuringChangesSeeOneWholeTuning)
{
    vltest::FakeMtsMaster master;
    VLMtsEspLibrary library (vltest::FakeMtsMaster::getLibraryPath());
    const auto raised = vltest::FakeMtsMaster::equalTemperamentShiftedBy (0.5);
    master.setTuningTable (raised.data());
    master.setMasterRunning (true);

    VLTuningManager manager (library);
    const auto scaleUrl = writeFile ("ji.scl", justIntonationScale);

    // Note 67 in each tuning the changes below go through.
    manager.readSCLUrl (scaleUrl);
    // With the client on, the running master would hide the table, so it is switched off while the
    // two table values are taken.
    manager.setMtsClientEnabled (false);
    const float justFifth = manager.getTunedNoteNumber (67);
    manager.setA69Frequency (432.0f);
    const float justFifthAt432 = manager.getTunedNoteNumber (67);
    // Plain 67, the master's 67.5, the pure fifth at about 67.02, and the same fifth with A4 at
    // 432 Hz: 432 x 9/10 = 388.8 Hz, or about 66.86. The values lie far enough apart that a mix of
    // two tunings would most likely match none of them.
    const float expected[] = { 67.0f, 67.5f, justFifth, justFifthAt432 };
    manager.resetToDefaultTuning();

    std::atomic<bool> stop { false };
    std::atomic<int> unexpected { 0 }, lookups { 0 };

    // Plays the part of the audio thread. Mismatches are only counted here and checked after the
    // thread has ended.
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            const auto value = manager.getTunedNoteNumber (67);

            // An exact comparison works because the expected values came from the same lookup, so
            // the same tuning gives the same float.
            if (std::find (std::begin (expected), std::end (expected), value) == std::end (expected))
                ++unexpected;

            ++lookups;
        }
    });

    // After each change the loop waits for two more finished lookups. The first may have begun
    // before the change, but the second began after it, so each round's final state is really
    // looked up.
    for (int change = 0; change < 400; ++change)
    {
        switch (change % 4)
        {
            case 0: manager.setMtsClientEnabled (true); break;
            // With the client off, the default table answers with 67 until the scale is read, so
            // that value is expected in between.
            case 1: manager.setMtsClientEnabled (false); manager.readSCLUrl (scaleUrl); break;
            // Goes on top of the scale from the step before, which gives the fourth expected
            // value.
            case 2: manager.setA69Frequency (432.0f); break;
            default: manager.resetToDefaultTuning(); break;
        }

        // Give the reader a look at each state.
        for (const auto seen = lookups.load(); lookups.load() < seen + 2 && ! stop.load();)
            std::this_thread::yield();
    }

    // Must come before the join, because the reader's loop ends only on this flag.
    stop = true;
    audio.join();
    EXPECT_EQ (unexpected.load(), 0);
    EXPECT_GT (lookups.load(), 800);
}
