/*
 * Generates sine and saw tones and writes them as WAV files with an optional loop. A ToneSpec
 * drives everything: loopedTone fills one in from seconds, renderTone turns it into samples at the
 * frequency getActualFrequency settles on, and writeTone adds the loop metadata and passes the
 * result to writeWav. Rendering and metadata both ask hasLoop, so the tone is tuned to a loop
 * exactly when that loop is written to the file.
 */
#include "VLFixtureAudio.h"

#include <cmath>

namespace VLFixtureAudio
{
namespace
{
// The loop end is inclusive, so it has to be below the frame count. A one-frame loop, with start
// equal to end, counts as no loop, as do the default values of -1.
bool hasLoop (const ToneSpec& spec)
{
    return spec.loopStart >= 0 && spec.loopEnd > spec.loopStart && spec.loopEnd < spec.frames;
}

/** A saw built from its harmonics below Nyquist, so it does not alias. */
double sawValue (double phase, double frequency, double sampleRate)
{
    // At 440 Hz and 44100 Hz this gives 45 harmonics, the highest at 19800 Hz, below the Nyquist
    // limit of 22050. The lower bound of 1 keeps the fundamental for very high notes.
    const auto harmonics = juce::jmax (1, (int) std::floor (0.45 * sampleRate / frequency));
    double value = 0.0;

    for (int k = 1; k <= harmonics; ++k)
        value += std::sin (phase * k) / k;

    // The sum peaks near 1.85; scale so the amplitude is the peak.
    return value / 1.8519;
}
} // namespace

ToneSpec loopedTone (Waveform waveform, double frequency, double seconds, double loopSeconds, float amplitude, double sampleRate)
{
    ToneSpec spec;
    spec.waveform = waveform;
    spec.frequency = frequency;
    spec.sampleRate = sampleRate;
    spec.frames = (int) std::lround (seconds * sampleRate);
    spec.loopEnd = spec.frames - 1;
    // Three seconds with a two-second loop at 44100 Hz give 132300 frames, looping from 44100 to
    // 132299. A loop longer than the tone makes the start negative, which hasLoop treats as no
    // loop.
    spec.loopStart = spec.frames - (int) std::lround (loopSeconds * sampleRate);
    spec.amplitude = amplitude;
    return spec;
}

double getActualFrequency (const ToneSpec& spec)
{
    if (! hasLoop (spec))
        return spec.frequency;

    const auto loopLength = spec.loopEnd - spec.loopStart + 1;
    // Rounds to whole cycles, at least one. For 261.63 Hz over 88200 frames at 44100 Hz, 523.26
    // cycles become 523 and the tone plays at 261.5 Hz.
    const auto cycles = juce::jmax (1.0, std::round (spec.frequency * loopLength / spec.sampleRate));
    return cycles * spec.sampleRate / loopLength;
}

juce::AudioBuffer<float> renderTone (const ToneSpec& spec)
{
    juce::AudioBuffer<float> buffer (juce::jmax (1, spec.channels), juce::jmax (0, spec.frames));
    const auto frequency = getActualFrequency (spec);
    const auto phaseStep = juce::MathConstants<double>::twoPi * frequency / spec.sampleRate;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Phase from the frame index, not accumulated, so the loop end meets the loop start exactly.
        const auto phase = std::fmod (phaseStep * i, juce::MathConstants<double>::twoPi);
        const auto value = spec.waveform == Waveform::sine ? std::sin (phase) : sawValue (phase, frequency, spec.sampleRate);
        buffer.setSample (0, i, (float) (value * spec.amplitude));
    }

    for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());

    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample,
               const juce::StringPairArray& metadata)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file continues at its end, so the old file has to go
    // first.
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(),
                                                                          bitsPerSample, metadata, 0));

    if (writer == nullptr)
        return false;

    // The writer owns the stream once it exists, so the pointer lets go here to avoid a double
    // delete. On the failed path above, the pointer still owns the stream and frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

bool writeTone (const juce::File& file, const ToneSpec& spec)
{
    juce::StringPairArray metadata;

    if (hasLoop (spec))
    {
        // Sampler metadata is written only for a looped tone. Both loop points are frame indices
        // and the end is the last frame played, matching the inclusive end in ToneSpec.
        metadata.set ("MidiUnityNote", juce::String (spec.midiUnityNote));
        metadata.set ("NumSampleLoops", "1");
        metadata.set ("Loop0Type", "0");
        metadata.set ("Loop0Start", juce::String (spec.loopStart));
        metadata.set ("Loop0End", juce::String (spec.loopEnd));
    }

    return writeWav (file, renderTone (spec), spec.sampleRate, spec.bitsPerSample, metadata);
}
} // namespace VLFixtureAudio
