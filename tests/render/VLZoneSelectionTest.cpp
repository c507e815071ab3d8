// How the engine chooses zones: round-robin sequences, the zone index against walking
// every zone, held-note conditions, tag polyphony and silencing, controller-triggered
// zones, the continuous voice and bad input on the way.

#include "VLEngineBlockDriver.h"
#include "engine/voices/VLExtraVoices.h"
#include "foundation/tables/VLRandomSeeds.h"
#include "processor/instrument/VLInstrument.h"

using namespace vltest;

namespace
{
const juce::String longRelease = "attack=\"0\" release=\"5\"";

juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

juce::MidiMessage cc (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

/** A preset of one group whose samples are given as attribute lists, each with its own tone file. */
void loadZones (RenderFixture& fixture, const std::vector<std::pair<juce::String, juce::String>>& zones,
                const juce::String& extraSections = {}, const juce::String& groupAttributes = longRelease)
{
    juce::String xml ("<Vellichordium><groups " + groupAttributes + "><group>");
    double frequency = 200.0;

    for (const auto& [file, attributes] : zones)
    {
        if (! fixture.folder.getChildFile (file).existsAsFile())
            fixture.writeTone (file, frequency += 37.0, 0.05f);

        xml << "<sample path=\"" << file << "\" " << attributes << "/>";
    }

    xml << "</group></groups>" << extraSections << "</Vellichordium>";
    fixture.loadPreset (xml);
}
} // namespace

//==============================================================================
// Sequences advance before zones are matched, so each starts at position 1; positions a
// sequence never reaches never play.
TEST (ZoneSelection, RoundRobinSequencesPlayTheirPositionsInTurn)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> zones;
        std::vector<const char*> expected;  // one file per note; empty: checked by property below
        bool alternates = false;            // random of two: every note differs from the one before
    };

    const auto zone = [] (const char* mode, int position, const char* length = nullptr)
    {
        juce::String attributes ("rootNote=\"60\" loNote=\"60\" hiNote=\"60\" seqMode=\"");
        attributes << mode << "\" seqPosition=\"" << position << "\"";

        if (length != nullptr)
            attributes << " seqLength=\"" << length << "\"";

        return attributes;
    };

    const std::vector<Case> cases {
        { "round robin of three", { { "p1.wav", zone ("round_robin", 1, "3") }, { "p2.wav", zone ("round_robin", 2, "3") },
                                    { "p3.wav", zone ("round_robin", 3, "3") } },
          { "p1.wav", "p2.wav", "p3.wav", "p1.wav", "p2.wav", "p3.wav" } },
        { "length from the highest position", { { "p1.wav", zone ("round_robin", 1) }, { "p2.wav", zone ("round_robin", 2) },
                                                { "p3.wav", zone ("round_robin", 3) } },
          { "p1.wav", "p2.wav", "p3.wav", "p1.wav" } },
        { "length one", { { "p1.wav", zone ("random", 1, "1") } }, { "p1.wav", "p1.wav", "p1.wav" } },
        { "out-of-range positions", { { "p1.wav", zone ("round_robin", 1, "2") }, { "p2.wav", zone ("round_robin", 2, "2") },
                                      { "p3.wav", zone ("round_robin", 3, "2") }, { "p4.wav", zone ("round_robin", 0, "2") },
                                      { "p5.wav", zone ("round_robin", -4, "2") } },
          { "p1.wav", "p2.wav", "p1.wav", "p2.wav" } },
        { "random of two", { { "p1.wav", zone ("random", 1, "2") }, { "p2.wav", zone ("random", 2, "2") } }, {}, true },
        { "first zones, advanced by notes played alone",
          { { "p1.wav", zone ("round_robin", 1) + " trigger=\"first\"" }, { "p2.wav", zone ("round_robin", 2) + " trigger=\"first\"" } },
          { "p1.wav", "p2.wav", "p1.wav" } },
        { "true random of three", { { "p1.wav", zone ("true_random", 1, "3") }, { "p2.wav", zone ("true_random", 2, "3") },
                                    { "p3.wav", zone ("true_random", 3, "3") } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderFixture fixture;
        loadZones (fixture, c.zones);
        EngineBlockDriver engine (fixture);

        const auto numNotes = c.expected.empty() ? 8 : (int) c.expected.size();
        juce::String previous;

        for (int i = 0; i < numNotes; ++i)
        {
            const auto files = engine.startedFiles ({ on (60) });
            engine.block ({ off (60) });
            ASSERT_EQ (files.size(), 1) << "note " << i << ": " << files.joinIntoString (" ");

            if (! c.expected.empty())
            {
                EXPECT_EQ (files[0], c.expected[(size_t) i]) << "note " << i;
            }

            if (c.alternates)
            {
                EXPECT_NE (files[0], previous) << "note " << i;
            }

            previous = files[0];
        }
    }
}

//==============================================================================
// The same preset and performance once through the index and once walking every zone
// start the same zones on the same notes in the same order.
TEST (ZoneSelection, TheIndexChoosesWhatWalkingEveryZoneChooses)
{
    const std::vector<std::pair<juce::String, juce::String>> zones {
        { "low.wav", "loNote=\"36\" hiNote=\"59\" rootNote=\"48\" tags=\"keys\"" },
        { "soft.wav", "loNote=\"55\" hiNote=\"72\" loVel=\"0\" hiVel=\"63\"" },
        { "hard.wav", "loNote=\"55\" hiNote=\"72\" loVel=\"64\" hiVel=\"127\"" },
        { "first.wav", "loNote=\"60\" hiNote=\"67\" trigger=\"first\"" },
        { "legato.wav", "loNote=\"60\" hiNote=\"67\" trigger=\"legato\"" },
        { "release.wav", "loNote=\"40\" hiNote=\"80\" trigger=\"release\"" },
        { "previous.wav", "loNote=\"64\" hiNote=\"64\" previousNotes=\"60\"" },
        { "interval.wav", "loNote=\"60\" hiNote=\"72\" legatoInterval=\"4\"" },
        { "rr1.wav", "loNote=\"48\" hiNote=\"64\" seqMode=\"round_robin\" seqPosition=\"1\"" },
        { "rr2.wav", "loNote=\"48\" hiNote=\"64\" seqMode=\"round_robin\" seqPosition=\"2\"" },
        { "modwheel.wav", "loNote=\"60\" hiNote=\"72\" loCC1=\"64\" hiCC1=\"127\"" },
        { "cc.wav", "loNote=\"0\" hiNote=\"-1\" rootNote=\"70\" onLoCC20=\"10\" onHiCC20=\"90\"" },
        { "cc-rr.wav", "trigger=\"cc\" rootNote=\"71\" onLoCC20=\"0\" onHiCC20=\"127\" seqMode=\"round_robin\" seqPosition=\"2\"" },
        { "off.wav", "loNote=\"0\" hiNote=\"127\" enabled=\"false\"" },
        { "wide.wav", "loNote=\"0\" hiNote=\"127\" loVel=\"100\" hiVel=\"127\"" },
        { "release-soft.wav", "loNote=\"40\" hiNote=\"80\" loVel=\"0\" hiVel=\"60\" trigger=\"release\"" },
        { "rand1.wav", "loNote=\"60\" hiNote=\"72\" loVel=\"20\" hiVel=\"90\" seqMode=\"random\" seqLength=\"3\" seqPosition=\"1\"" },
        { "rand2.wav", "loNote=\"60\" hiNote=\"72\" loVel=\"20\" hiVel=\"90\" seqMode=\"random\" seqLength=\"3\" seqPosition=\"2\"" },
        { "rand3.wav", "loNote=\"60\" hiNote=\"72\" loVel=\"20\" hiVel=\"90\" seqMode=\"true_random\" seqLength=\"3\" seqPosition=\"3\"" },
    };

    const std::vector<std::vector<juce::MidiMessage>> performance {
        { on (60, 50) }, { on (64, 100, 2) }, { off (60) }, { on (48, 110) }, { cc (1, 100) }, { on (67, 30, 3) },
        { off (64, 2), off (48) }, { cc (20, 50) }, { cc (20, 50, 2) }, { on (60, 127), on (62, 80, 4) }, { cc (20, 120) },
        { off (67, 3), off (60), off (62, 4) }, { cc (1, 0) }, { on (64, 64) }, { cc (20, 11) }, { off (64) }, {},
    };

    const auto perform = [&] (bool throughIndex)
    {
        // Both runs draw the same random sequence positions.
        VLRandomSeeds::makeRepeatable (11);
        RenderFixture fixture;
        loadZones (fixture, zones);
        EngineBlockDriver engine (fixture);

        if (throughIndex)
            engine.sampler.rebuildZoneIndex();
        else
            engine.sampler.samplerSoundMappingChanged (nullptr);   // stale until the message loop runs

        EXPECT_EQ (engine.sampler.getZoneIndex() != nullptr, throughIndex);
        std::vector<PlayerStart> starts;

        for (const auto& messages : performance)
        {
            engine.midi.clear();
            int position = 0;

            for (const auto& m : messages)
                engine.midi.addEvent (m, position++);

            engine.output.clear();
            engine.sampler.renderNextBlockWithBuses (engine.output, engine.midi, engine.blockSize);

            for (int i = 0; i < engine.sampler.getNumWavePlayers(); ++i)
                if (auto* p = engine.sampler.getWavePlayer (i); p->isBoundToNote() && p->startSerial > engine.lastSerial)
                    starts.push_back ({ fileOf (*p), p->note, p->startSerial });

            engine.lastSerial = engine.sampler.playerStartCounter;
        }

        VLRandomSeeds::makeUnrepeatable();
        return starts;
    };

    const auto indexed = perform (true);
    const auto walked = perform (false);

    ASSERT_GT (indexed.size(), 15u);
    ASSERT_EQ (indexed.size(), walked.size());

    for (size_t i = 0; i < indexed.size(); ++i)
        EXPECT_EQ (indexed[i], walked[i]) << i << ": " << indexed[i].file << " " << indexed[i].note << " against "
                                          << walked[i].file << " " << walked[i].note;

    juce::StringArray files;

    for (const auto& s : indexed)
        files.addIfNotAlreadyThere (s.file);

    for (const auto* expected : { "first.wav", "legato.wav", "release.wav", "previous.wav", "interval.wav", "rr1.wav", "rr2.wav",
                                  "modwheel.wav", "cc.wav", "cc-rr.wav", "release-soft.wav" })
        EXPECT_TRUE (files.contains (expected)) << expected;

    EXPECT_FALSE (files.contains ("off.wav"));
}

//==============================================================================
// Velocity layers include both their bounds on the 0..127 scale: the voice's 14-bit velocity
// lies just below each 7-bit step, which must not push a note into the layer below.
TEST (ZoneSelection, VelocityLayersAnswerTheVelocitiesOfTheirBounds)
{
    RenderFixture fixture;
    loadZones (fixture, { { "soft.wav", "loVel=\"0\" hiVel=\"63\"" },
                          { "hard.wav", "loVel=\"64\" hiVel=\"126\"" },
                          { "top.wav", "loVel=\"127\" hiVel=\"127\"" } });
    EngineBlockDriver engine (fixture);

    const struct { int velocity; const char* file; } cases[] = {
        { 1, "soft.wav" }, { 63, "soft.wav" }, { 64, "hard.wav" }, { 65, "hard.wav" },
        { 100, "hard.wav" }, { 126, "hard.wav" }, { 127, "top.wav" },
    };

    for (const auto& c : cases)
    {
        engine.midi.clear();
        engine.midi.addEvent (on (60, c.velocity), 0);
        engine.midi.addEvent (off (60), 1);
        engine.output.clear();
        engine.sampler.renderNextBlockWithBuses (engine.output, engine.midi, engine.blockSize);

        juce::StringArray started;

        for (int i = 0; i < engine.sampler.getNumWavePlayers(); ++i)
            if (auto* p = engine.sampler.getWavePlayer (i); p->startSerial > engine.lastSerial)
                started.add (fileOf (*p));

        engine.lastSerial = engine.sampler.playerStartCounter;
        EXPECT_EQ (started, juce::StringArray (c.file)) << "velocity " << c.velocity;
    }
}

//==============================================================================
// A zone with a previous-note condition needs one of its notes held; one with a legato
// interval needs a key that far below the new note held.
TEST (ZoneSelection, HeldNoteConditionsAskForTheRightKeysHeld)
{
    struct Case
    {
        std::vector<int> held;
        juce::StringArray expected;
    };

    const std::vector<Case> cases {
        { {}, { "plain.wav" } },
        { { 48 }, { "plain.wav", "previous.wav" } },
        { { 58 }, { "plain.wav", "interval.wav" } },
        { { 57 }, { "plain.wav" } },
        { { 48, 58 }, { "plain.wav", "previous.wav", "interval.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("held: ") + juce::String (c.held.size()));
        RenderFixture fixture;
        loadZones (fixture, { { "held.wav", "loNote=\"40\" hiNote=\"59\"" },
                              { "plain.wav", "loNote=\"60\" hiNote=\"60\"" },
                              { "previous.wav", "loNote=\"60\" hiNote=\"60\" previousNotes=\"48\"" },
                              { "interval.wav", "loNote=\"60\" hiNote=\"60\" legatoInterval=\"2\"" } });
        EngineBlockDriver engine (fixture);

        for (const auto key : c.held)
            engine.block ({ on (key) });

        EXPECT_EQ (engine.startedFiles ({ on (60) }), c.expected);
    }
}

//==============================================================================
// A zone that starts counts against the polyphony of every tag: players over a tag's
// limit stop, the earliest in pool order surviving. Silencing stops at once when fast,
// through the release when normal.
TEST (ZoneSelection, TagPolyphonyAndSilencingStopOtherPlayers)
{
    struct Case
    {
        const char* name;
        juce::String tagAttributes, zoneAttributes;
        int bound, releasing;
        std::vector<int> survivors;     // notes of the players not in their release
    };

    const std::vector<Case> cases {
        { "no limit", "", "silencingMode=\"fast\"", 3, 0, { 60, 62, 64 } },
        { "polyphony 1", "polyphony=\"1\"", "silencingMode=\"fast\"", 1, 0, { 64 } },
        { "polyphony 2", "polyphony=\"2\"", "silencingMode=\"fast\"", 2, 0, { 60, 64 } },
        { "polyphony 1, normal silencing", "polyphony=\"1\"", "silencingMode=\"normal\"", 3, 2, { 64 } },
        { "polyphony 1, fast with decay", "polyphony=\"1\"", "silencingMode=\"fast\" silencingDecay=\"0.5\"", 3, 2, { 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderFixture fixture;
        loadZones (fixture, { { "tagged.wav", "loNote=\"0\" hiNote=\"127\" tags=\"t\" " + c.zoneAttributes } },
                   "<tags><tag name=\"t\" " + c.tagAttributes + "/></tags>");
        EngineBlockDriver engine (fixture);

        for (const auto note : { 60, 62, 64 })
            engine.block ({ on (note) });

        EXPECT_EQ (engine.countBound ("tagged.wav"), c.bound);
        EXPECT_EQ (engine.countReleasing ("tagged.wav"), c.releasing);

        std::vector<int> survivors;

        for (auto* player : engine.playersOf ("tagged.wav"))
            if (player->ampEnvelope.getState() != VLCurveEnvelope::release)
                survivors.push_back (player->note);

        std::sort (survivors.begin(), survivors.end());
        EXPECT_EQ (survivors, c.survivors);
    }

    // A zone silenced by a tag goes into its release when its silencing is normal.
    RenderFixture fixture;
    loadZones (fixture, { { "closed.wav", "loNote=\"42\" hiNote=\"42\" tags=\"closed\"" },
                          { "open.wav", "loNote=\"46\" hiNote=\"46\" silencedByTags=\"closed\" silencingMode=\"normal\"" } },
               "<tags><tag name=\"closed\"/></tags>");
    EngineBlockDriver engine (fixture);
    engine.block ({ on (46) });
    engine.block ({ on (42) });
    EXPECT_EQ (engine.countBound ("open.wav"), 1);
    EXPECT_EQ (engine.countReleasing ("open.wav"), 1);
}

//==============================================================================
// Controller zones start at their root note with velocity 1 when a controller changes
// into their range; an unchanged value (on any channel) or one outside the range starts
// nothing, and bad channels or controllers are no controller messages at all.
TEST (ZoneSelection, ControllerZonesStartAtTheirRootNoteWhenTheValueChanges)
{
    RenderFixture fixture;
    loadZones (fixture, { { "swell.wav", "rootNote=\"50\" loNote=\"0\" hiNote=\"-1\" onLoCC20=\"64\" onHiCC20=\"127\"" },
                          { "keys.wav", "loNote=\"60\" hiNote=\"60\"" } });
    EngineBlockDriver engine (fixture);

    struct Step
    {
        const char* name;
        std::vector<juce::MidiMessage> messages;
        std::vector<PlayerStart> expected;
    };

    const std::vector<Step> steps {
        { "into the range", { cc (20, 100) }, { { "swell.wav", 50, 0 } } },
        { "same value on another channel", { cc (20, 100, 5) }, {} },
        { "below the range", { cc (20, 30) }, {} },
        { "back into the range", { cc (20, 64, 2) }, { { "swell.wav", 50, 3 } } },
        { "another controller", { cc (21, 100) }, {} },
        { "a note", { on (60) }, { { "keys.wav", 60, 5 } } },
    };

    for (const auto& step : steps)
        EXPECT_EQ (engine.block (step.messages), step.expected) << step.name;

    // Velocity 1 whatever the note velocities were; the controller voices count as busy.
    EXPECT_EQ (engine.sampler.getExtraVoices().getControllerVoice (0).getVelocity(), 1.0f);
    EXPECT_GE (fixture.renderer->getProcessor().scopeBuffer.activeExtraVoices.load(), 1);

    // Playing the zone again at its root note released the first player.
    EXPECT_EQ (engine.countBound ("swell.wav"), 2);
    EXPECT_EQ (engine.countReleasing ("swell.wav"), 1);

    // Not controller messages: nothing is recorded, nothing starts, nothing breaks.
    for (const auto& [channel, controller] : std::vector<std::pair<int, int>> { { 0, 20 }, { 17, 20 }, { 1, 128 }, { 1, -1 }, { -3, 300 } })
        engine.sampler.handleController (channel, controller, 90);

    EXPECT_EQ (engine.sampler.getControllerValue (0, 20), 64);
    EXPECT_EQ (engine.sampler.getControllerValue (16, 20), 0);
    EXPECT_EQ (engine.sampler.getControllerValue (1, 127), 0);
    EXPECT_TRUE (engine.block().empty());
}

// Every changed controller value moves the controller column of the round-robin table
// on, also when no zone answers it.
TEST (ZoneSelection, ControllerSequencesAdvanceWithEveryChangedController)
{
    RenderFixture fixture;
    loadZones (fixture, { { "r1.wav", "trigger=\"cc\" rootNote=\"50\" onLoCC20=\"0\" onHiCC20=\"127\" seqMode=\"round_robin\" seqPosition=\"1\"" },
                          { "r2.wav", "trigger=\"cc\" rootNote=\"52\" onLoCC20=\"0\" onHiCC20=\"127\" seqMode=\"round_robin\" seqPosition=\"2\"" } });
    EngineBlockDriver engine (fixture);

    EXPECT_EQ (engine.startedFiles ({ cc (20, 10) }), juce::StringArray ({ "r1.wav" }));
    EXPECT_EQ (engine.startedFiles ({ cc (20, 20) }), juce::StringArray ({ "r2.wav" }));
    EXPECT_EQ (engine.startedFiles ({ cc (7, 33) }), juce::StringArray());
    EXPECT_EQ (engine.startedFiles ({ cc (20, 30) }), juce::StringArray ({ "r2.wav" }));
    EXPECT_EQ (engine.startedFiles ({ cc (20, 30) }), juce::StringArray()) << "unchanged";
    EXPECT_EQ (engine.startedFiles ({ cc (20, 40) }), juce::StringArray ({ "r1.wav" }));
}

//==============================================================================
// A continuous zone plays from the first block without a note, once; it stops when it is
// disabled or no longer continuous and starts again when it is back; turning every voice
// off stops it at once, and it returns at the next block.
TEST (ZoneSelection, ContinuousZonesPlayWhileEnabledAndRestartAfterAllNotesOff)
{
    RenderFixture fixture;
    loadZones (fixture, { { "drone.wav", "rootNote=\"57\" trigger=\"continuous\"" },
                          { "keys.wav", "loNote=\"60\" hiNote=\"60\"" } });
    EngineBlockDriver engine (fixture);
    auto node = fixture.renderer->getProcessor().instrument.groupsTree.getChild (0).getChild (0);
    ASSERT_EQ (node.getProperty ("path").toString(), "drone.wav");

    const auto scope = [&] { return fixture.renderer->getProcessor().scopeBuffer.continuousVoiceActive.load(); };

    EXPECT_EQ (engine.block(), (std::vector<PlayerStart> { { "drone.wav", 57, 0 } }));
    EXPECT_EQ (scope(), 1);
    EXPECT_TRUE (engine.block ({ on (60), off (60) }).size() == 1) << "the note, not the drone again";
    EXPECT_EQ (engine.countBound ("drone.wav"), 1);

    struct Step
    {
        const char* name;
        std::function<void()> change;
        int boundAfter;
    };

    const std::vector<Step> steps {
        { "disabled", [&] { node.setProperty ("enabled", false, nullptr); }, 0 },
        { "enabled again", [&] { node.setProperty ("enabled", true, nullptr); }, 1 },
        { "turned off with tail", [&] { engine.sampler.turnOffAllVoices (true); }, 1 },
        { "no longer continuous", [&] { node.setProperty ("trigger", "attack", nullptr); }, 0 },
        { "continuous again", [&] { node.setProperty ("trigger", "continuous", nullptr); }, 1 },
    };

    for (const auto& step : steps)
    {
        step.change();

        if (juce::String (step.name).startsWith ("turned off"))
        {
            EXPECT_EQ (engine.countBound ("drone.wav"), 0) << "stopped at once, tail or not";
        }

        engine.block();
        EXPECT_EQ (engine.countBound ("drone.wav"), step.boundAfter) << step.name;
        EXPECT_EQ (engine.countReleasing ("drone.wav"), 0) << step.name;
    }

    EXPECT_EQ (engine.sampler.getExtraVoices().getContinuousVoice().getNumAttachedZones(), 1);
}

// With a current zone index that lists no continuous zone and none attached, a block
// passes the attach by; a zone made continuous makes the index stale at once, so the
// next block still starts it, and one made plain again is still let go of.
TEST (ZoneSelection, ContinuousZonesFollowTriggerChangesWhileTheIndexIsCurrent)
{
    RenderFixture fixture;
    loadZones (fixture, { { "drone.wav", "rootNote=\"57\"" }, { "keys.wav", "loNote=\"60\" hiNote=\"60\"" } });
    EngineBlockDriver engine (fixture);
    auto node = fixture.renderer->getProcessor().instrument.groupsTree.getChild (0).getChild (0);
    ASSERT_EQ (node.getProperty ("path").toString(), "drone.wav");

    const auto blockWithCurrentIndex = [&]
    {
        engine.sampler.rebuildZoneIndex();
        EXPECT_NE (engine.sampler.getZoneIndex(), nullptr);
        engine.block();
        return engine.countBound ("drone.wav");
    };

    EXPECT_EQ (blockWithCurrentIndex(), 0);

    node.setProperty ("trigger", "continuous", nullptr);
    engine.block();
    EXPECT_EQ (engine.countBound ("drone.wav"), 1) << "started in the block after the change";
    EXPECT_EQ (blockWithCurrentIndex(), 1);

    node.setProperty ("trigger", "attack", nullptr);
    EXPECT_EQ (blockWithCurrentIndex(), 0) << "let go of, though the index lists no continuous zone";
    EXPECT_EQ (engine.sampler.getExtraVoices().getContinuousVoice().getNumAttachedZones(), 0);
}

//==============================================================================
// Bad input: all zones disabled starts nothing; without MPE, notes arrive on all sixteen
// channels and each starts its zone.
TEST (ZoneSelection, DisabledZonesAndAllSixteenChannelsWithoutMpe)
{
    {
        RenderFixture fixture;
        loadZones (fixture, { { "a.wav", "enabled=\"false\"" }, { "b.wav", "enabled=\"false\" trigger=\"release\"" },
                              { "c.wav", "enabled=\"false\" trigger=\"continuous\"" },
                              { "d.wav", "enabled=\"false\" onLoCC1=\"0\" onHiCC1=\"127\"" } });
        EngineBlockDriver engine (fixture);

        for (int note = 0; note < 128; note += 7)
            EXPECT_TRUE (engine.block ({ on (note), cc (1, note), off (note) }).empty()) << note;

        EXPECT_EQ (engine.countBound(), 0);
    }

    RenderFixture fixture;
    loadZones (fixture, { { "all.wav", "loNote=\"0\" hiNote=\"127\"" } });
    auto& processor = fixture.renderer->getProcessor();
    processor.mpeEnabled = false;
    processor.configureMidiInput ({ false, 15, 48, 2, 0 });
    EngineBlockDriver engine (fixture);

    std::vector<juce::MidiMessage> notes;

    for (int channel = 1; channel <= 16; ++channel)
        notes.push_back (on (40 + channel, 100, channel));

    EXPECT_EQ (engine.block (notes).size(), 16u);
}

//==============================================================================
// Once warmed up, controller zones, round robin, tag polyphony, held-note conditions and
// the continuous voice's restarts allocate nothing on the audio thread, whichever way
// zones are found.
TEST (ZoneSelection, SelectionAllocatesNothingOnTheAudioThread)
{
    for (const auto throughIndex : { true, false })
    {
        RenderFixture fixture;
        loadZones (fixture, { { "drone.wav", "rootNote=\"57\" trigger=\"continuous\"" },
                              { "swell.wav", "trigger=\"cc\" rootNote=\"50\" onLoCC20=\"1\" onHiCC20=\"127\"" },
                              { "rr1.wav", "loNote=\"40\" hiNote=\"80\" seqMode=\"round_robin\" seqPosition=\"1\" tags=\"t\"" },
                              { "rr2.wav", "loNote=\"40\" hiNote=\"80\" seqMode=\"random\" seqPosition=\"2\" seqLength=\"2\" tags=\"t\"" },
                              { "held.wav", "loNote=\"40\" hiNote=\"80\" previousNotes=\"41\" legatoInterval=\"1\"" },
                              { "release.wav", "loNote=\"40\" hiNote=\"80\" trigger=\"release\"" } },
                   "<tags><tag name=\"t\" polyphony=\"2\"/></tags>", "attack=\"0.001\" release=\"0.02\"");
        EngineBlockDriver engine (fixture);

        if (! throughIndex)
            engine.sampler.samplerSoundMappingChanged (nullptr);

        // JUCE's note tracker takes a larger list at note-ons and gives it back for a
        // smaller one as notes end (until half of it is in use); four silent notes on channel
        // 16 keep it, and the block that presses them again after every note was turned off
        // is not counted.
        std::uint64_t uncounted = 0;
        const auto pressPedal = [&]
        {
            const auto before = engine.audioAllocations;
            engine.block ({ on (100, 1, 16), on (101, 1, 16), on (102, 1, 16), on (103, 1, 16) });
            uncounted += engine.audioAllocations - before;
        };

        const auto perform = [&] (int round)
        {
            for (int step = 0; step < 24; ++step)
            {
                engine.block ({ on (40 + step), on (41 + step, 90, 2), cc (20, (step * 11 + round) % 128) });
                engine.block ({ off (40 + step), off (41 + step, 2) });

                if (step % 8 == 7)
                {
                    engine.sampler.turnOffAllVoices (true);
                    engine.block();     // the continuous zone starts again here
                    pressPedal();
                }
            }

            for (int i = 0; i < 100; ++i)
                engine.block();
        };

        pressPedal();
        perform (0);
        const auto before = engine.audioAllocations;
        uncounted = 0;
        perform (1);
        EXPECT_EQ (engine.audioAllocations - before - uncounted, 0u) << (throughIndex ? "through the index" : "walking every zone");
        EXPECT_EQ (engine.sampler.getZoneIndex() != nullptr, throughIndex);
    }
}
