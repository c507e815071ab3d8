// Memory and disk-streaming modes, switched between renders and between blocks.

#include "VLRenderTestSupport.h"

#include "engine/samples/VLSampleLoader.h"

using namespace vltest;

namespace
{
const juce::String loopedPreset = "<Vellichordium><groups attack=\"0.01\" release=\"0.05\"><group>"
                                  "<sample path=\"low.wav\" rootNote=\"57\" loNote=\"0\" hiNote=\"62\"/>"
                                  "<sample path=\"high.wav\" rootNote=\"69\" loNote=\"63\" hiNote=\"127\"/>"
                                  "</group></groups></Vellichordium>";

void writeLoopedTones (RenderFixture& fixture)
{
    fixture.writeTone ("low.wav", 220.0, 0.3f, VLFixtureAudio::Waveform::saw);
    fixture.writeTone ("high.wav", 440.0, 0.3f);
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}
} // namespace

// Notes that outlast the preload stream the rest of their file (loop included) and sound
// exactly as the same notes read from memory.
TEST (RenderEngineMode, StreamingSoundsAsMemoryAndRepeatsExactly)
{
    const auto notes = makeSequence ({ { 0.0, 57, 90, 4.0 }, { 0.5, 64, 70, 3.0 }, { 1.0, 72, 110, 0.3 }, { 1.2, 50, 60, 2.0 } });
    std::vector<juce::AudioBuffer<float>> renders;

    for (const auto mode : { 1, 2, 2 })
    {
        RenderFixture fixture;
        writeLoopedTones (fixture);
        fixture.options.engineMode = mode;
        fixture.options.preloadBufferSize = 4096;
        fixture.options.readBufferSize = 4096;
        fixture.loadPreset (loopedPreset);
        renders.push_back (fixture.render (notes, 4.5, 512));
    }

    EXPECT_GT (renders[0].getMagnitude (0, 0, renders[0].getNumSamples()), 0.05f);
    EXPECT_LT (maxDifference (renders[0], renders[1]), 1.0e-6f);
    EXPECT_EQ (maxDifference (renders[1], renders[2]), 0.0f);
}

// Many streamed notes queue a fill in most blocks; the fills with time to spare (all of
// them here: no note plays faster than twice its file's pace) wait and are woken
// together, at most once in so many samples, and none is late: the notes sound as from
// memory and the audio thread reads no frame itself. The blocks are rendered as live,
// each waiting only for the fills under way.
TEST (RenderEngineMode, StreamedFillsWithTimeToSpareAreWokenTogetherAndNeverLate)
{
    constexpr int numNotes = 36, firstNote = 45, blockSize = 256, numBlocks = 940;   // five seconds at 48 kHz
    std::vector<juce::AudioBuffer<float>> renders;
    juce::uint32 wakes = 0;
    juce::int64 framesReadOnAudioThread = -1;

    for (const auto mode : { 1, 2 })
    {
        RenderFixture fixture;
        writeLoopedTones (fixture);
        fixture.options.engineMode = mode;
        fixture.options.maxVoices = numNotes;
        fixture.options.readBufferSize = 20000;
        fixture.loadPreset (loopedPreset);
        fixture.renderer->prepare (fixture.sampleRate, blockSize);

        auto& processor = fixture.renderer->getProcessor();
        auto& sampler = processor.sampler;
        const auto wakesBefore = sampler.getWavePlayerPool().getWakeCount();
        juce::AudioBuffer<float> rendered (2, numBlocks * blockSize), block (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;

            for (int i = 0; b == 0 && i < numNotes; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1 + i % 15, firstNote + i, (juce::uint8) 100), 0);

            sampler.waitForPendingRefills (false);
            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                rendered.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
        }

        renders.push_back (rendered);
        wakes = sampler.getWavePlayerPool().getWakeCount() - wakesBefore;
        framesReadOnAudioThread = sampler.getFramesReadOnAudioThread();
    }

    EXPECT_GT (renders[0].getMagnitude (0, 0, renders[0].getNumSamples()), 0.05f);
    EXPECT_LT (maxDifference (renders[0], renders[1]), 1.0e-6f);
    EXPECT_EQ (framesReadOnAudioThread, 0);

    // A wake for every block that queued a fill would come to some 240 here.
    const auto mostWakes = numBlocks * blockSize / VLSampleLoader::longestFillWait + 4;
    EXPECT_LE ((int) wakes, mostWakes);
    EXPECT_GT (wakes, 0u);
}

// A mode switch silences what plays; notes after it play in the new mode, and after a
// switch back to streaming they play on past the memory mode's end of the file.
TEST (RenderEngineMode, SwitchingBetweenBlocksPlaysOnInTheNewMode)
{
    RenderFixture fixture;
    fixture.writeTone ("high.wav", 440.0, 0.3f);
    fixture.writeTone ("low.wav", 220.0, 0.3f);
    fixture.loadPreset (loopedPreset);

    auto& processor = fixture.renderer->getProcessor();
    const auto rate = fixture.sampleRate;
    fixture.renderer->setMidiSequence (makeSequence ({ { 0.0, 69, 100, 5.0 }, { 1.5, 69, 100, 0.8 }, { 3.0, 69, 100, 0.8 } }));
    fixture.renderer->prepare (rate, 256);

    juce::AudioBuffer<float> audio (2, fixture.getSampleIndex (4.0)), block (2, 256);
    int position = 0;

    const auto renderUntil = [&] (double seconds)
    {
        for (const auto end = fixture.getSampleIndex (seconds); position < end; position += 256)
        {
            fixture.renderer->renderBlock (block, 256);

            for (int c = 0; c < 2; ++c)
                audio.copyFrom (c, position, block, c, 0, 256);
        }
    };

    const auto switchTo = [&] (int mode)
    {
        processor.sampler.setEngineMode (mode);
        processor.refreshSampleBuffers();
    };

    renderUntil (1.0);
    switchTo (VLMPESampler::memoryMode);
    renderUntil (2.5);
    switchTo (VLMPESampler::streamingMode);
    renderUntil (4.0);

    const auto level = 0.3 * voiceVelocity (100) * centredPanGain;
    EXPECT_TRUE (std::abs (measureSineAmplitude (audio, 0, 0.2, 0.95, rate) - level) < 0.02 * level);
    EXPECT_LT (measurePeak (audio, 0, 1.05, 1.45, rate), 1.0e-6);   // the held note was turned off
    EXPECT_NEAR (measureFrequency (audio, 0, 1.6, 2.2, rate), 440.0, 0.5);
    EXPECT_TRUE (std::abs (measureSineAmplitude (audio, 0, 1.6, 2.2, rate) - level) < 0.02 * level);
    EXPECT_NEAR (measureFrequency (audio, 0, 3.1, 3.7, rate), 440.0, 0.5);
    EXPECT_TRUE (std::abs (measureSineAmplitude (audio, 0, 3.1, 3.7, rate) - level) < 0.02 * level);
}

// Memory mode keeps the first 100 seconds of a sample; streaming plays all of it, also
// after memory mode had loaded the shorter copy.
TEST (RenderEngineMode, MemoryModeStopsAtItsCapAndStreamingPlaysTheWholeFile)
{
    RenderFixture fixture;
    fixture.sampleRate = 8000.0;

    // 101 seconds of a 25 Hz sine at a file rate of 1000 Hz, without a loop: small enough
    // for a test, and slow enough that linear interpolation keeps its level.
    VLFixtureAudio::ToneSpec spec;
    spec.frequency = 25.0;
    spec.sampleRate = 1000.0;
    spec.frames = 101000;
    spec.amplitude = 0.4f;
    ASSERT_TRUE (VLFixtureAudio::writeTone (fixture.folder.getChildFile ("long.wav"), spec));

    fixture.options.engineMode = VLMPESampler::memoryMode;
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"0.01\"><group>"
                        "<sample path=\"long.wav\" rootNote=\"60\"/></group></groups></Vellichordium>");

    const auto notes = makeSequence ({ { 0.0, 60, 127, 101.5 } });
    const auto fromMemory = fixture.render (notes, 101.2, 4096);

    auto& processor = fixture.renderer->getProcessor();
    processor.sampler.setEngineMode (VLMPESampler::streamingMode);
    processor.refreshSampleBuffers();
    const auto streamed = fixture.render (notes, 101.2, 4096);

    const auto level = 0.4 * centredPanGain;
    const auto rate = fixture.sampleRate;

    for (const auto* audio : { &fromMemory, &streamed })
        EXPECT_TRUE (std::abs (measureSineAmplitude (*audio, 0, 99.0, 99.9, rate) - level) < 0.03 * level);

    EXPECT_LT (measurePeak (fromMemory, 0, 100.05, 101.0, rate), 1.0e-6);
    EXPECT_NEAR (measureFrequency (streamed, 0, 100.1, 100.9, rate), 25.0, 0.1);
    EXPECT_TRUE (std::abs (measureSineAmplitude (streamed, 0, 100.1, 100.9, rate) - level) < 0.03 * level);
}
