/*
 * Turns short MIDI sequences into rendered audio and reduces that audio to single numbers tests
 * can compare. A fixture writes tones and a preset into one folder, loads the preset into its
 * renderer, then joins the rendered blocks into one buffer. The measuring functions take such a
 * buffer with a window in seconds and pass it through one shared clamping helper, so a window
 * beyond the end shrinks instead of reading outside. They convert times with the sample rate they
 * are given, which must be the rate of the render.
 */
#include "VLRenderTestSupport.h"

#include <cmath>

namespace vltest
{
double voiceVelocity (int velocity7Bit)
{
    // The 7-bit centre maps to the 14-bit centre, so 64 gives 8192 / 16383, about 0.50003, and not
    // 64 / 127; 127 gives exactly 1.
    return juce::MPEValue::from7BitInt (velocity7Bit).asUnsignedFloat();
}

juce::MidiMessageSequence makeSequence (std::initializer_list<Note> notes)
{
    juce::MidiMessageSequence sequence;

    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) n.velocity).withTimeStamp (n.start));
        // A note ending exactly when a later one in the list starts gets its note-off in front of
        // that note-on.
        sequence.addEvent (juce::MidiMessage::noteOff (n.channel, n.note).withTimeStamp (n.start + n.length));
    }

    sequence.sort();
    return sequence;
}

double noteFrequency (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

//==============================================================================
RenderFixture::RenderFixture()
    : renderer (std::make_unique<VLOfflineRenderer>())
{
    options.sampleRate = sampleRate;
    options.autoEngineMode = false;
}

RenderFixture::~RenderFixture()
{
    // An explicit release ends the renderer before the folder goes, whatever order the members are
    // declared in.
    renderer.reset();
}

juce::File RenderFixture::writeTone (const juce::String& name, double frequency, float amplitude,
                                     VLFixtureAudio::Waveform waveform, double seconds, double fileRate)
{
    auto spec = VLFixtureAudio::loopedTone (waveform, frequency, seconds, 1.0, amplitude, fileRate);
    spec.bitsPerSample = 32;
    const auto file = folder.getChildFile (name);
    // An ASSERT would need a void function, so a failed write is recorded here and the caller
    // still gets the file.
    EXPECT_TRUE (VLFixtureAudio::writeTone (file, spec));
    return file;
}

void RenderFixture::loadPreset (const juce::String& presetXml)
{
    const auto file = folder.getChildFile ("test.vlpreset");
    file.replaceWithText (presetXml);

    options.sampleRate = sampleRate;
    // The rate is copied again just above because a test may have changed sampleRate since
    // construction.
    renderer->applyEngineSettings (options);
    const auto error = renderer->loadPreset (file);
    ASSERT_TRUE (error.isEmpty()) << error;
}

juce::AudioBuffer<float> RenderFixture::render (const juce::MidiMessageSequence& notes, double seconds, int blockSize,
                                                int numChannels)
{
    return renderInBlocks (notes, seconds, { blockSize }, numChannels);
}

juce::AudioBuffer<float> RenderFixture::renderInBlocks (const juce::MidiMessageSequence& notes, double seconds,
                                                        const std::vector<int>& blockSizes, int numChannels)
{
    renderer->setMidiSequence (notes);
    // The largest block is announced up front. The list must not be empty and its sizes must be
    // above zero, or the loop below could not advance.
    renderer->prepare (sampleRate, *std::max_element (blockSizes.begin(), blockSizes.end()));

    const auto total = getSampleIndex (seconds);
    juce::AudioBuffer<float> result (numChannels, total);
    juce::AudioBuffer<float> block (numChannels, *std::max_element (blockSizes.begin(), blockSizes.end()));
    size_t next = 0;

    for (int start = 0; start < total;)
    {
        // The last block is cut to fit: sizes 64 and 100 with a total of 200 render 64, 100, then
        // 36.
        const auto length = juce::jmin (blockSizes[next++ % blockSizes.size()], total - start);
        renderer->renderBlock (block, length);

        for (int channel = 0; channel < numChannels; ++channel)
            result.copyFrom (channel, start, block, channel, 0, length);

        start += length;
    }

    return result;
}

//==============================================================================
namespace
{
juce::Range<int> samplesBetween (const juce::AudioBuffer<float>& buffer, double fromSeconds, double toSeconds, double sampleRate)
{
    const auto from = juce::jlimit (0, buffer.getNumSamples(), (int) std::lround (fromSeconds * sampleRate));
    // With from as its lower limit, a reversed window becomes empty rather than negative.
    const auto to = juce::jlimit (from, buffer.getNumSamples(), (int) std::lround (toSeconds * sampleRate));
    return { from, to };
}
} // namespace

double measureFrequency (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                         double sampleRate)
{
    const auto range = samplesBetween (buffer, fromSeconds, toSeconds, sampleRate);
    const auto* samples = buffer.getReadPointer (channel);
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = range.getStart() + 1; i < range.getEnd(); ++i)
    {
        // Strict on one side only, so a sample of exactly zero counts once: -0.2, 0, 0.3 is one
        // crossing.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // Linear interpolation: -0.3 followed by 0.1 crosses 0.75 of a sample after the first.
            const auto position = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);

            if (crossings == 0)
                first = position;

            last = position;
            ++crossings;
        }
    }

    // N crossings enclose N - 1 cycles: crossings at 100, 200 and 300 at 48000 Hz give 2 * 48000 /
    // 200 = 480 Hz.
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

double measureSineAmplitude (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                             double sampleRate)
{
    const auto range = samplesBetween (buffer, fromSeconds, toSeconds, sampleRate);

    if (range.isEmpty())
        return 0.0;

    // Holds for a single sine over many cycles; other tones in the window would add to the RMS.
    return buffer.getRMSLevel (channel, range.getStart(), range.getLength()) * std::sqrt (2.0);
}

double measurePeak (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                    double sampleRate)
{
    const auto range = samplesBetween (buffer, fromSeconds, toSeconds, sampleRate);
    return range.isEmpty() ? 0.0 : buffer.getMagnitude (channel, range.getStart(), range.getLength());
}

double measurePartial (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                       double frequency, double sampleRate)
{
    const auto range = samplesBetween (buffer, fromSeconds, toSeconds, sampleRate);

    if (range.getLength() < 2)
        return 0.0;

    // A Hann window keeps the neighbouring partials' leakage far below the one measured.
    const auto* samples = buffer.getReadPointer (channel);
    const auto length = range.getLength();
    const auto step = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (int n = 0; n < length; ++n)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / (length - 1));
        const auto value = window * samples[range.getStart() + n];
        re += value * std::cos (step * n);
        im -= value * std::sin (step * n);
        windowSum += window;
    }

    // A sine of amplitude A sums to about A / 2 times the window's sum, whatever its phase, hence
    // the factor 2 and the division.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}
} // namespace vltest
