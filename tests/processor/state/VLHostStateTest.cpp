// A plug-in instance's state as a host keeps it: saved, handed to a fresh instance, held
// through the start-up deferral, and found again when the library has moved.

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"
#include "../library/VLTestArchives.h"

#include "../VLManualClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using vltest::ManualClock;

// The file names are relative and have to match those that writeBundle() creates. The one sample
// covers all notes from 0 to 127, so whichever note is played finds a sound.
const char* const tunedPresetText =
    "<Vellichordium tuningSclFile='quarter.scl' tuningKbmFile='map.kbm'><groups><group>"
    "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
    "</group></groups><ui><tab><labeled-knob label='Cutoff' value='0.25'/></tab></ui></Vellichordium>";

juce::MemoryBlock bytesOf (const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// The smallest state the tests need. The marker turns up as a property of the parameter tree once
// the state is applied, which tells the tests which state got through.
juce::MemoryBlock stateWithMarker (const juce::String& marker)
{
    juce::XmlElement state ("Vellichordium");
    state.setAttribute ("marker", marker);
    state.createNewChildElement ("groups");
    return bytesOf (state);
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Each test builds instances over one temporary library folder and one database. A test sets or
// loads a state, pumps messages until the load has settled and then looks at the file manager, the
// log or the sound. The clock of an instance moves when a test changes it, so the start-up
// deferral can be stepped through exactly.
class HostState : public ::testing::Test
{
protected:
    struct Instance
    {
        // Declared before the processor, which reads it through the function from make(): members
        // are destroyed in reverse order, so the clock outlives its reader.
        ManualClock clock;
        std::unique_ptr<VLAudioProcessor> processor;

        VLFileManager& fileManager() { return processor->fileManager; }

        void set (const juce::MemoryBlock& state) { processor->setStateInformation (state.getData(), (int) state.getSize()); }

        juce::MemoryBlock get()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return block;
        }
    };

    void TearDown() override
    {
        // The product's temp folder is shared with whatever else uses it, so folders that were
        // there before the test stay.
        for (const auto& folder : getProductTempFolder().findChildFiles (juce::File::findDirectories, false, "temp_*"))
            if (! tempFoldersBefore.contains (folder))
                folder.deleteRecursively();
    }

    /** A new instance using the test's library folder and database; pastDeferral moves its clock beyond the deferral. */
    std::unique_ptr<Instance> makeInstance (bool pastDeferral)
    {
        // Held by pointer so that the clock keeps its address when the instance is handed to the
        // caller.
        auto instance = std::make_unique<Instance>();
        instance->processor = std::make_unique<VLAudioProcessor> (instance->clock.make());
        // The file manager gets a plain pointer, so the database must outlive the instance; the
        // fixture's member does, as the instances are locals of the tests.
        instance->fileManager().database = &database;
        instance->fileManager().sampleLibraryFolder = library;

        // The deferral still holds at 499 and is over at 501, as the deferral test below steps
        // through.
        if (pastDeferral)
            instance->clock.now += 501;

        return instance;
    }

    /** A library bundle holding a preset over one generated sample, with a scale and a keyboard mapping. */
    juce::File writeBundle (const juce::File& bundle, const juce::String& presetText = tunedPresetText)
    {
        bundle.createDirectory();
        vltest::AudioFileSpec spec;
        spec.frames = 44100;
        // EXPECT, not ASSERT, because a function that returns a value cannot use the latter.
        EXPECT_TRUE (vltest::writeAudioFile (bundle.getChildFile ("tone.wav"), spec));
        // A scale of one step of 50 cents and a mapping that starts the scale at note 60 and puts
        // note 69 at 415 Hz. Both differ from standard tuning, so a state that lost either file
        // would give other note numbers.
        bundle.getChildFile ("quarter.scl").replaceWithText ("! quarter.scl\nQuarter tones\n 1\n!\n 50.0\n");
        bundle.getChildFile ("map.kbm").replaceWithText ("0\n0\n127\n60\n69\n415.0\n0\n");

        const auto preset = bundle.getChildFile ("Piano.vlpreset");
        preset.replaceWithText (presetText);
        return preset;
    }

    static bool waitUntilSettled (Instance& instance)
    {
        auto& fileManager = instance.fileManager();
        // All three conditions must hold at the same moment. Messages are pumped while waiting,
        // since this is the message thread and work posted to it could not run otherwise; after 20
        // seconds the wait gives up.
        return vltest::pumpMessagesUntil ([&] { return fileManager.isLoadSettled() && ! fileManager.getProgress().loading
                                                       && fileManager.getProgress().status == VLLoadingProgress::statusComplete; },
                                          20000);
    }

    static void loadPreset (Instance& instance, const juce::File& preset, const juce::File& libraryFolder)
    {
        ASSERT_TRUE (instance.fileManager().loadPresetFromUrl (juce::URL (preset), juce::URL (libraryFolder), {}, false,
                                                               VLLoadingProgress::originUser).succeeded);
        ASSERT_TRUE (waitUntilSettled (instance));
    }

    /** A note held for a few blocks: what the instance plays. */
    static juce::AudioBuffer<float> render (Instance& instance)
    {
        instance.processor->prepareToPlay (44100.0, 256);
        // Eight blocks of 256 give 2048 samples. The note starts 17 samples into the first block
        // and gets no note-off, so it is still held at the end.
        juce::AudioBuffer<float> out (2, 256 * 8);

        for (int block = 0; block < 8; ++block)
        {
            // Sized for every output of the processor, though just the first two channels are
            // kept.
            juce::AudioBuffer<float> buffer (instance.processor->getTotalNumOutputChannels(), 256);
            buffer.clear();
            juce::MidiBuffer midi;

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 17);

            instance.processor->processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                out.copyFrom (channel, block * 256, buffer, channel, 0, 256);
        }

        return out;
    }

    // The order counts: the library folder is taken from temp and the database uses both, so temp
    // is built first and destroyed last. The list of temp folders is taken before the test body
    // runs.
    vltest::ScopedTempFolder temp;
    juce::File library { temp.getChildFile ("Library") };
    VLDatabase database { [this] { return library; }, temp.getChildFile ("SampleLibrary.db") };
    juce::Array<juce::File> tempFoldersBefore = getProductTempFolder().findChildFiles (juce::File::findDirectories, false, "temp_*");
};

//==============================================================================
TEST_F (HostState, AFreshInstanceGivenTheStateOfALoadedPresetIsTheSameInstrumentAndSoundsTheSame)
{
    const auto bundle = library.getChildFile ("My Library.vlbundle");
    const auto preset = writeBundle (bundle);
    const auto mapping = bundle.getChildFile ("map.kbm");

    struct Case
    {
        const char* tuning;
        std::function<void (VLTuningManager&)> change;
        // False where the restored instance may report another reference pitch than the first one,
        // though it sounds the same.
        bool sameReferencePitch;
    };

    const Case cases[] =
    {
        { "the preset's scale and mapping files", [] (VLTuningManager&) {}, true },
        { "a reference pitch", [] (VLTuningManager& t) { t.setA69Frequency (432.0f); }, true },
        // The pitch is stale once a mapping has been read: the mapping is what sounds.
        { "a mapping read after a reference pitch",
          [mapping] (VLTuningManager& t) { t.setA69Frequency (432.0f); t.readKBMFile (juce::URL (mapping)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tuning);
        auto first = makeInstance (true);
        loadPreset (*first, preset, bundle);
        // The tuning, velocity and MPE changes come after the load so that it cannot overwrite
        // them.
        c.change (first->processor->tuningManager);
        first->processor->velocityPreprocessor.outLow = 12;
        first->processor->velocityPreprocessor.drive = -0.25f;
        first->processor->setMpeTimbreMax (0.5f);
        first->processor->setMpePressureSensitivity (30.0f);

        const auto saved = first->get();
        const auto savedXml = xmlOf (saved);
        ASSERT_NE (savedXml, nullptr);

        // Paths inside the library folder are saved relative to it.
        EXPECT_EQ (savedXml->getStringAttribute ("_presetName"), "Piano");
        EXPECT_EQ (savedXml->getStringAttribute ("_samplePath"), "{instrumentLibraryRoot}/My Library.vlbundle");
        EXPECT_EQ (savedXml->getStringAttribute ("_libraryUrl"), "file://{instrumentLibraryRoot}/My Library.vlbundle/Piano.vlpreset");
        EXPECT_EQ (savedXml->getStringAttribute ("_libraryCanonicalUrl"), "file://{instrumentLibraryRoot}/My Library.vlbundle");
        EXPECT_EQ (savedXml->getStringAttribute ("_libraryBookmark"), "0.");
        EXPECT_EQ (savedXml->getStringAttribute ("_tuningSclFile"), bundle.getChildFile ("quarter.scl").getFullPathName());

        // The preset as written to disk or shown as text keeps none of it.
        const auto presetText = first->fileManager().createStateXmlText (false);
        EXPECT_TRUE (presetText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // The names of the attributes kept for the host begin with an underscore, so one search
        // for a blank and an underscore covers them.
        EXPECT_FALSE (presetText.contains (" _"));
        EXPECT_TRUE (presetText.contains ("tuningSclFile=\"quarter.scl\""));

        auto second = makeInstance (true);
        second->set (saved);
        ASSERT_TRUE (waitUntilSettled (*second));

        auto& original = *first->processor;
        auto& restored = *second->processor;
        EXPECT_EQ (second->fileManager().presetName.toString(), "Piano");
        EXPECT_EQ (restored.tuningManager.getSclUrl(), original.tuningManager.getSclUrl());
        EXPECT_EQ (restored.tuningManager.getKbmUrl(), original.tuningManager.getKbmUrl());
        EXPECT_EQ (restored.velocityPreprocessor.outLow.load(), 12);
        EXPECT_FLOAT_EQ (restored.velocityPreprocessor.drive.load(), -0.25f);
        EXPECT_FLOAT_EQ (restored.getMpeTimbreMax(), 0.5f);
        EXPECT_FLOAT_EQ (restored.getMpePressureSensitivity(), 30.0f);
        EXPECT_FALSE (second->fileManager().getProgress().libraryMissing);

        for (int note = 0; note < 128; ++note)
            ASSERT_EQ (restored.tuningManager.getTunedNoteNumber (note), original.tuningManager.getTunedNoteNumber (note)) << note;

        // The same tree and attributes: the second instance saves what the first did.
        const auto resaved = xmlOf (second->get());
        ASSERT_NE (resaved, nullptr);

        // In the case with the stale pitch the attribute is taken out of both trees, so that
        // everything else can still be compared.
        if (c.sameReferencePitch)
            EXPECT_FLOAT_EQ (restored.tuningManager.getA69Frequency(), original.tuningManager.getA69Frequency());
        else
            for (auto* xml : { savedXml.get(), resaved.get() })
                xml->removeAttribute ("_tuningA69Frequency");

        // False means that the order of the attributes counts too.
        EXPECT_TRUE (resaved->isEquivalentTo (savedXml.get(), false))
            << savedXml->toString().toStdString() << "\n---\n" << resaved->toString().toStdString();

        const auto a = render (*first);
        const auto b = render (*second);
        // Two silent buffers would also be equal, so the first has to carry a signal.
        EXPECT_GT (a.getMagnitude (0, 0, a.getNumSamples()), 0.01f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }
}

TEST_F (HostState, ALibraryIdInTheStateThatNamesAnotherLibraryIsIgnoredAndThatLibraryKeepsItsRows)
{
    const auto bundle = library.getChildFile ("Keys.vlbundle");
    const auto preset = writeBundle (bundle);

    // Another library, with a favourite among its presets.
    const auto other = library.getChildFile ("Other.vlbundle");
    ASSERT_TRUE (other.createDirectory().wasOk());
    juce::String name ("Other"), productId;
    const auto otherId = database.addOrUpdateSampleLibrary (other, name, productId, {});
    ASSERT_GE (otherId, 0);
    const juce::URL stringsUrl (other.getChildFile ("Strings.vlpreset"));
    // A preset just added is no favourite, so one toggle makes it one.
    database.togglePresetFavorite (database.addOrUpdatePreset ("Strings", stringsUrl, otherId, {}, {}));
    database.addOrUpdatePreset ("Brass", juce::URL (other.getChildFile ("Brass.vlpreset")), otherId, {}, {});

    auto first = makeInstance (true);
    loadPreset (*first, preset, bundle);
    auto state = xmlOf (first->get());
    ASSERT_NE (state, nullptr);
    // The rest of the state is right; just the id points at the other library. Going by it would
    // file the restored preset under that library and could disturb the rows it has.
    state->setAttribute ("_sampleLibraryId", otherId);

    vltest::LogCapture log;
    auto second = makeInstance (true);
    second->set (bytesOf (*state));
    ASSERT_TRUE (waitUntilSettled (*second));

    EXPECT_NE (second->fileManager().sampleLibraryId, otherId);
    EXPECT_EQ (log.count ("Ignored the library id " + juce::String (otherId) + " of " + juce::URL (bundle).toString (false)
                          + ": it names another library."), 1);

    juce::StringArray otherRows;

    for (const auto& row : database.getPresetsOfSampleLibrary (otherId))
        otherRows.add (row.name);

    // Sorted here so that the check does not depend on the order in which the database returns its
    // rows.
    otherRows.sort (false);
    EXPECT_EQ (otherRows, juce::StringArray ({ "Brass", "Strings" }));
    EXPECT_TRUE (database.getPresetByFileUrl (stringsUrl).isFavorite);
    EXPECT_NE (database.getPresetByFileUrl (juce::URL (preset)).sampleLibraryId, otherId);
}

TEST_F (HostState, AStateReceivedDuringTheDeferralIsHeldAndAppliedOnceAfterIt)
{
    auto instance = makeInstance (false);
    auto& fileManager = instance->fileManager();
    vltest::LogCapture log;

    instance->clock.now += 400;
    const auto state = stateWithMarker ("held");
    instance->set (state);
    EXPECT_EQ (log.count ("setStateInformation(): We are still in the embargo stage."), 1);

    // A host saving meanwhile keeps the state it gave, byte for byte, on any thread.
    EXPECT_EQ (instance->get(), state);
    juce::MemoryBlock fromHostThread;
    // The thread is joined at once, so the message thread is blocked during the save; the held
    // bytes must be returned without its help.
    std::thread ([&] { instance->processor->getStateInformation (fromHostThread); }).join();
    EXPECT_EQ (fromHostThread, state);

    // 499 on the clock: a tick inside the deferral must apply nothing. The tick is called by hand,
    // so the test does not wait for the real timer.
    instance->clock.now += 99;
    fileManager.timerCallback();
    vltest::pumpMessagesFor (20);
    EXPECT_FALSE (instance->processor->parameterTree.state.hasProperty ("marker"));

    // 501, past the deferral: the next tick applies the held state.
    instance->clock.now += 2;
    fileManager.timerCallback();
    vltest::pumpMessagesFor (20);
    EXPECT_EQ (instance->processor->parameterTree.state["marker"].toString(), "held");

    // Further ticks and direct calls find nothing left to apply, so the log line appears once in
    // all.
    for (int tick = 0; tick < 3; ++tick)
    {
        fileManager.timerCallback();
        fileManager.loadStateInformationAsNeeded();
    }

    vltest::pumpMessagesFor (20);
    EXPECT_EQ (log.count ("loadStateInformationAsNeeded() called and we are out of embargo period"), 1);

    // Applied, the state is the instrument's own again.
    const auto saved = xmlOf (instance->get());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("marker"), "held");
    // The given state had no such attribute, so it was written anew from the instrument instead of
    // being returned from the held bytes.
    EXPECT_TRUE (saved->hasAttribute ("_libraryBookmark"));
}

TEST_F (HostState, OfStatesReceivedDuringTheDeferralOnlyTheLastCounts)
{
    const juce::MemoryBlock garbage ("not a state at all", 18);

    struct Case
    {
        const char* what;
        std::vector<juce::MemoryBlock> states;
        const char* applied;            // nullptr: nothing
    };

    // The second case shows that unusable bytes also drop the usable state held before them:
    // nothing is applied, and the older one does not come back.
    const Case cases[] =
    {
        { "two states", { stateWithMarker ("first"), stateWithMarker ("second") }, "second" },
        { "a state, then unusable bytes", { stateWithMarker ("first"), garbage }, nullptr },
    };

    for (const auto& c : cases)
    {
        auto instance = makeInstance (false);
        vltest::LogCapture log;
        instance->clock.now += 300;

        for (const auto& state : c.states)
            instance->set (state);

        instance->clock.now += 300;
        instance->fileManager().timerCallback();
        vltest::pumpMessagesFor (20);

        const auto marker = instance->processor->parameterTree.state["marker"].toString();
        EXPECT_EQ (marker, c.applied != nullptr ? c.applied : "") << c.what;
        EXPECT_EQ (log.count ("loadStateInformationAsNeeded() called and we are out of embargo period"), c.applied != nullptr ? 1 : 0) << c.what;
    }
}

TEST_F (HostState, AStateArrivingAfterTheDeferralOnAHostThreadIsAppliedBeforeTheCallReturns)
{
    auto instance = makeInstance (true);
    const auto state = stateWithMarker ("late");

    // Given on a host thread, applied on the message thread while the host's thread waits;
    // what the host saves next is the applied instrument, no longer the bytes it gave.
    std::atomic<bool> returned { false };
    juce::MemoryBlock savedAfterwards;

    std::thread host ([&]
    {
        instance->set (state);
        instance->processor->getStateInformation (savedAfterwards);
        returned = true;
    });

    // Messages have to be pumped before the join: the host thread waits for the message thread, so
    // joining first would leave both waiting for each other.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return returned.load(); }, 10000));
    host.join();

    EXPECT_EQ (instance->processor->parameterTree.state["marker"].toString(), "late");
    // Different bytes show that the state was built from the instrument; the marker below shows
    // that it still carries what was given.
    EXPECT_NE (savedAfterwards, state);
    const auto saved = xmlOf (savedAfterwards);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("marker"), "late");
}

TEST_F (HostState, UnusableBytesAreLoggedAndLeaveThePresetThatPlays)
{
    const auto bundle = library.getChildFile ("My Library.vlbundle");
    const auto preset = writeBundle (bundle);
    auto instance = makeInstance (true);
    loadPreset (*instance, preset, bundle);

    // Taken before any attempt; each case is compared with this one copy, so a change made by an
    // earlier case would show as well.
    const auto before = instance->fileManager().createStateXml (true);
    auto good = stateWithMarker ("never");
    auto wrongMagic = good;
    // Damages one of the four bytes at the start; further down the highest byte of the length is
    // set to 0x7f, so that header claims more than two billion bytes.
    static_cast<char*> (wrongMagic.getData())[1] = 'X';
    auto hugeLength = good;
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0x7f;

    const std::pair<const char*, juce::MemoryBlock> cases[] =
    {
        { "garbage", juce::MemoryBlock ("\x01\x02garbage garbage", 17) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() - 12) },
        { "wrong magic", wrongMagic },
        { "huge claimed length over a cut text", juce::MemoryBlock (hugeLength.getData(), hugeLength.getSize() - 12) },
    };

    for (const auto& [what, bytes] : cases)
    {
        vltest::LogCapture log;
        instance->set (bytes);
        vltest::pumpMessagesFor (20);

        EXPECT_EQ (log.count ("setStateInformation(): Unable to get XML from binary data. Not storing the data or anything"), 1) << what;
        EXPECT_TRUE (instance->fileManager().createStateXml (true)->isEquivalentTo (before.get(), false)) << what;
        EXPECT_EQ (instance->processor->instrument.groups.size(), 1) << what;
    }
}

//==============================================================================
/** The state a host kept for a preset of a library: the preset's own XML and where it came from. */
juce::MemoryBlock libraryState (const juce::String& presetText, const juce::String& samplePath, const juce::String& libraryUrl,
                                const juce::String& canonicalUrl)
{
    // The preset text must parse, as the result is used unchecked. Four attributes of a host state
    // are added; there is no library id, bookmark or tuning path, so a restore has to manage
    // without them.
    auto state = juce::parseXML (presetText);
    state->setAttribute ("_presetName", "Piano");
    state->setAttribute ("_samplePath", samplePath);
    state->setAttribute ("_libraryUrl", libraryUrl);
    state->setAttribute ("_libraryCanonicalUrl", canonicalUrl);
    return bytesOf (*state);
}

TEST_F (HostState, AStateSavedOnWindowsFindsTheLibraryInThisMachinesLibraryFolder)
{
    // One folder further down than the library folder itself, so that the whole part below it has
    // to be carried over, not just the last name.
    const auto bundle = library.getChildFile ("Vendor/My Library.vlbundle");
    const auto preset = writeBundle (bundle);
    // The path has backslashes and a plain space, the URL slashes and %20: the two ways in which
    // the same folder appears in a state from that system.
    const auto windowsLibrary = juce::String ("C:\\Users\\someone\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries");
    const auto windowsLibraryUrl = juce::String ("file:///C:/Users/someone/AppData/Roaming/Hartwynne/Vellichordium/Sample%20Libraries");

    // The first case has the placeholder with a backslash mixed in; the second has full paths that
    // do not exist here, so the part after the library folder must be recognised and joined to
    // this machine's own.
    const std::pair<const char*, juce::MemoryBlock> cases[] =
    {
        { "relative to the library folder",
          libraryState (tunedPresetText, "{instrumentLibraryRoot}/Vendor\\My Library.vlbundle",
                        "file://{instrumentLibraryRoot}/Vendor/My Library.vlbundle/Piano.vlpreset",
                        "file://{instrumentLibraryRoot}/Vendor/My Library.vlbundle") },
        { "in the default library folder of a Windows user",
          libraryState (tunedPresetText, windowsLibrary + "\\Vendor\\My Library.vlbundle",
                        windowsLibraryUrl + "/Vendor/My%20Library.vlbundle/Piano.vlpreset",
                        windowsLibraryUrl + "/Vendor/My%20Library.vlbundle") },
    };

    for (const auto& [what, state] : cases)
    {
        SCOPED_TRACE (what);
        auto instance = makeInstance (true);
        instance->set (state);
        ASSERT_TRUE (waitUntilSettled (*instance));

        auto& fileManager = instance->fileManager();
        EXPECT_EQ (fileManager.samplePath, bundle);
        EXPECT_EQ (fileManager.presetFolder, bundle);
        EXPECT_EQ (fileManager.libraryUrl.getLocalFile(), preset);
        EXPECT_EQ (fileManager.libraryCanonicalUrl.getLocalFile(), bundle);
        EXPECT_FALSE (fileManager.getProgress().libraryMissing);
        EXPECT_EQ (fileManager.getProgress().loadedSamples.load(), 1);
        EXPECT_EQ (instance->processor->tuningManager.getSclUrl().getLocalFile(), bundle.getChildFile ("quarter.scl"));
    }
}

/** A library archive holding one folder "Strings" with a preset over one generated sample. */
juce::File writeLibraryArchive (const juce::File& archive, const juce::File& scratch)
{
    scratch.createDirectory();
    vltest::AudioFileSpec spec;
    spec.frames = 44100;
    EXPECT_TRUE (vltest::writeAudioFile (scratch.getChildFile ("tone.wav"), spec));
    scratch.getChildFile ("Piano.vlpreset").replaceWithText ("<Vellichordium><groups><group>"
                                                             "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
                                                             "</group></groups></Vellichordium>");
    juce::ZipFile::Builder builder;
    // The sample is stored uncompressed and the preset at the highest level, so unpacking meets
    // both kinds of entry.
    builder.addFile (scratch.getChildFile ("tone.wav"), 0, "Strings/tone.wav");
    builder.addFile (scratch.getChildFile ("Piano.vlpreset"), 9, "Strings/Piano.vlpreset");

    archive.getParentDirectory().createDirectory();
    // This stream appends to a file that exists, so the archive must not be there yet.
    juce::FileOutputStream out (archive);
    builder.writeToStream (out, nullptr);
    return archive;
}

TEST_F (HostState, ALibraryUsedFromItsArchiveIsUnpackedAgainOnceItsTemporaryFolderIsGone)
{
    const auto archive = writeLibraryArchive (temp.getChildFile ("Downloads/Strings.vllibrary"), temp.getChildFile ("scratch"));

    auto first = makeInstance (true);
    ASSERT_TRUE (first->fileManager().installLibraryArchive (juce::URL (archive), false, false, VLLoadingProgress::originUser).succeeded);
    ASSERT_TRUE (waitUntilSettled (*first));
    // The library plays from a temporary folder, while the canonical URL saved below names the
    // archive: that is what lets a later instance unpack it again.
    const auto unpacked = first->fileManager().samplePath;
    ASSERT_TRUE (unpacked.getFileName().startsWith ("temp_"));

    const auto saved = first->get();
    EXPECT_EQ (xmlOf (saved)->getStringAttribute ("_libraryCanonicalUrl"), juce::URL (archive).toString (false));
    // The first instance goes before its folder is deleted, so that nothing still uses the files
    // in it.
    first.reset();

    // The start-up clean-up of a later session removed the folder.
    ASSERT_TRUE (unpacked.deleteRecursively());

    struct Case
    {
        const char* what;
        bool archiveThere;
    };

    // The order matters: the second pass deletes the archive that the first one needs.
    for (const auto& c : { Case { "archive still there", true }, Case { "archive gone", false } })
    {
        SCOPED_TRACE (c.what);

        if (! c.archiveThere)
        {
            ASSERT_TRUE (archive.deleteFile());
        }

        auto second = makeInstance (true);
        vltest::LogCapture log;
        second->set (saved);
        ASSERT_TRUE (waitUntilSettled (*second));
        second->fileManager().timerCallback();          // the check of the loaded preset

        auto& fileManager = second->fileManager();
        EXPECT_EQ (fileManager.getProgress().libraryMissing, ! c.archiveThere);
        EXPECT_EQ (log.count ("[Missing Library] Modal displayed"), c.archiveThere ? 0 : 1);
        EXPECT_EQ (fileManager.presetName.toString(), "Piano");

        if (c.archiveThere)
        {
            const auto again = fileManager.samplePath;
            // The state names the old folder, so the paths in the file manager must be those of
            // the new one.
            EXPECT_NE (again, unpacked);
            EXPECT_TRUE (again.getFileName().startsWith ("temp_"));
            EXPECT_TRUE (again.getChildFile ("tone.wav").existsAsFile());
            EXPECT_EQ (fileManager.libraryUrl.getLocalFile(), again.getChildFile ("Piano.vlpreset"));
            EXPECT_EQ (fileManager.libraryCanonicalUrl.getLocalFile(), archive);
            // -1 means that no row was found; the new folder has to be on record in the database.
            EXPECT_NE (database.findTempDirectory (again.getFullPathName()).tempDirectoryId, -1);
            EXPECT_EQ (fileManager.getProgress().loadedSamples.load(), 1);
        }
        else
        {
            // The preset still loads, from where the state says, without its samples.
            EXPECT_EQ (fileManager.samplePath, unpacked);
            // The groups come from the preset text inside the state, which needs no file.
            EXPECT_EQ (second->processor->instrument.groups.size(), 1);
        }
    }
}

TEST_F (HostState, AMissingLibraryFolderIsLookedForAmongTheLibrariesOfTheSameName)
{
    const auto moved = library.getChildFile ("Moved/My Library.vlbundle");
    const auto movedPreset = writeBundle (moved);
    const auto other = library.getChildFile ("Other Library.vlbundle");
    writeBundle (other);

    // Just a path: nothing is created there, so the lookup has to go by the bundle's name.
    const auto gone = temp.getChildFile ("Old Disk/My Library.vlbundle");
    const auto state = libraryState (tunedPresetText, gone.getFullPathName(), juce::URL (gone.getChildFile ("Piano.vlpreset")).toString (false),
                                     juce::URL (gone).toString (false));

    struct Case
    {
        const char* what;
        juce::File known;           // the library the database knows
        juce::File playing;         // the library the instance plays before the state arrives
        bool found;
    };

    // In the second case the known library has another name and is even playing, and still must
    // not be taken as a substitute.
    const Case cases[] =
    {
        { "the database knows it in its new folder", moved, {}, true },
        { "only another library is known and plays", other, other, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A database of its own for each case, since a library known from the first one would be
        // found in the second.
        VLDatabase caseDatabase { [this] { return library; }, temp.getChildFile (juce::String (c.what) + ".db") };
        juce::String name = c.known.getFileNameWithoutExtension(), productId;
        ASSERT_GE (caseDatabase.addOrUpdateSampleLibrary (c.known, name, productId, {}), 0);

        auto instance = makeInstance (true);
        instance->fileManager().database = &caseDatabase;

        if (c.playing != juce::File())
            loadPreset (*instance, c.playing.getChildFile ("Piano.vlpreset"), c.playing);

        instance->set (state);
        ASSERT_TRUE (waitUntilSettled (*instance));

        auto& fileManager = instance->fileManager();
        EXPECT_EQ (fileManager.getProgress().libraryMissing, ! c.found);
        // Without a match the path from the state stays as it was, and the library is reported as
        // missing.
        EXPECT_EQ (fileManager.samplePath, c.found ? moved : gone);
        EXPECT_EQ (fileManager.libraryUrl.getLocalFile(), c.found ? movedPreset : gone.getChildFile ("Piano.vlpreset"));
        EXPECT_EQ (fileManager.libraryCanonicalUrl.getLocalFile(), gone);      // the name it is known under stays
        EXPECT_EQ (fileManager.getProgress().loadedSamples.load(), c.found ? 1 : 0);
        instance.reset();
    }
}

TEST_F (HostState, AHostThreadSavingWhileTheMessageThreadChangesThePresetGetsWholeStates)
{
    const auto bundle = library.getChildFile ("My Library.vlbundle");
    const auto preset = writeBundle (bundle);
    auto instance = makeInstance (true);
    auto& processor = *instance->processor;

    std::atomic<bool> done { false };
    // The host thread just counts; the checks are made on the test's own thread at the end.
    std::atomic<int> saves { 0 }, broken { 0 };

    std::thread host ([&]
    {
        while (! done)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto xml = xmlOf (block);

            // What makes a state whole here: it decodes, has the right root and carries an
            // attribute that the host state adds.
            if (xml == nullptr || ! xml->hasTagName ("Vellichordium") || ! xml->hasAttribute ("_presetName"))
                ++broken;

            ++saves;
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        instance->fileManager().loadPresetFromUrl (juce::URL (preset), juce::URL (bundle), {}, false, VLLoadingProgress::originUser);
        // Two values from different places, the tree and a curve, both carry the round number, so
        // the last state can be checked for each.
        processor.parameterTree.state.setProperty ("round", round, nullptr);
        processor.velocityPreprocessor.outLow = round;
        // Refreshes the copy for host threads by hand, without waiting for its timer.
        instance->fileManager().getHostStateSnapshot().timerCallback();
        vltest::pumpMessagesFor (2);
    }

    ASSERT_TRUE (waitUntilSettled (*instance));
    // Once more after the load has settled, so that the copy holds its result.
    instance->fileManager().getHostStateSnapshot().timerCallback();
    // Gives the two threads time to overlap: more than 20 saves or 5 seconds, whichever comes
    // first.
    vltest::pumpMessagesUntil ([&] { return saves > 20; }, 5000);

    // Once the message thread has refreshed its copy, the host thread sees the last change.
    juce::MemoryBlock last;
    std::thread ([&] { processor.getStateInformation (last); }).join();
    done = true;
    host.join();

    EXPECT_EQ (broken.load(), 0);
    const auto xml = xmlOf (last);
    ASSERT_NE (xml, nullptr);
    // Twenty rounds count from 0, so the last is 19.
    EXPECT_EQ (xml->getIntAttribute ("round"), 19);
    EXPECT_EQ (xml->getIntAttribute ("_velocityPreprocessorOutLow"), 19);
    EXPECT_EQ (xml->getStringAttribute ("_presetName"), "Piano");
}
} // namespace
