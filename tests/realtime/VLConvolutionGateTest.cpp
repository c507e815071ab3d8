// Real-time gate over the convolution effect: bursts of noise run through a bus chain
// holding two convolution effects (one with a long response, whose far tail is computed
// on the shared tail threads) while the message thread switches their response files,
// mix and enabled flags and prepares the chain for other block sizes, and the audio
// thread resets the chain now and then as a player does at a note start. After the
// warm-up the audio thread must neither allocate nor take a lock that a worker takes.

#include "VLAudioThreadRun.h"

#include "effects/framework/VLEffectsChain.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::AudioBuffer<float> makeRoomResponse (int numChannels, int length, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> response (numChannels, length);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            response.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) length));

    return response;
}

struct ConvolutionScene
{
    ConvolutionScene()
    {
        // Long and short responses, mono and stereo, one at another rate than the chain's.
        vltest::writeAudioFile (folder.getChildFile ("hall.wav"), makeRoomResponse (2, 60000, 1), 48000);
        vltest::writeAudioFile (folder.getChildFile ("plate.wav"), makeRoomResponse (1, 30000, 2), 44100);
        vltest::writeAudioFile (folder.getChildFile ("room.wav"), makeRoomResponse (1, 3000, 3), 48000);
        processor.fileManager.presetFolder = folder.getFolder();

        effects = juce::ValueTree::fromXml (R"(
            <effects>
              <effect type="convolution" irFile="hall.wav" mix="0.4"/>
              <effect type="lowpass" frequency="5000"/>
              <effect type="convolution" irFile="room.wav" mix="0.3"/>
            </effects>)");

        for (const auto& node : effects)
            settings.add (std::make_shared<VLEffectSetting> (processor.fileManager, node));

        chain.rebuild (settings);
        chain.prepare (sampleRate, blockSize, 2, true);
        bus.setSize (2, blockSize);
    }

    // Bursts of noise a quarter of the time, so tails ring out and the idle gate sleeps and wakes.
    void renderBlock (int block)
    {
        const auto sounding = block % 80 < 20;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                bus.setSample (channel, i, sounding ? 0.3f * (random.nextFloat() - 0.5f) : 0.0f);

        if (block % 120 == 0)
        {
            const juce::ScopedTryLock lock (chain.getLock());

            if (lock.isLocked())
                chain.reset();
        }

        chain.process (bus, midi, nullptr);
        loudest = juce::jmax (loudest, bus.getMagnitude (0, blockSize));
    }

    void edit (int index)
    {
        auto first = effects.getChild (0);
        auto last = effects.getChild (2);

        switch (index % 5)
        {
            case 0: first.setProperty (VLIds::irFile, index % 10 == 0 ? "plate.wav" : "hall.wav", nullptr); break;
            case 1: last.setProperty (VLIds::mix, 0.1 + 0.1 * (index % 7), nullptr); break;
            case 2: last.setProperty (VLIds::irFile, index % 4 == 2 ? "hall.wav" : "room.wav", nullptr); break;
            case 3: first.setProperty (VLIds::enabled, index % 6 != 3, nullptr); break;
            default: chain.prepare (sampleRate, index % 10 == 4 ? 512 : blockSize, 2, false); break;
        }
    }

    vltest::ScopedTempFolder folder;
    VLAudioProcessor processor;
    juce::ValueTree effects;
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;
    VLEffectsChain chain { nullptr };
    juce::AudioBuffer<float> bus;
    juce::MidiBuffer midi;
    juce::Random random { 17 };
    float loudest = 0.0f;
};
} // namespace

TEST (VLRealtimeGate, ConvolutionEffectsRenderWithoutAllocatingOrWaitingOnWorkers)
{
    ConvolutionScene scene;

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = 80;
    run.watchedBlocks = 1200;
    run.minimumEdits = 40;

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);
    EXPECT_GT (scene.loudest, 0.01f);
}
