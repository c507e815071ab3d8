// Real-time gate over the distortion effects: a player's chain holding a bit
// crusher, a wave folder and wave shapers (one oversampled), reset and prepared
// again at every note start, and a bus chain of the same kinds, rendered on an
// audio thread under LFO modulation while the message thread edits the effect
// nodes (high quality switched on and off included) and rebuilds the bus chain.
// After the warm-up the audio thread must neither allocate nor take a lock that
// a worker thread takes.

#include "VLAudioThreadRun.h"

#include "effects/framework/VLEffectsChain.h"
#include "effects/modulators/VLModulationEngine.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerNote = 24;

const char* const modulatorsXml = R"(
<modulators>
  <lfo shape="sine" frequency="3">
    <binding level="instrument" type="effect" parameter="FX_BIT_DEPTH" effectIndex="0" modBehavior="add"
             translation="linear" translationOutputMin="-8" translationOutputMax="8"/>
    <binding level="instrument" type="effect" parameter="FX_THRESHOLD" effectIndex="1" modBehavior="multiply"/>
    <binding level="instrument" type="effect" parameter="FX_DRIVE" effectIndex="2" modBehavior="add"
             translation="linear" translationOutputMin="0" translationOutputMax="20"/>
  </lfo>
  <lfo shape="triangle" frequency="7">
    <binding level="instrument" type="effect" parameter="FX_SAMPLE_RATE_REDUCTION" effectIndex="0" modBehavior="set"
             translation="linear" translationOutputMin="1" translationOutputMax="9"/>
    <binding level="instrument" type="effect" parameter="FX_OUTPUT_LEVEL" effectIndex="3" modBehavior="set"/>
    <binding level="instrument" type="effect" parameter="FX_DRIVE_BOOST" effectIndex="2" modBehavior="set"/>
  </lfo>
</modulators>)";

const char* const effectsXml = R"(
<effects>
  <effect type="bit_crusher" bitDepth="10" sampleRateReduction="2.5" mix="0.8"/>
  <effect type="wave_folder" drive="3" threshold="0.5"/>
  <effect type="wave_shaper" drive="4" driveBoost="0.3" outputLevel="0.5" highQuality="1"/>
  <effect type="wave_shaper" drive="2" outputLevel="0.9"/>
</effects>)";

juce::Array<std::shared_ptr<VLEffectSetting>> settingsFor (const juce::ValueTree& effects, VLFileManager& fileManager)
{
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;

    for (const auto& node : effects)
        settings.add (std::make_shared<VLEffectSetting> (fileManager, node));

    return settings;
}

struct DistortionScene
{
    DistortionScene()
        : modulators (juce::ValueTree::fromXml (modulatorsXml)),
          playerEffects (juce::ValueTree::fromXml (effectsXml)),
          busEffects (juce::ValueTree::fromXml (effectsXml))
    {
        modulation.rebuild (modulators, sampleRate, VLModulationEngine::globalScope);
        modulationData = std::make_shared<VLModulationData> (VLModulationData::getNumSlicesForBlock (blockSize), 16);

        playerSettings = settingsFor (playerEffects, processor.fileManager);
        playerChain.rebuild (playerSettings);
        playerChain.prepare (sampleRate, blockSize, 2, true);
        rebuildBusChain();
        busChain.prepare (sampleRate, blockSize, 2, true);

        source.setSize (2, blockSize * blocksPerNote);

        for (int i = 0; i < source.getNumSamples(); ++i)
        {
            const auto t = (double) i / sampleRate;
            source.setSample (0, i, (float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
            source.setSample (1, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 3100.0 * t)));
        }

        voice.setSize (2, blockSize);
        bus.setSize (2, blockSize);
    }

    void rebuildBusChain()
    {
        busSettings = settingsFor (busEffects, processor.fileManager);
        busChain.rebuild (busSettings);
    }

    void renderBlock (int block)
    {
        modulationData->clear();
        modulation.process (modulationData, blockSize);

        const auto blockInNote = block % blocksPerNote;

        // What a player does at a note start: its chain, already prepared, is
        // reset and prepared again unchanged.
        if (blockInNote == 0)
        {
            playerChain.reset();
            playerChain.prepare (sampleRate, blockSize, 2, true);
        }

        for (int channel = 0; channel < 2; ++channel)
            voice.copyFrom (channel, 0, source, channel, blockInNote * blockSize, blockSize);

        playerChain.process (voice, midi, modulationData);

        bus.makeCopyOf (voice, true);
        busChain.process (bus, midi, modulationData);
    }

    // What a user or the preset editor does to the effect nodes while the instrument plays.
    void edit (int index)
    {
        auto node = playerEffects.getChild (index % playerEffects.getNumChildren());

        switch (index % 6)
        {
            case 0: playerEffects.getChild (2).setProperty (VLIds::highQuality, index % 4 != 0, nullptr); break;
            case 1: playerEffects.getChild (0).setProperty (VLIds::bitDepth, 1 + index % 24, nullptr); break;
            case 2: playerEffects.getChild (1).setProperty (VLIds::threshold, (index % 10) / 10.0, nullptr); break;
            case 3: node.setProperty (VLIds::enabled, index % 5 != 0, nullptr); break;
            case 4: playerEffects.getChild (3).setProperty (VLIds::drive, index % 40, nullptr); break;
            default:
                // A kind change makes the bus chain build a new processor in that slot.
                busEffects.getChild (1).setProperty (VLIds::type, index % 12 < 6 ? "wave_shaper" : "wave_folder", nullptr);
                busEffects.getChild (1).setProperty (VLIds::highQuality, true, nullptr);
                rebuildBusChain();
                busChain.prepare (sampleRate, blockSize, 2, false);
                break;
        }
    }

    VLAudioProcessor processor;
    juce::ValueTree modulators, playerEffects, busEffects;
    VLModulationEngine modulation { nullptr, nullptr };
    std::shared_ptr<VLModulationData> modulationData;
    juce::Array<std::shared_ptr<VLEffectSetting>> playerSettings, busSettings;
    VLEffectsChain playerChain { nullptr }, busChain { nullptr };
    juce::AudioBuffer<float> source, voice, bus;
    juce::MidiBuffer midi;
};
} // namespace

TEST (VLRealtimeGate, DistortionEffectsRenderWithoutAllocatingOrWaitingOnWorkers)
{
    DistortionScene scene;

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = 60;
    run.watchedBlocks = 1500;
    run.minimumEdits = 60;

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);
}
