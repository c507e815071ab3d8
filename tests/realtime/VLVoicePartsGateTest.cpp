// Real-time gate over the parts a voice and a bus are made of: the global and voice
// modulation engines, every oscillator kind, a bus effects chain and the master
// limiter, rendered on an audio thread while the message thread edits the modulators
// and effect nodes and rebuilds the chain. After the warm-up the audio thread must
// neither allocate nor take a lock that a worker thread takes.

#include "VLAudioThreadRun.h"

#include "effects/framework/VLEffectsChain.h"
#include "effects/dynamics/VLLimiterProcessor.h"
#include "effects/modulators/VLModulationEngine.h"
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/GayageumPluckOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "engine/oscillators/WhiteNoiseOscillator.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numVoices = 15;

// One tree serves the global engine and all the voice engines: the first LFO names no scope, the
// other three modulators ask for the voice scope. Child order matters, because edit() takes
// children 0 and 1 as the LFOs and child 2 as the envelope.
const char* const modulatorsXml = R"(
<modulators>
  <lfo shape="sine" frequency="3">
    <binding level="instrument" type="effect" parameter="FX_FILTER_FREQUENCY" effectIndex="0" modBehavior="add"
             translation="linear" translationOutputMin="-500" translationOutputMax="500"/>
  </lfo>
  <lfo scope="voice" shape="triangle" frequency="5">
    <binding level="group" type="general" parameter="OSCILLATOR_WAVETABLE_POSITION" modBehavior="set"/>
    <binding level="group" type="general" parameter="OSCILLATOR_FM_OP1_LEVEL" modBehavior="multiply"/>
  </lfo>
  <envelope scope="voice" attack="0.05" decay="0.2" sustain="0.6" release="0.1">
    <binding level="group" type="general" parameter="OSCILLATOR_HARMONIC_TILT" modBehavior="add"/>
    <binding level="group" type="amp" parameter="AMP_VOLUME" modBehavior="multiply"/>
  </envelope>
  <random scope="voice" mode="periodic" frequency="9">
    <binding level="group" type="amp" parameter="PAN" modBehavior="modulate"/>
  </random>
</modulators>)";

// Slot 3 is the one edit() switches to another type and back, so inserting a node above it would
// move that edit to a different effect.
const char* const effectsXml = R"(
<effects>
  <effect type="lowpass" frequency="3000" resonance="0.4"/>
  <effect type="peak" frequency="800" gain="4" q="1"/>
  <effect type="gain" level="0.7"/>
  <effect type="lowpass_1pl" frequency="9000"/>
  <effect type="highpass" frequency="40"/>
</effects>)";

std::shared_ptr<VLWavetable> makeUserWavetable()
{
    constexpr int frameSize = 1024, frames = 8;
    std::vector<float> data ((size_t) frameSize * frames);

    // The phase restarts at each frame and speeds up along the data. At position p of frame f it
    // is p * (1 + f + p) cycles: halfway through frame 1 that is 0.5 * 2.5 = 1.25, the sine's
    // peak. A frame starts at zero and ends close to f + 2 whole cycles, so it repeats without a
    // jump.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) (i % frameSize) / frameSize * (1 + (double) i / frameSize));

    return VLWavetable::build (data.data(), (int) data.size(), frameSize);
}

std::shared_ptr<VLHarmonicSnapshotData> makeSnapshot()
{
    auto snapshot = std::make_shared<VLHarmonicSnapshotData>();
    snapshot->frameCount = 40;
    snapshot->loopStart = 10;
    snapshot->loopEnd = 30;
    snapshot->releaseStart = 30;
    snapshot->numChannels = 2;

    for (auto& channel : snapshot->channels)
    {
        channel.resize ((size_t) snapshot->frameCount);

        for (auto& frame : channel)
            for (size_t k = 0; k < frame.size(); ++k)
                frame[k] = 0.5f / (float) (k + 1);
    }

    return snapshot;
}

// One voice: an oscillator, its modulation engine and data, and a note script.
struct Voice
{
    std::unique_ptr<VLOscillator> oscillator;
    // Points into oscillator, which owns the object, and stays null for a kind that takes no
    // modulation; renderVoice() tests for that.
    VLModulatableOscillator* modulatable = nullptr;
    std::unique_ptr<VLModulationEngine> engine;
    std::shared_ptr<VLModulationData> data;
    bool sounding = false;
    float frequency = 220.0f;
};

// Holds what both threads work on. The constructor builds and sizes everything before the run;
// after that renderBlock() runs on the audio thread, while edit() on the message thread changes
// the trees and the chain that the rendering was built from.
struct VoicePartsScene
{
    VoicePartsScene()
        : modulators (juce::ValueTree::fromXml (modulatorsXml)),
          effects (juce::ValueTree::fromXml (effectsXml))
    {
        const auto numSlices = VLModulationData::getNumSlicesForBlock (blockSize);
        global.rebuild (modulators, sampleRate, VLModulationEngine::globalScope);
        globalData = std::make_shared<VLModulationData> (numSlices, 16);

        const auto& tables = VLWaveformTables::getInstance();

        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = voices.emplace_back();

            // Fifteen voices over ten cases: the first five kinds play twice and the others once.
            // Fewer than ten voices would leave a kind out of the gate.
            switch (v % 10)
            {
                case 0: voice.oscillator = std::make_unique<WavetableOscillator> (tables.sineTable); break;
                case 1: voice.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.sawBank); break;
                case 2: voice.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.squareBank); break;
                case 3: voice.oscillator = std::make_unique<UserWavetableOscillator> (wavetable); break;
                case 4: voice.oscillator = std::make_unique<WhiteNoiseOscillator> ((juce::int64) v); break;
                case 5: voice.oscillator = std::make_unique<FM6OperatorOscillator>(); break;
                case 6: voice.oscillator = std::make_unique<HarmonicOscillator>(); break;
                case 7: voice.oscillator = std::make_unique<HarmonicSnapshotOscillator> (snapshot, v % 2 == 0); break;
                case 8: voice.oscillator = std::make_unique<GayageumPluckOscillator>(); break;
                default: voice.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.triangleBank); break;
            }

            voice.modulatable = dynamic_cast<VLModulatableOscillator*> (voice.oscillator.get());
            voice.engine = std::make_unique<VLModulationEngine> (nullptr, nullptr);
            voice.engine->rebuild (modulators, sampleRate, VLModulationEngine::voiceScope);
            voice.data = std::make_shared<VLModulationData> (numSlices, 32);
            // Seven voices span an octave: voice 0 plays 110 Hz, voice 7 plays 220 Hz and voice 14
            // plays 440 Hz.
            voice.frequency = 110.0f * std::pow (2.0f, (float) v / 7.0f);
        }

        rebuildChain();
        chain.prepare (sampleRate, blockSize, 2, true);
        limiter.setNumChannels (2);
        limiter.prepareToPlay (sampleRate, blockSize);
        // Sized once here, because a resize in renderBlock() could allocate on the audio thread.
        voiceBuffer.setSize (2, blockSize);
        bus.setSize (2, blockSize);
    }

    void rebuildChain()
    {
        juce::Array<std::shared_ptr<VLEffectSetting>> settings;

        for (const auto& node : effects)
            settings.add (std::make_shared<VLEffectSetting> (processor.fileManager, node));

        chain.rebuild (settings);
        // Replaced only after the chain has the new list, so the scene's references keep the
        // former settings alive while rebuild() runs.
        effectSettings = settings;
    }

    // Voice v sounds for 30 of every 45 blocks, each voice offset from the others, so
    // notes start and end in most blocks.
    void renderBlock (int block)
    {
        globalData->clear();
        global.process (globalData, blockSize);
        bus.clear();

        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = voices[(size_t) v];
            // The offsets spread 15 voices evenly over the 45 block cycle. Voice 5 has an offset
            // of 15: it sounds in blocks 0 to 14, rests in 15 to 29 and starts again at 30.
            const auto shouldSound = (block + v * 3) % 45 < 30;

            if (shouldSound && ! voice.sounding)
            {
                voice.engine->noteStarted();
                voice.oscillator->reset();
                voice.oscillator->setFrequency (voice.frequency, (float) sampleRate);
                voice.oscillator->noteOn (0.8f);
            }
            else if (! shouldSound && voice.sounding)
            {
                // Only the release is signalled. A voice without a note is still processed and
                // mixed below, so release tails and idle oscillators are under the gate as well.
                voice.engine->noteReleased();
                voice.oscillator->noteOff();
            }

            voice.sounding = shouldSound;
            // The global values go in first and the voice engine then works on the same data.
            // Copying after process() would put the global values over the voice's own.
            voice.data->copyFrom (globalData);
            voice.engine->process (voice.data, blockSize);
            renderVoice (voice, block);
            bus.addFrom (0, 0, voiceBuffer, 0, 0, blockSize, 0.1f);
            bus.addFrom (1, 0, voiceBuffer, 1, 0, blockSize, 0.1f);
        }

        // Bus effects belong to no voice, so they get the global data. The limiter comes last,
        // after any level the effects add.
        chain.process (bus, midi, globalData);
        limiter.processBlock (bus, midi);
    }

    void renderVoice (Voice& voice, int block)
    {
        const auto modulated = voice.modulatable != nullptr
                            && voice.modulatable->hasActiveModulation (*voice.data, 2, 0, 0, nullptr, 0);

        // Pitch and modulation change per slice, and samples are made one by one inside it. The
        // last slice is written in full, so blockSize has to be a whole multiple of
        // samplesPerSlice or the writes would run past voiceBuffer. Every sample is set, so the
        // buffer needs no clearing between voices.
        for (int start = 0, slice = 0; start < blockSize; start += VLModulationData::samplesPerSlice, ++slice)
        {
            // Steps the pitch through five values whether or not modulation is active: in block 3,
            // slice 1 the factor is 1 + 0.002 * 4 = 1.008, so 220 Hz becomes 221.76 Hz.
            voice.oscillator->setFrequency (voice.frequency * (1.0f + 0.002f * (float) ((block + slice) % 5)), (float) sampleRate);

            if (modulated && slice < voice.data->getNumUsedSlices())
                voice.modulatable->applyModulation (&voice.data->getSlice (slice), 2, 0, 0, nullptr, 0);

            for (int i = start; i < start + VLModulationData::samplesPerSlice; ++i)
            {
                float left = 0.0f, right = 0.0f;
                voice.oscillator->getNextStereoSample (left, right);
                voiceBuffer.setSample (0, i, left);
                voiceBuffer.setSample (1, i, right);
            }
        }
    }

    // What a user or the preset editor does to the tree while the instrument plays.
    void edit (int index)
    {
        // A ValueTree is a handle to shared data, so setting a property on these locals changes
        // the scene's trees. In cases 0 and 3 the parity of index settles the LFO: index 6 is even
        // and takes the first, index 9 is odd and takes the voice one.
        auto lfo = modulators.getChild (index % 2);
        auto envelope = modulators.getChild (2);
        auto effect = effects.getChild (index % effects.getNumChildren());

        switch (index % 6)
        {
            case 0: lfo.setProperty (VLIds::frequency, 1 + index % 9, nullptr); break;
            case 1: envelope.setProperty (VLIds::attack, (index % 10) / 100.0, nullptr); break;
            case 2: effect.setProperty (VLIds::frequency, 200 + (index * 37) % 5000, nullptr); break;
            // The voice LFO starts with two bindings. Counting from 0, edits 3 and 9 add a third
            // and a fourth, edit 15 takes the last away and edit 21 adds it again, so the count
            // then moves between three and four.
            case 3:
                if (lfo.getNumChildren() < 4)
                    lfo.appendChild (juce::ValueTree::fromXml (R"(<binding level="group" type="amp" parameter="PAN"/>)"), nullptr);
                else
                    lfo.removeChild (lfo.getNumChildren() - 1, nullptr);
                break;
            // Comes round to the same slot every 30 edits with the other value: index 4 disables
            // slot 4 and index 34 enables it.
            case 4: effect.setProperty (VLIds::enabled, index % 4 != 0, nullptr); break;
            default:
                // A kind change makes the chain build a new processor in that slot.
                effects.getChild (3).setProperty (VLIds::type, index % 12 < 6 ? "lowpass_1pl" : "peak", nullptr);
                // The new type has to be in the tree first, since rebuildChain() makes its
                // settings from there. The chain is then prepared again, as in the constructor,
                // but now while the audio thread may be rendering through it.
                rebuildChain();
                chain.prepare (sampleRate, blockSize, 2, false);
                break;
        }
    }

    VLAudioProcessor processor;
    juce::ValueTree modulators, effects;
    std::shared_ptr<VLWavetable> wavetable = makeUserWavetable();
    std::shared_ptr<VLHarmonicSnapshotData> snapshot = makeSnapshot();

    VLModulationEngine global { nullptr, nullptr };
    std::shared_ptr<VLModulationData> globalData;
    std::vector<Voice> voices;
    juce::Array<std::shared_ptr<VLEffectSetting>> effectSettings;
    VLEffectsChain chain { nullptr };
    VLLimiterProcessor limiter { VLLimiterProcessor::defaultThresholdDecibels, VLLimiterProcessor::defaultReleaseMilliseconds };
    juce::AudioBuffer<float> voiceBuffer, bus;
    juce::MidiBuffer midi;
};
} // namespace

TEST (VLRealtimeGate, VoicePartsAndBusEffectsRenderWithoutAllocatingOrWaitingOnWorkers)
{
    VoicePartsScene scene;

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    // Two full cycles of the 45 block note script, enough for each voice to start and end a note
    // before the watch begins.
    run.warmUpBlocks = 90;
    run.watchedBlocks = 1500;
    run.minimumEdits = 60;

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);
}
