/*
 * Follows a player from being free, through being bound to a voice and a note, to being released
 * or taken over. The tests drive it with setVoice, start, stopNote and render, then read its
 * public state and isFree. A recording voice shows whether and how often the player was handed
 * back.
 */
#include "VLWavePlayerFixture.h"

#include <engine/players/VLPlayerVoice.h>
#include <engine/samples/VLSamplerSound.h>

namespace
{
using vltest::WavePlayerTest;

/** A voice that keeps its players as the engine's voices do. */
struct RecordingVoice : VLPlayerVoice
{
    // Called in the course of a render when the note ends. It resets the player as well as
    // recording it.
    void removePlayer (VLWavePlayer* player) override
    {
        removed.add (player);
        player->reset();
    }

    // Plain pointers that own nothing; the tests use them only to count removals.
    juce::Array<VLWavePlayer*> removed;
};
} // namespace

TEST_F (WavePlayerTest, ANewPlayerIsFreeAndPlaysAt44100UntilPrepared)
{
    // Built directly, because makePlayer would prepare the player and hide its initial rate.
    VLWavePlayer::Ptr player (new VLWavePlayer (nullptr, nullptr, &tempo, pool, 7));

    EXPECT_EQ (player->note, -1);
    EXPECT_EQ (player->sound, nullptr);
    EXPECT_EQ (player->voice, nullptr);
    EXPECT_EQ (player->playerIndex, 7);
    EXPECT_EQ (player->sampleRate, 44100.0);
    EXPECT_EQ (player->engineMode, VLWavePlayer::noMode);
    EXPECT_TRUE (player->isFree (false));

    player->setPlaybackSettings (96000.0, 128);
    EXPECT_EQ (player->sampleRate, 96000.0);
    // The envelope must follow the player's rate, since it turns segment times in seconds into
    // samples.
    EXPECT_EQ (player->ampEnvelope.getSampleRate(), 96000.0);

    player->setPlaybackSettings (0.0, 64);
    EXPECT_EQ (player->sampleRate, 96000.0) << "an unusable rate keeps the current one";
    // The two settings are judged separately: the rate of 0 is refused while the block size of 64
    // is still taken.
    EXPECT_EQ (player->blockSize, 64);
}

TEST_F (WavePlayerTest, APlayerThatEndsLeavesItsVoice)
{
    // Untransposed, 300 frames run out in the second block of 256, so the render of 1024 goes well
    // past the end.
    writeSample ("short.wav", 48000, 1, 300, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"short.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    // Declared before the player, so the voice outlives the player handle when the test's locals
    // are destroyed in reverse order.
    RecordingVoice voice;
    auto player = makePlayer();
    player->setVoice (&voice);
    start (*player, zone());
    EXPECT_EQ (player->voice, &voice);

    render (*player, 1024);
    // Exactly one removal: the blocks rendered after the end must not report the player again.
    EXPECT_EQ (voice.removed.size(), 1);
    EXPECT_EQ (player->voice, nullptr);
    EXPECT_TRUE (player->isFree (false));
}

TEST_F (WavePlayerTest, ATakenOverPlayerKeepsTheVoiceThatTookIt)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    RecordingVoice first, second;
    auto player = makePlayer();
    player->setVoice (&first);
    start (*player, zone(), 60);
    render (*player, 512);

    // The second voice takes the busy player over: it names itself first, then starts its note.
    player->setVoice (&second);
    start (*player, zone(), 64);

    EXPECT_EQ (player->voice, &second);
    EXPECT_EQ (player->note, 64);
    // Replacing the old note must not count as the player ending. A removal reported to either
    // voice would reset the player and cut off the new note.
    EXPECT_TRUE (first.removed.isEmpty());
    EXPECT_TRUE (second.removed.isEmpty());
    EXPECT_GT (render (*player, 512).getMagnitude (0, 512), 0.0f);
}

TEST_F (WavePlayerTest, IsFreeFollowsTheNotesState)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    // The one-second release keeps the first zone's note in its release while isFree is checked.
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\" release=\"1\"/>"
               "<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\" retriggerEnabled=\"1\"/>");

    auto player = makePlayer();
    start (*player, zone (0));
    render (*player, 256);
    EXPECT_FALSE (player->isFree (false));
    EXPECT_FALSE (player->isFree (true));

    player->stopNote (true, 0.0f);
    EXPECT_FALSE (player->isFree (false)) << "releasing";
    // The argument true counts a releasing note as free, while false requires the note to be over.
    // A held note is free under neither.
    EXPECT_TRUE (player->isFree (true));

    start (*player, zone (1));
    player->stopNote (true, 0.0f);
    start (*player, zone (1));
    EXPECT_FALSE (player->isFree (true)) << "a retriggering note is never free";
}
