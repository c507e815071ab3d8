// The voice's oscillator side: oscillator sounds answer attack triggers only, each
// on a player from the engine's oscillator pool.

#include "engine/voices/VLMPESamplerVoice.h"

#include "engine/voices/VLMPESampler.h"
#include "engine/players/VLOscillatorPlayer.h"
#include "engine/oscillators/VLOscillatorSound.h"
#include "engine/host/VLEngineInstrument.h"

#include <algorithm>
#include <array>

namespace
{
/** How many players of each tag a trigger has met, in fixed storage; tags past its
    capacity are not counted, so they never limit anything. */
class TagCounters
{
public:
    static constexpr int capacity = 256;

    void set (int tag, int value) noexcept
    {
        if (juce::isPositiveAndBelow (tag, capacity))
            counts[(size_t) tag] = value;
    }

    int add (int tag, int amount) noexcept
    {
        if (! juce::isPositiveAndBelow (tag, capacity))
            return 0;

        return counts[(size_t) tag] += amount;
    }

private:
    std::array<int, capacity> counts {};
};

VLOscillatorSound* oscillatorSoundOf (const VLOscillatorPlayer& player) noexcept
{
    return dynamic_cast<VLOscillatorSound*> (player.sound.get());
}
} // namespace

bool VLMPESamplerVoice::triggerOscillatorSounds (int note, int selectionNote, float noteVelocity, double pitchBend,
                                                 bool anotherKeyHeld, float heldSeconds)
{
    bool started = false;

    for (const auto& sound : sampler.getOscillatorSoundsForVoices())
    {
        if (sound == nullptr || ! sampler.oscillatorMatchesNote (*sound, selectionNote, noteVelocity))
            continue;

        makeRoomForOscillator (*sound, note);
        startOscillatorPlayer (*sound, note, (float) pitchBend, anotherKeyHeld, heldSeconds);
        started = true;
    }

    return started;
}

void VLMPESamplerVoice::makeRoomForOscillator (VLOscillatorSound& sound, int startNote)
{
    TagCounters counters;
    std::array<int, VLTagIndexList::capacity> tags {};

    for (int i = 0, n = sound.getGroupTags (tags.data()); i < n; ++i)
        counters.set (tags[(size_t) i], 1);

    for (int i = 0; i < sampler.getNumOscillatorPlayers(); ++i)
    {
        auto* player = sampler.getOscillatorPlayer (i);
        auto* playing = player != nullptr && ! player->isFree() ? oscillatorSoundOf (*player) : nullptr;

        if (playing == nullptr)
            continue;

        // Playing a sound again on the same note releases its previous player.
        if (player->note == startNote && playing == &sound)
        {
            player->stopNote (true);
            continue;
        }

        // Tag polyphony; oscillator sounds are not silenced by tags. A player over a
        // tag's limit is freed at once rather than released.
        for (int t = 0, n = playing->getGroupTags (tags.data()); t < n; ++t)
        {
            const auto tag = tags[(size_t) t];
            const auto count = counters.add (tag, 1);
            const auto* tagSetting = instrument.getTag (tag);
            const auto polyphony = tagSetting != nullptr ? tagSetting->polyphony.load (std::memory_order_relaxed) : -1;

            if (polyphony >= 0 && polyphony < count)
            {
                player->clearNote();
                counters.add (tag, -1);
                break;
            }
        }
    }
}

bool VLMPESamplerVoice::startOscillatorPlayer (VLOscillatorSound& sound, int note, float pitchBend, bool legato,
                                               float heldSeconds)
{
    auto* player = sampler.takeOscillatorPlayer();

    if (player == nullptr)
        return false;

    // A player taken over from a sounding note is simply freed; the voice that had it
    // drops it from its list when it next walks it, seeing the new owner.
    if (! player->isFree())
        player->clearNote();

    const auto glideMode = sound.getGlideMode();
    player->glideSourceNote = sampler.lastTriggeredNote;
    player->glideTime = (glideMode == 2 || (glideMode == 1 && legato)) ? sound.getGlideTime() : 0.0f;
    player->setVoice (this);
    player->setPitchBend (pitchBend);

    const auto serial = ++sampler.playerStartCounter;
    player->startNote (note, (float) velocity, &sound, serial, heldSeconds);

    // A player that ended inside this voice's last render may still be listed.
    if (std::find (activeOscillatorPlayers.begin(), activeOscillatorPlayers.end(), player) != activeOscillatorPlayers.end())
        return true;

    if (activeOscillatorPlayers.size() < activeOscillatorPlayers.capacity())
        activeOscillatorPlayers.push_back (player);
    else
        player->reset();    // never grow on the audio thread; the list holds the whole pool

    return true;
}

void VLMPESamplerVoice::stopOscillatorPlayers (bool allowTailOff)
{
    for (int i = (int) activeOscillatorPlayers.size(); --i >= 0;)
    {
        auto* player = activeOscillatorPlayers[(size_t) i];

        // A player another voice has taken over is that voice's to stop.
        if (player->isFree() || player->voice != this)
        {
            activeOscillatorPlayers.erase (activeOscillatorPlayers.begin() + i);
            continue;
        }

        player->stopNote (allowTailOff);

        if (player->isFree())
            activeOscillatorPlayers.erase (activeOscillatorPlayers.begin() + i);
    }
}

void VLMPESamplerVoice::bendOscillatorPlayers (double semitones)
{
    for (int i = (int) activeOscillatorPlayers.size(); --i >= 0;)
    {
        auto* player = activeOscillatorPlayers[(size_t) i];

        if (player->isFree() || player->voice != this)
            activeOscillatorPlayers.erase (activeOscillatorPlayers.begin() + i);
        else
            player->applyPitchBend (semitones);
    }
}

void VLMPESamplerVoice::renderOscillatorPlayers (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample,
                                                 int numSamples, const SharedModulationData& data)
{
    const auto listedBefore = activeOscillatorPlayers.size();

    for (int i = (int) activeOscillatorPlayers.size(); --i >= 0;)
    {
        auto* player = activeOscillatorPlayers[(size_t) i];

        if (player->isFree() || player->voice != this)
        {
            activeOscillatorPlayers.erase (activeOscillatorPlayers.begin() + i);
            continue;
        }

        player->render (output, buses, startSample, numSamples, data);
    }

    if (activeOscillatorPlayers.size() != listedBefore)
        sampler.updateVoiceStatistics();
}

void VLMPESamplerVoice::reserveOscillatorPlayers (int numPlayers)
{
    activeOscillatorPlayers.reserve ((size_t) juce::jmax (numPlayers, 1));
}
