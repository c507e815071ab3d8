// What the voices do with the engine's player pool: stolen voices and polyphony, release triggers when
// everything is turned off, repeated notes, tag silencing, pool sizes, MPE curves, and
// no allocation on the audio thread once warmed up.

#include "VLEngineBlockDriver.h"
#include "VLRenderTestSupport.h"
#include "engine/voices/VLMPESamplerVoice.h"
#include "engine/players/VLWavePlayer.h"

using namespace vltest;

namespace
{
struct PlayerCounts
{
    int bound = 0, releasing = 0;
};

/** Players bound to a note, in all or of one zone file, and how many of those are in their release. */
PlayerCounts countPlayers (VLMPESampler& sampler, const juce::String& fileName = {})
{
    PlayerCounts counts;

    for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
    {
        auto* player = sampler.getWavePlayer (i);
        auto* zone = dynamic_cast<VLSamplerSound*> (player->sound.get());

        if (! player->isBoundToNote() || (fileName.isNotEmpty() && (zone == nullptr || zone->getFileName() != fileName)))
            continue;

        ++counts.bound;

        if (player->ampEnvelope.getState() == VLCurveEnvelope::release)
            ++counts.releasing;
    }

    return counts;
}

using EngineDriver = vltest::EngineBlockDriver;

const juce::String longRelease = "attack=\"0\" release=\"5\"";
} // namespace

// JUCE has fifteen voices and restarts a busy one for a sixteenth note without stopping
// it: the note it played sounds on next to the new one, until the new note is released.
TEST (VoiceBehaviour, AStolenVoiceKeepsItsEarlierNoteSoundingUntilTheNewNoteIsReleased)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.1f);
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"0.1\"><group><sample path=\"sine.wav\" rootNote=\"69\"/>"
                        "</group></groups></Vellichordium>");

    // Note 77 first; half a second later fifteen notes around it, the last of which takes
    // over 77's voice (the oldest, neither the lowest nor the highest note held).
    juce::MidiMessageSequence notes;
    const auto add = [&] (double start, int note, double end)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (start));
        notes.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (end));
    };

    constexpr int firstNote = 77, stealingNote = 85;
    add (0.0, firstNote, 4.5);

    for (int note = 70, k = 0; note <= stealingNote; ++note)
        if (note != firstNote)
            add (0.5 + 0.01 * k++, note, note == stealingNote ? 3.0 : 4.5);

    notes.sort();
    const auto rendered = fixture.render (notes, 4.0);
    const auto partial = [&] (int note, double from, double to)
    {
        return measurePartial (rendered, 0, from, to, noteFrequency (note), fixture.sampleRate);
    };

    const auto alone = partial (firstNote, 0.1, 0.4);
    ASSERT_GT (alone, 0.01);
    EXPECT_NEAR (partial (firstNote, 2.3, 2.9), alone, alone * 0.05) << "the earlier note stopped when its voice was taken";
    EXPECT_NEAR (partial (stealingNote, 2.3, 2.9), alone, alone * 0.05);

    // Releasing the new note releases the earlier one too; the other notes play on.
    EXPECT_LT (partial (firstNote, 3.4, 3.9), alone * 0.01);
    EXPECT_LT (partial (stealingNote, 3.4, 3.9), alone * 0.01);
    EXPECT_NEAR (partial (70, 3.4, 3.9), alone, alone * 0.05);
    EXPECT_EQ (fixture.renderer->getProcessor().scopeBuffer.busyWavePlayers.load(), 14);
}

// Sixty-four notes of two zones each, struck together and struck again every two seconds,
// all sound through each bar: only the player pool bounds the polyphony.
TEST (VoiceBehaviour, SixtyFourHeldNotesAllSoundThroughEachBar)
{
    constexpr int numNotes = 64, zonesPerNote = 2;
    constexpr double bar = 2.0;

    RenderFixture fixture;
    fixture.writeTone ("low.wav", 440.0, 0.02f);
    fixture.writeTone ("high.wav", 880.0, 0.02f);
    fixture.options.maxVoices = numNotes * zonesPerNote;
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"0.05\"><group>"
                        "<sample path=\"low.wav\" rootNote=\"69\"/><sample path=\"high.wav\" rootNote=\"69\"/>"
                        "</group></groups></Vellichordium>");

    juce::MidiMessageSequence notes;

    for (int strike = 0; strike < 2; ++strike)
        for (int note = 30; note < 30 + numNotes; ++note)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (strike * bar));
            notes.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (strike * bar + bar - 0.05));
        }

    notes.sort();
    const auto rendered = fixture.render (notes, 2 * bar - 0.1);
    const auto level = [&] (double from, double to) { return rendered.getRMSLevel (0, fixture.getSampleIndex (from),
                                                                                   fixture.getSampleIndex (to - from)); };
    const auto firstBar = level (0.1, 0.6);
    ASSERT_GT (firstBar, 0.0f);

    for (const auto& [from, to] : { std::pair { 1.3, 1.9 }, std::pair { 2.1, 2.6 }, std::pair { 3.3, 3.9 } })
        EXPECT_NEAR (level (from, to), firstBar, firstBar * 0.1) << "from " << from << " s";

    EXPECT_EQ (fixture.renderer->getProcessor().scopeBuffer.busyWavePlayers.load(), numNotes * zonesPerNote);
}

// Turning everything off with tail starts each held note's release zones once; without
// tail none start and nothing keeps sounding.
TEST (VoiceBehaviour, TurningVoicesOffStartsReleaseZonesOnceOrNotAtAll)
{
    for (const auto tailOff : { true, false })
    {
        RenderFixture fixture;
        fixture.writeTone ("attack.wav", 440.0, 0.1f);
        fixture.writeTone ("release.wav", 880.0, 0.1f);
        fixture.loadPreset ("<Vellichordium><groups " + longRelease + "><group><sample path=\"attack.wav\" rootNote=\"60\"/>"
                            "<sample path=\"release.wav\" rootNote=\"60\" trigger=\"release\"/></group></groups></Vellichordium>");
        EngineDriver engine (fixture);

        engine.block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
        engine.block();
        engine.sampler.turnOffAllVoices (tailOff);
        engine.block();

        EXPECT_EQ (countPlayers (engine.sampler, "release.wav").bound, tailOff ? 2 : 0) << (tailOff ? "with tail" : "without");
        EXPECT_EQ (countPlayers (engine.sampler, "attack.wav").releasing, tailOff ? 2 : 0);
        EXPECT_EQ (countPlayers (engine.sampler, "attack.wav").bound, tailOff ? 2 : 0);
    }
}

// Playing a note again on the same zone releases the player that still plays it, and a
// zone silenced by a tag stops when a zone with that tag starts.
TEST (VoiceBehaviour, RepeatedNotesReleaseTheirPredecessorAndTagsSilenceOtherZones)
{
    RenderFixture fixture;
    fixture.writeTone ("hat.wav", 440.0, 0.1f);
    fixture.writeTone ("open.wav", 660.0, 0.1f);
    fixture.loadPreset ("<Vellichordium><groups " + longRelease + "><group>"
                        "<sample path=\"hat.wav\" rootNote=\"42\" loNote=\"42\" hiNote=\"42\" tags=\"closed\"/>"
                        "<sample path=\"open.wav\" rootNote=\"46\" loNote=\"46\" hiNote=\"46\" silencedByTags=\"closed\""
                        " silencingMode=\"fast\"/>"
                        "</group></groups><tags><tag name=\"closed\"/></tags></Vellichordium>");
    EngineDriver engine (fixture);

    engine.block ({ juce::MidiMessage::noteOn (1, 42, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::noteOff (1, 42), juce::MidiMessage::noteOn (1, 42, (juce::uint8) 100) });
    const auto hats = countPlayers (engine.sampler, "hat.wav");
    EXPECT_EQ (hats.bound, 2);
    EXPECT_EQ (hats.releasing, 1);

    engine.block ({ juce::MidiMessage::noteOn (1, 46, (juce::uint8) 100) });
    EXPECT_EQ (countPlayers (engine.sampler, "open.wav").bound, 1);

    // Fast silencing without decay stops the open hat at once.
    engine.block ({ juce::MidiMessage::noteOn (2, 42, (juce::uint8) 100) });
    EXPECT_EQ (countPlayers (engine.sampler, "open.wav").bound, 0);
}

// With no players a note starts nothing; with two, a third note takes over the oldest.
TEST (VoiceBehaviour, ThePoolSizeBoundsThePlayersAndTheOldestIsTakenOver)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.1f);
    fixture.loadPreset ("<Vellichordium><groups " + longRelease + "><group><sample path=\"sine.wav\" rootNote=\"60\"/>"
                        "</group></groups></Vellichordium>");
    auto& sampler = fixture.renderer->getProcessor().sampler;

    sampler.setMaxVoices (0);
    EngineDriver engine (fixture);
    engine.block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_EQ (sampler.getNumWavePlayers(), 0);
    EXPECT_EQ (engine.output.getMagnitude (0, 256), 0.0f);

    sampler.setMaxVoices (2);
    engine.block ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100) });

    juce::Array<int> playing;

    for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
        playing.add (sampler.getWavePlayer (i)->note);

    playing.sort();
    EXPECT_EQ (playing, juce::Array<int> ({ 62, 63 }));
}

// With MPE on, pressure and timbre reach the voice's modulators through the user's curves.
TEST (VoiceBehaviour, PressureAndTimbreReachTheVoiceThroughTheCurves)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.1f);
    fixture.loadPreset ("<Vellichordium><groups " + longRelease + "><group><sample path=\"sine.wav\" rootNote=\"60\"/>"
                        "</group></groups></Vellichordium>");

    auto& processor = fixture.renderer->getProcessor();
    processor.mpeEnabled = true;
    processor.configureMidiInput ({ true, 15, 48, 2, 0 });
    processor.mpeCurveSettings.pressureSensitivity = 50.0f;
    processor.mpeCurveSettings.timbreMin = 0.25f;
    processor.mpeCurveSettings.timbreMax = 0.75f;

    EngineDriver engine (fixture);
    engine.block ({ juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::channelPressureChange (2, 64), juce::MidiMessage::controllerEvent (2, 74, 127) });

    VLMPESamplerVoice* voice = nullptr;

    for (int i = 0; i < engine.sampler.getNumVoices(); ++i)
        if (auto* v = dynamic_cast<VLMPESamplerVoice*> (engine.sampler.getVoice (i)); v != nullptr && v->isActive())
            voice = v;

    ASSERT_NE (voice, nullptr);
    const auto& inputs = voice->getModulationEngine().inputs;
    EXPECT_EQ (inputs.pressure, processor.mpeCurveSettings.applyPressureCurve (64 << 7));
    EXPECT_LT (inputs.pressure, 64 << 7);
    EXPECT_EQ (inputs.timbre, processor.mpeCurveSettings.applyTimbreCurve (juce::MPEValue::from7BitInt (127).as14BitInt()));
    EXPECT_EQ (inputs.timbre, 12287);
    EXPECT_TRUE (inputs.mpeEnabled);
}

// Once the first notes have warmed everything up, blocks with notes, releases, pitch bend
// and controllers allocate nothing on the audio thread, in either engine mode.
TEST (VoiceBehaviour, TheAudioThreadAllocatesNothingAfterWarmUp)
{
    for (const auto mode : { VLMPESampler::memoryMode, VLMPESampler::streamingMode })
    {
        RenderFixture fixture;
        fixture.writeTone ("sine.wav", 440.0, 0.1f);
        fixture.writeTone ("release.wav", 880.0, 0.1f);
        fixture.options.engineMode = mode;
        fixture.options.preloadBufferSize = 4096;
        fixture.options.readBufferSize = 4096;
        fixture.loadPreset ("<Vellichordium><groups attack=\"0.01\" release=\"0.05\" glideMode=\"always\" glideTime=\"0.05\">"
                            "<group><sample path=\"sine.wav\" rootNote=\"60\"/><sample path=\"release.wav\" rootNote=\"60\""
                            " trigger=\"release\"/></group></groups>"
                            "<buses><bus output1Target=\"MAIN_OUTPUT\"><effects><effect type=\"lowpass\" frequency=\"2000\"/>"
                            "</effects></bus></buses></Vellichordium>");
        EngineDriver engine (fixture);

        const auto play = [&] (int round)
        {
            for (int note = 0; note < 20; ++note)
            {
                engine.block ({ juce::MidiMessage::noteOn (1 + note % 3, 48 + note, (juce::uint8) (40 + note * 4)),
                                juce::MidiMessage::pitchWheel (1, 8192 + round * 100),
                                juce::MidiMessage::controllerEvent (1, 1, (note * 7 + round) % 128) });
                engine.block();
                engine.block ({ juce::MidiMessage::noteOff (1 + note % 3, 48 + note) });
            }

            for (int i = 0; i < 200; ++i)
                engine.block();
        };

        play (0);
        engine.sampler.waitForPendingRefills();

        const auto allocationsBefore = engine.audioAllocations;
        play (1);
        EXPECT_EQ (engine.audioAllocations - allocationsBefore, 0u) << (mode == VLMPESampler::memoryMode ? "memory" : "streaming");
    }
}
