/*
 * Loads oscillator presets, builds players for them and captures what they play, so that tests can
 * check sound and pitch. A test calls loadOscillators first, because sound and makePlayer both
 * read the preset it fills. The player from makePlayer shares the fixture's tempo and sample rate,
 * and render drives it block by block into renderedOutput and renderedBuses, which hold the latest
 * render only.
 */
#include "VLOscillatorPlayerFixture.h"

#include <engine/VLGroup.h>
#include <engine/VLWaveformTables.h>
#include <engine/WavetableOscillator.h>
#include <processor/VLInstrument.h>

namespace vltest
{
OscillatorPlayerTest::OscillatorPlayerTest()
{
    tempo.setSampleRate (sampleRate);
}

void OscillatorPlayerTest::loadOscillators (const juce::String& oscillatorElements, const juce::String& groupAttributes)
{
    // A failed ASSERT_TRUE leaves this function only, so the calling test runs on unless it checks
    // for the failure itself.
    ASSERT_TRUE (preset.load ("<Vellichordium><groups><group " + groupAttributes + ">" + oscillatorElements
                              + "</group></groups></Vellichordium>"));
}

VLOscillatorSound& OscillatorPlayerTest::sound (int index) const
{
    return *preset.group (0).oscillatorSounds[index];
}

VLOscillatorPlayer::Ptr OscillatorPlayerTest::makePlayer (int index)
{
    VLOscillatorPlayer::Ptr player (new VLOscillatorPlayer (nullptr, nullptr, &tempo, index));
    player->setPlaybackSettings (sampleRate, blockSize);

    for (auto* group : preset.processor->instrument.groups)
        player->updateGroupEffects (*group);

    return player;
}

juce::AudioBuffer<float> OscillatorPlayerTest::render (VLOscillatorPlayer& player, int numSamples, int block,
                                                       const std::shared_ptr<VLModulationData>& modulation)
{
    renderedOutput.setSize (outputChannels, numSamples);
    renderedOutput.clear();

    for (auto& bus : renderedBuses)
    {
        bus.setSize (2, numSamples);
        bus.clear();
    }

    juce::AudioBuffer<float> output (outputChannels, block);
    std::array<juce::AudioBuffer<float>, 17> buses;
    std::array<juce::AudioBuffer<float>*, 17> pointers {};

    for (size_t i = 0; i < buses.size(); ++i)
    {
        buses[i].setSize (2, block);
        pointers[i] = &buses[i];
    }

    for (int done = 0; done < numSamples; done += block)
    {
        // The last block may be shorter: 100 samples in blocks of 64 are rendered as 64 and then
        // 36.
        const auto length = juce::jmin (block, numSamples - done);
        // Cleared before each block so that no sound from the previous one is copied again.
        output.clear();

        for (auto& bus : buses)
            bus.clear();

        player.render (output, { pointers.data(), pointers.size() }, 0, length, modulation);

        for (int channel = 0; channel < outputChannels; ++channel)
            renderedOutput.copyFrom (channel, done, output, channel, 0, length);

        for (size_t i = 0; i < buses.size(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                renderedBuses[i].copyFrom (channel, done, buses[i], channel, 0, length);
    }

    return renderedBuses[0];
}

double OscillatorPlayerTest::sineFrequency (VLOscillatorPlayer& player)
{
    auto* sine = dynamic_cast<WavetableOscillator*> (&player.getOscillator());
    // The increment counts table samples per output sample, so an increment of 1 means sampleRate
    // / waveTableSize Hz. Another oscillator type gives -1, which cannot be mistaken for a pitch.
    return sine != nullptr ? (double) sine->getIncrement() * sampleRate / VLWaveformTables::waveTableSize : -1.0;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    // The end is exclusive: from 10 to 20 covers samples 10 to 19.
    return buffer.getMagnitude (channel, from, to - from);
}
} // namespace vltest
