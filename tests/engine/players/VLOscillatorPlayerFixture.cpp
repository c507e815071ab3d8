/*
 * Turns oscillator XML into a loaded preset, builds players for its sounds and renders them into
 * buffers the fixture keeps. The preset has to be loaded before a player is made, because the
 * player takes its effects from the loaded groups. Each render refills the kept output and buses
 * and hands back a copy of bus 0.
 */
#include "VLOscillatorPlayerFixture.h"
#include "VLPlayerBlockRender.h"

#include <engine/voices/VLGroup.h>
#include <signal/oscillators/VLWaveformTables.h>
#include <signal/oscillators/WavetableOscillator.h>
#include <processor/instrument/VLInstrument.h>

namespace vltest
{
OscillatorPlayerTest::OscillatorPlayerTest()
{
    tempo.setSampleRate (sampleRate);
}

void OscillatorPlayerTest::loadOscillators (const juce::String& oscillatorElements, const juce::String& groupAttributes)
{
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
    renderPlayerInBlocks (player, numSamples, block, outputChannels, modulation, renderedOutput, renderedBuses);
    return renderedBuses[0];
}

double OscillatorPlayerTest::sineFrequency (VLOscillatorPlayer& player)
{
    auto* sine = dynamic_cast<WavetableOscillator*> (&player.getOscillator());
    // The increment counts table samples per output sample, so a step of a hundredth of the table
    // gives 48000 / 100 = 480 Hz. Any other oscillator type yields -1, which no expected pitch can
    // match.
    return sine != nullptr ? (double) sine->getIncrement() * sampleRate / VLWaveformTables::waveTableSize : -1.0;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    return buffer.getMagnitude (channel, from, to - from);
}
} // namespace vltest
