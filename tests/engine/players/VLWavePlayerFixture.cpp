/*
 * Writes signals as WAV files, plays them through a wave player and measures the frequency that
 * comes out. A test writes its samples first, then loads a preset that names them, makes a player,
 * starts a note and renders. A render replaces the destinations held by the fixture, while the
 * player carries on with its note from one render to the next.
 */
#include "VLWavePlayerFixture.h"
#include "VLPlayerBlockRender.h"

#include <engine/samples/VLSampleLoader.h>
#include <engine/samples/VLSamplerSound.h>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace vltest
{
bool writeSignalFile (const juce::File& file, int sampleRate, int channels, int frames,
                      const std::function<float (int channel, int frame)>& signal)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    // Float samples are stored without quantising, so tests can compare the output with a computed
    // level to within 1e-6.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (handle == nullptr)
        return false;

    std::vector<float> interleaved ((size_t) frames * (size_t) channels);

    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            interleaved[(size_t) (frame * channels + channel)] = signal (channel, frame);

    // The count is in frames, not samples, so it compares with frames whatever the channel count.
    // Closing before the return completes the file for whoever opens it next.
    const auto written = sf_writef_float (handle, interleaved.data(), frames);
    sf_close (handle);
    return written == frames;
}

std::function<float (int, int)> sineSignal (double hz, int sampleRate, float amplitude)
{
    // The phase comes from the frame number rather than a running sum, so no error builds up over
    // long files. The channel is ignored: all channels carry the same sine.
    return [=] (int, int frame)
    {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) frame / (double) sampleRate);
    };
}

double measureFrequency (const float* samples, int numSamples, double rate, int from)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = juce::jmax (1, from); i < numSamples; ++i)
    {
        const auto a = samples[i - 1], b = samples[i];

        // Only one side of the test is strict, so a sample of exactly zero counts as one crossing,
        // not two.
        if (a < 0.0f && b >= 0.0f)
        {
            // With a = -0.1, b = 0.3 and i = 10 the crossing lies at 9 + 0.1 / 0.4 = 9.25.
            const auto at = (double) (i - 1) + (double) (-a) / (double) (b - a);

            if (first < 0.0)
                first = at;

            last = at;
            ++crossings;
        }
    }

    if (crossings < 3)
        return 0.0;

    // N crossings span N - 1 periods: 101 crossings over 4800 samples at 48 kHz give 100 / 4800 *
    // 48000 = 1000 Hz.
    return (double) (crossings - 1) / (last - first) * rate;
}

double centsBetween (double measured, double expected)
{
    // An octave is 1200 cents. A measured 0, meaning too few crossings, gives minus infinity and
    // so fails a nearness check.
    return 1200.0 * std::log2 (measured / expected);
}

WavePlayerTest::WavePlayerTest()
    : pool (VLSampleLoader::createWavePlayerPool())
{
    tempo.setSampleRate (sampleRate);
}

WavePlayerTest::~WavePlayerTest() = default;

juce::File WavePlayerTest::writeSample (const juce::String& name, int fileRate, int channels, int frames,
                                        const std::function<float (int, int)>& signal)
{
    auto file = preset.getFolder().getChildFile (name);
    // This is EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE (writeSignalFile (file, fileRate, channels, frames, signal)) << name;
    return file;
}

void WavePlayerTest::loadZones (const juce::String& sampleElements, const juce::String& groupAttributes)
{
    ASSERT_TRUE (preset.load ("<Vellichordium><groups><group " + groupAttributes + ">" + sampleElements
                              + "</group></groups></Vellichordium>"));
}

VLWavePlayer::Ptr WavePlayerTest::makePlayer (int index)
{
    VLWavePlayer::Ptr player (new VLWavePlayer (nullptr, nullptr, &tempo, pool, index));
    player->setPlaybackSettings (sampleRate, blockSize);

    // The groups come from the loaded preset, so load it before making a player.
    for (auto* group : preset.processor->instrument.groups)
        player->updateGroupEffects (*group);

    return player;
}

void WavePlayerTest::start (VLWavePlayer& player, VLSamplerSound& zoneToPlay, int note, float velocity, float heldSeconds)
{
    if (zoneToPlay.getPlaybackMode() == VLWavePlayer::memoryMode)
        if (auto file = zoneToPlay.getWaveFile(); file != nullptr && file->isOpen)
            if (! file->preloadLoaded)
                file->loadPreloadBuffer();

    player.startNote (note, velocity, &zoneToPlay, 0.0f, 1, heldSeconds);
}

juce::AudioBuffer<float> WavePlayerTest::render (VLWavePlayer& player, int numSamples, int block,
                                                 const std::shared_ptr<VLModulationData>& modulation)
{
    renderPlayerInBlocks (player, numSamples, block, outputChannels, modulation, renderedOutput, renderedBuses);
    // The main bus is returned as a copy, so a test can keep one render while it makes the next.
    return renderedBuses[0];
}
} // namespace vltest
