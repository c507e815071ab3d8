// Real-time gate over the time-based and spatial effects: bus chains and
// player chains holding chorus, delay, phaser, reverb, stereo simulator and
// pitch shift render on an audio thread with modulators moving their
// parameters, note starts resetting the player chains and the tempo changing,
// while the message thread edits the effect nodes and rebuilds a chain with
// other kinds (STK objects are built and freed there). After the warm-up the
// audio thread must neither allocate nor take a lock that a worker takes.

#include "VLAudioThreadRun.h"

#include "effects/framework/VLEffectsChain.h"
#include "effects/modulators/VLModulationEngine.h"
#include "signal/modulation/VLTempoManager.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Sets up two bus chains and four player chains on one set of modulation data, then renders them
// block by block while edits change the trees their settings were made from. In each block the
// modulators run first, every player chain processes its own test tone, the sum goes through the
// time chain and then the spatial chain, and the result is measured. An edit rewrites node
// properties, or replaces the effects of the spatial chain that the render callback is using. The
// test reads the measurements once the run has returned.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numPlayerChains = 4;

// Bindings address effects by slot number, and both bus chains are handed the same data. The first
// LFO's parameters fit the slots of the time chain, the second's those of the spatial chain, so
// reordering either effects list changes what a binding meets.
const char* const modulatorsXml = R"(
<modulators>
  <lfo shape="sine" frequency="0.7">
    <binding level="instrument" type="effect" parameter="FX_MIX" effectIndex="0" modBehavior="multiply"/>
    <binding level="instrument" type="effect" parameter="FX_DELAY_TIME" effectIndex="1" modBehavior="add"
             translation="linear" translationOutputMin="-0.05" translationOutputMax="0.05"/>
    <binding level="instrument" type="effect" parameter="FX_CENTER_FREQUENCY" effectIndex="2" modBehavior="add"
             translation="linear" translationOutputMin="-300" translationOutputMax="300"/>
    <binding level="instrument" type="effect" parameter="FX_REVERB_ROOM_SIZE" effectIndex="3" modBehavior="set"/>
  </lfo>
  <lfo shape="triangle" frequency="2">
    <binding level="instrument" type="effect" parameter="FX_WIDTH" effectIndex="0" modBehavior="set"/>
    <binding level="instrument" type="effect" parameter="FX_PITCH_SHIFT" effectIndex="1" modBehavior="add"
             translation="linear" translationOutputMin="-3" translationOutputMax="3"/>
    <binding level="instrument" type="effect" parameter="FX_DELAY_TIME" effectIndex="2" modBehavior="add"
             translation="linear" translationOutputMin="0" translationOutputMax="4"/>
    <binding level="instrument" type="effect" parameter="FX_MOD_DEPTH" effectIndex="3" modBehavior="set"/>
  </lfo>
</modulators>)";

const char* const timeEffectsXml = R"(
<effects>
  <effect type="chorus" mix="0.5" modDepth="0.4" modRate="1.5"/>
  <effect type="delay" delayTimeFormat="musical_time" delayTime="10" feedback="0.6" wetLevel="0.4"/>
  <effect type="phaser" mix="0.7"/>
  <effect type="reverb" wetLevel="0.3" roomSize="0.6"/>
</effects>)";

const char* const spatialEffectsXml = R"(
<effects>
  <effect type="stereo_simulator" algorithm="adt"/>
  <effect type="pitch_shift" pitchShift="5" mix="0.5"/>
  <effect type="stereo_simulator" algorithm="lauridsen" delayTime="0.01"/>
  <effect type="stereo_simulator" algorithm="schroeder" delayTime="0.003"/>
</effects>)";

const char* const playerEffectsXml = R"(
<effects>
  <effect type="delay" delayTime="0.03" stereoOffset="0.01"/>
  <effect type="chorus"/>
  <effect type="pitch_shift" pitchShift="-7" mix="0.3"/>
  <effect type="reverb" wetLevel="0.2"/>
</effects>)";

struct TimeEffectsScene
{
    // Everything the render callback uses is built and sized here, before the run starts. Each
    // chain is rebuilt first and prepared second, so that prepare meets the effects it has to set
    // up; edit keeps the same order.
    TimeEffectsScene()
        : modulators (juce::ValueTree::fromXml (modulatorsXml)),
          timeEffects (juce::ValueTree::fromXml (timeEffectsXml)),
          spatialEffects (juce::ValueTree::fromXml (spatialEffectsXml)),
          playerEffects (juce::ValueTree::fromXml (playerEffectsXml))
    {
        tempo.setSampleRate (sampleRate);
        global.rebuild (modulators, sampleRate, VLModulationEngine::globalScope);
        globalData = std::make_shared<VLModulationData> (VLModulationData::getNumSlicesForBlock (blockSize), 16);

        timeChain.rebuild (settingsOf (timeEffects));
        spatialChain.rebuild (settingsOf (spatialEffects));
        timeChain.prepare (sampleRate, blockSize, 2, true);
        spatialChain.prepare (sampleRate, blockSize, 2, true);

        for (int p = 0; p < numPlayerChains; ++p)
        {
            auto& chain = *playerChains.emplace_back (std::make_unique<VLEffectsChain> (&tempo));
            // Each player gets its own settings objects, but all are made from the same
            // playerEffects nodes, so one property edit concerns all four chains.
            chain.rebuild (settingsOf (playerEffects));
            chain.groupIndex = 0;
            chain.prepare (sampleRate, blockSize, 2, true);
        }

        bus.setSize (2, blockSize);
        voice.setSize (2, blockSize);
    }

    juce::Array<std::shared_ptr<VLEffectSetting>> settingsOf (const juce::ValueTree& effects)
    {
        juce::Array<std::shared_ptr<VLEffectSetting>> settings;

        for (const auto& node : effects)
            settings.add (std::make_shared<VLEffectSetting> (processor.fileManager, node));

        // The extra reference lasts as long as the scene, so a chain that drops its settings never
        // releases the last one, on whichever thread that happens.
        keptSettings.addArray (settings);
        return settings;
    }

    // The tempo is set before any chain runs, so the whole block sees one value: 70 at block 0, 95
    // at block 16, 170 at block 64 and 70 again at block 80.
    void renderBlock (int block)
    {
        // The host's tempo moves now and then; the delays follow it.
        if (block % 16 == 0)
            tempo.setBpm (70.0f + (float) (block / 16 % 5) * 25.0f);

        // The data is cleared and filled once per block, ahead of all the chains, which then read
        // the same modulator values.
        globalData->clear();
        global.process (globalData, blockSize);
        bus.clear();

        // The offset of 7 blocks per player staggers the 30-block note cycle: player 0 restarts at
        // block 30, player 1 at 23, player 2 at 16 and player 3 at 9.
        for (int p = 0; p < numPlayerChains; ++p)
        {
            auto& chain = *playerChains[(size_t) p];

            // A note start on this player: its chain starts from silence.
            if ((block + p * 7) % 30 == 0)
                chain.reset();

            for (int i = 0; i < blockSize; ++i)
            {
                // Counting samples from block 0 keeps the sine continuous across blocks. Player 0
                // advances 0.02 radians a sample, about 153 Hz, and player 3 0.05, about 382 Hz.
                const auto phase = (double) ((block * blockSize + i) * (p + 2)) * 0.01;
                // Each cycle sounds for 20 blocks and feeds zeros for 10, so the chain renders its
                // tails before the next reset.
                const auto gain = (block + p * 7) % 30 < 20 ? 0.2f : 0.0f;
                voice.setSample (0, i, gain * (float) std::sin (phase));
                // The right channel runs one percent faster, so the effects get a true stereo
                // signal.
                voice.setSample (1, i, gain * (float) std::sin (phase * 1.01));
            }

            chain.process (voice, midi, globalData);
            bus.addFrom (0, 0, voice, 0, 0, blockSize);
            bus.addFrom (1, 0, voice, 1, 0, blockSize);
        }

        timeChain.process (bus, midi, globalData);
        spatialChain.process (bus, midi, globalData);
        loudest = juce::jmax (loudest, bus.getMagnitude (0, blockSize));
        // Once false, this stays false for the rest of the run, so one bad block is enough to fail
        // the test.
        finite = finite && std::isfinite (bus.getSample (0, blockSize - 1)) && std::isfinite (bus.getSample (1, blockSize - 1));
    }

    // What a user or the preset editor does while the instrument plays.
    void edit (int index)
    {
        auto timeEffect = timeEffects.getChild (index % timeEffects.getNumChildren());
        auto playerEffect = playerEffects.getChild (index % playerEffects.getNumChildren());

        switch (index % 6)
        {
            // Here index is a multiple of 6, so index % 4 is 0 or 2: the edit lands on the chorus
            // or the phaser, the two slots whose XML sets a mix.
            case 0: timeEffect.setProperty (VLIds::mix, 0.1 * (index % 10), nullptr); break;
            case 1: timeEffects.getChild (1).setProperty (VLIds::delayTime, 8 + index % 8, nullptr); break;
            case 2: playerEffect.setProperty (VLIds::wetLevel, 0.05 * (index % 10), nullptr); break;
            case 3: spatialEffects.getChild (0).setProperty (VLIds::algorithm, index % 3, nullptr); break;
            case 4: playerEffects.getChild (2).setProperty (VLIds::pitchShift, index % 25 - 12, nullptr); break;
            default:
                // A kind change: the chain builds a chorus or a pitch shifter in that slot.
                spatialEffects.getChild (1).setProperty (VLIds::type, index % 12 < 6 ? "chorus" : "pitch_shift", nullptr);
                // All four spatial effects get new settings, not just the changed slot. Index 5
                // turns slot 1 into a chorus and index 11 turns it back.
                spatialChain.rebuild (settingsOf (spatialEffects));
                spatialChain.prepare (sampleRate, blockSize, 2, false);
                break;
        }
    }

    VLAudioProcessor processor;
    VLTempoManager tempo;
    juce::ValueTree modulators, timeEffects, spatialEffects, playerEffects;
    // Declared before the chains, so it is destroyed after them.
    juce::Array<std::shared_ptr<VLEffectSetting>> keptSettings;

    VLModulationEngine global { nullptr, nullptr };
    std::shared_ptr<VLModulationData> globalData;
    VLEffectsChain timeChain { &tempo }, spatialChain { &tempo };
    std::vector<std::unique_ptr<VLEffectsChain>> playerChains;
    juce::AudioBuffer<float> bus, voice;
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    bool finite = true;
};
} // namespace

TEST (VLRealtimeGate, TimeAndSpatialEffectsRenderWithoutAllocatingOrWaitingOnWorkers)
{
    TimeEffectsScene scene;

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    // Two full 30-block note cycles, so every player chain has been reset and has played its tone
    // and its silence before watching begins.
    run.warmUpBlocks = 60;
    run.watchedBlocks = 1500;
    // Sixty edits are ten rounds of the six cases, which includes ten rebuilds of the spatial
    // chain.
    run.minimumEdits = 60;

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);
    EXPECT_TRUE (scene.finite);
    EXPECT_GT (scene.loudest, 0.01f);
}
